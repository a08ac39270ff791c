// velmora-test-music: the short music the sound tests play, as Ogg Vorbis.
//
//   velmora-test-music --out FILE.ogg --seconds N
//
// Steady white noise, the same on every run. Two copies of it that overlap
// are uncorrelated, so where they overlap the recorded power doubles: the
// tests find the start of the second copy by that.
#include <cstdint>
#include <cstdio>
#include <exception>
#include <fstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "tools/musicgen/ogg_writer.h"

int main(int argc, char** argv) {
  std::string out;
  double seconds = 0;
  for (int i = 1; i + 1 < argc; i += 2) {
    const std::string option = argv[i];
    if (option == "--out") out = argv[i + 1];
    else if (option == "--seconds") seconds = std::stod(argv[i + 1]);
  }
  if (out.empty() || seconds <= 0) {
    std::fprintf(stderr, "usage: velmora-test-music --out FILE.ogg --seconds N\n");
    return 2;
  }
  constexpr int kRate = 44100;
  const auto frames = static_cast<std::size_t>(seconds * kRate);
  std::vector<float> left(frames), right(frames);
  std::uint32_t state = 12345;
  auto noise = [&state] {
    state = state * 1664525u + 1013904223u;
    return (static_cast<float>(state >> 8) / 16777216.0f - 0.5f) * 0.5f;
  };
  for (std::size_t i = 0; i < frames; ++i) left[i] = noise(), right[i] = noise();
  try {
    const std::vector<std::uint8_t> ogg = music::EncodeVorbis(left, right, kRate, 0.3f, "Velmora test noise");
    std::ofstream file(out, std::ios::binary);
    file.write(reinterpret_cast<const char*>(ogg.data()), static_cast<std::streamsize>(ogg.size()));
    if (!file) throw std::runtime_error("cannot write " + out);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "velmora-test-music: %s\n", e.what());
    return 1;
  }
  return 0;
}
