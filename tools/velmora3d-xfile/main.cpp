// velmora3d-xfile: shows what an X file holds, as the saver's reader sees it.
//   velmora3d-xfile dump FILE [--json]
#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "model/xfile_scene.h"
#include "platform/dxfile/errors.h"
#include "platform/dxfile/mszip.h"
#include "tools/velmora3d-xfile/xfile_dump.h"
#include "tools/velmora3d-xfile/xfile_summary.h"

namespace {

// Larger inputs are refused before they are read whole.
constexpr size_t kMaxFileSize = size_t{256} << 20;

// Exit status 2 marks a wrong command line, while Fail returns 1 for a file that could not be
// handled.
int Usage() {
  std::fprintf(stderr,
               "usage: velmora3d-xfile dump FILE [--json]\n"
               "  Prints the frame tree, meshes, materials, skinning and animation of an X file\n"
               "  (text, binary or compressed; --json prints one JSON object of counts instead).\n");
  return 2;
}

int Fail(const std::string& path, const std::string& reason) {
  std::fprintf(stderr, "velmora3d-xfile: %s: %s\n", path.c_str(), reason.c_str());
  return 1;
}

// Reads the 16-byte header first and the rest only when it names an X file, so a device
// or a huge file of something else costs nothing.
bool ReadXFile(const std::string& path, std::vector<uint8_t>* data, std::string* error) {
  FILE* in = std::fopen(path.c_str(), "rb");
  if (!in) {
    *error = std::string("cannot open the file (") + std::strerror(errno) + ")";
    return false;
  }
  // Opening a folder for reading can succeed and fail only at the first read, so it is recognised
  // here to give a clearer message.
  struct stat st {};
  if (fstat(fileno(in), &st) == 0 && S_ISDIR(st.st_mode)) {
    std::fclose(in);
    *error = "is a folder, not an X file";
    return false;
  }
  data->resize(16);
  // Fewer than 16 bytes is not an error here: the header test and the loop are both skipped, and
  // the short data goes on to the reader.
  size_t got = std::fread(data->data(), 1, 16, in);
  bool ok = !std::ferror(in);
  if (ok && got == 16 && !platform::dxfile::PeekHeader(data->data(), 16, nullptr, nullptr)) {
    std::fclose(in);
    *error = std::memcmp(data->data(), "xof ", 4) == 0 ? "unsupported X file header"
                                                        : "not an X file (no 'xof ' signature)";
    return false;
  }
  data->resize(got);
  uint8_t buffer[1 << 16];
  while (ok && got == 16) {
    size_t n = std::fread(buffer, 1, sizeof buffer, in);
    if (n == 0) break;
    // Tested before the block is appended, so the vector never holds more than the limit. A file
    // of exactly 268435456 bytes (256 MiB) is still accepted.
    if (data->size() + n > kMaxFileSize) {
      std::fclose(in);
      *error = "larger than the " + std::to_string(kMaxFileSize >> 20) + " MiB this tool reads";
      return false;
    }
    data->insert(data->end(), buffer, buffer + n);
  }
  ok = ok && !std::ferror(in);
  // The message is built before fclose, which may change errno.
  if (!ok) *error = std::string("cannot read the file (") + std::strerror(errno) + ")";
  std::fclose(in);
  return ok;
}

// The format is the four characters at offset 8 of the header; "tzip" is compressed text and
// "bzip" compressed binary.
bool IsCompressed(const std::vector<uint8_t>& data) {
  if (data.size() < 16) return false;
  const std::string format(reinterpret_cast<const char*>(data.data()) + 8, 4);
  return format == "tzip" || format == "bzip";
}

// A compressed file's uncompressed twin, so that the summary and the loader read the
// same bytes and the body is inflated once.
bool Uncompress(const std::vector<uint8_t>& data, std::vector<uint8_t>* plain, std::string* error) {
  try {
    // The last argument asks for 16 bytes of room in front of the inflated data, which the header
    // copied below fills.
    std::vector<uint8_t> body =
        platform::dxfile::InflateMszip(reinterpret_cast<const uint8_t*>(data.data()) + 16, data.size() - 16, 16);
    std::memcpy(body.data(), data.data(), 16);
    // The copied header still names the compressed format, so "tzip" becomes "txt " and "bzip"
    // becomes "bin ". Otherwise the reader would try to inflate a plain body.
    std::memcpy(body.data() + 8, std::string(reinterpret_cast<const char*>(data.data()) + 8, 4) == "tzip" ? "txt " : "bin ", 4);
    // The result is handed over only once complete; when inflation throws, *plain keeps what it
    // had.
    plain->swap(body);
    return true;
  } catch (const platform::dxfile::Failure& f) {
    *error = "byte " + std::to_string(f.pos) + ": " + f.reason;
  } catch (const std::bad_alloc&) {
    *error = "out of memory while inflating";
  }
  return false;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3 || std::string(argv[1]) != "dump") return Usage();
  std::string path;
  bool json = false;
  for (int i = 2; i < argc; ++i) {
    std::string a = argv[i];
    if (a == "--json") json = true;
    else if (path.empty()) path = a;
    else return Usage();
  }
  // "dump --json" has enough arguments to pass the first test but names no file, so it is caught
  // here.
  if (path.empty()) return Usage();

  std::vector<uint8_t> original, data;
  std::string error;
  if (!ReadXFile(path, &original, &error)) return Fail(path, error);
  const bool compressed = IsCompressed(original);
  // From here on data holds uncompressed bytes in both cases. For a compressed file original is
  // kept, because its header is needed for the format name below.
  if (!compressed) data.swap(original);
  else if (!Uncompress(original, &data, &error)) return Fail(path, error);

  velmora::xfile::Summary s;
  HRESULT hr = velmora::xfile::Summarize(data.data(), data.size(), &s, &error);
  const platform::dxfile::ParseError& last = platform::dxfile::LastError();
  // Only the reader's own message is rewritten, and only when it gives a byte offset and no line.
  // The offset counts the 16 header bytes, so offset 116 is reported as byte 100 of the inflated
  // body. Messages about bad indices stay as they are.
  if (FAILED(hr) && compressed && error == last.ToString() && last.positioned && last.line == 0 && last.offset >= 16) {
    // The reader saw the uncompressed twin: tell the position in the inflated body.
    error = "byte " + std::to_string(last.offset - 16) + " of the inflated body: " + last.reason;
  }
  if (FAILED(hr)) {
    std::fprintf(stderr, "velmora3d-xfile: %s: %s (error 0x%08X)\n", path.c_str(), error.c_str(),
                 static_cast<unsigned>(hr));
    return 1;
  }
  if (compressed) {
    // Summarize saw the rewritten header and recorded "txt" or "bin"; the name the file really
    // carries is put back.
    s.format = std::string(reinterpret_cast<const char*>(original.data()) + 8, 4);
    original = {};
  }
  // The bounding sphere comes from the saver's own loader, run without a device.
  {
    CXFileScene scene;
    s.loaderRan = true;
    // A loader failure does not end the program: the result is stored, the output reports it in
    // place of the sphere, and the exit status stays 0.
    s.loaderResult = scene.LoadFromMemory(data.data(), data.size());
    if (SUCCEEDED(s.loaderResult)) {
      D3DXVECTOR3 c = scene.GetCenter();
      s.hasBounds = true;
      s.boundsCenter[0] = c.x;
      s.boundsCenter[1] = c.y;
      s.boundsCenter[2] = c.z;
      s.boundsRadius = scene.GetRadius();
    }
  }
  std::string out = json ? velmora::xfile::ToJson(s) : velmora::xfile::ToText(s);
  // The output may still sit in stdio's buffer after fwrite, so the flush is needed to notice a
  // full disk or a closed pipe before reporting success.
  if (std::fwrite(out.data(), 1, out.size(), stdout) != out.size() || std::fflush(stdout) != 0) {
    std::fprintf(stderr, "velmora3d-xfile: cannot write the output (%s)\n", std::strerror(errno));
    return 1;
  }
  return 0;
}
