// Runs every file of a folder through the image decoders (DecodeImage) and the
// Ogg path (ReadOggInfo, then the Vorbis decoder to the end) and prints one
// line a file and path: what was decoded, or the refusal. A file that breaks a
// decoder ends the program instead, so the last line "checked N files" says
// that none did.
//
//   velmora-decode-check FOLDER
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/audio/ogg_info.h"
#include "platform/audio/vorbis_decoder.h"
#include "platform/d3dx8/image.h"

namespace {

std::string ImageResult(const std::vector<std::uint8_t>& data) {
  platform::d3dx8::DecodedImage image;
  if (FAILED(platform::d3dx8::DecodeImage(data.data(), data.size(), &image))) return "refused";
  return std::to_string(image.width) + "x" + std::to_string(image.height) + ", " +
         std::to_string(image.levels.size()) + " level(s), format " + std::to_string(image.fileFormat);
}

std::string OggResult(const std::vector<std::uint8_t>& data) {
  platform::audio::OggInfo info;
  std::string error;
  if (!platform::audio::ReadOggInfo(data.data(), data.size(), &info, &error)) return "refused (" + error + ")";
  platform::audio::VorbisDecoder decoder(data.data(), data.size());
  std::vector<std::int16_t> out(2 * 4096);
  std::uint64_t frames = 0;
  // At most ten minutes: a decoder that never ends counts as broken.
  const std::uint64_t limit = 600ull * static_cast<std::uint64_t>(info.rate);
  for (int got; frames <= limit && (got = decoder.Read(out.data(), 4096)) > 0;) frames += static_cast<std::uint64_t>(got);
  if (frames > limit) return "BROKEN: decodes without end";
  return std::to_string(frames) + " of " + std::to_string(info.frames) + " frames decoded";
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: velmora-decode-check FOLDER\n");
    return 2;
  }
  std::vector<std::filesystem::path> files;
  std::error_code error;
  for (const auto& entry : std::filesystem::directory_iterator(argv[1], error))
    if (entry.is_regular_file()) files.push_back(entry.path());
  if (error) {
    std::fprintf(stderr, "velmora-decode-check: cannot read %s: %s\n", argv[1], error.message().c_str());
    return 1;
  }
  std::sort(files.begin(), files.end());
  for (const std::filesystem::path& file : files) {
    std::ifstream in(file, std::ios::binary);
    const std::vector<std::uint8_t> data((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const std::string name = file.filename().string();
    std::printf("%s: image %s\n", name.c_str(), ImageResult(data).c_str());
    std::printf("%s: ogg %s\n", name.c_str(), OggResult(data).c_str());
    std::fflush(stdout);
  }
  std::printf("checked %zu files\n", files.size());
  return 0;
}
