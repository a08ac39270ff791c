// Archive benchmark (not a test): decode throughput of our reader next to
// node-unrar-js (and a native unrar binary when the machine has one) on the
// largest vectors and on a 3 MB solid archive from our writer; the writer's
// ratio on text and on the saver's media against gzip -9; memory per call.
//
//   build/dev/tests/media/media_bench [MEDIA_DIR]
//
// MEDIA_DIR is a folder of the saver's media (default: build/dev/media/scene).
#include <zlib.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#include "media/archive_context.h"
#include "tests/media/corpus.h"
#include "tests/media/media_test_util.h"
#include "tests/support/vectors.h"
#include "tools/rar/rar_writer.h"

namespace {

namespace fs = std::filesystem;
using namespace velmora::test;
using Clock = std::chrono::steady_clock;

double Seconds(Clock::time_point a, Clock::time_point b) { return std::chrono::duration<double>(b - a).count(); }

// Unpacked bytes one decoding pass yields and the seconds it takes, best of
// several passes: all entries of a plain archive, the last entry of a solid
// one (which decodes everything before it).
std::pair<uint64_t, double> OurPass(const std::vector<uint8_t>& archive, const char* password) {
  std::vector<ListedEntry> entries = List(archive);
  // Byte 10 is the low byte of the main header's flags: 7 marker bytes, 2 of header CRC and 1 of
  // block type come before it. Bit 0x08 marks a solid archive.
  bool solid = archive.size() > 11 && (archive[10] & 0x08);
  uint64_t bytes = 0;
  // The sum covers all entries in both cases, because extracting the last entry of a solid archive
  // has to decode the ones before it as well.
  for (const ListedEntry& e : entries) bytes += e.info.unpSize;
  double best = 1e9;
  Clock::time_point start = Clock::now();
  // Runs at least five passes and at least one second: a 0.3 s pass is run 5 times, a 10 ms pass
  // about 100 times.
  for (int pass = 0; pass < 5 || Seconds(start, Clock::now()) < 1.0; pass++) {
    Clock::time_point t0 = Clock::now();
    // With no entries in a solid archive, size() - 1 wraps to the largest size_t, so the loop
    // still runs zero times.
    for (size_t i = solid ? entries.size() - 1 : 0; i < entries.size(); i++) {
      MediaBlob blob = BlobOver(archive);
      BYTE* data = nullptr;
      DWORD size = 0;
      if (!ExtractMediaFile(&data, &size, entries[i].name.c_str(), &blob, password))
        std::fprintf(stderr, "  extraction of %s failed\n", entries[i].name.c_str());
      std::free(data);
    }
    // The fastest pass is kept, since other load on the machine can only make a pass slower.
    best = std::min(best, Seconds(t0, Clock::now()));
  }
  return {bytes, best};
}

// Sends the command's output through a file in the process's temporary folder and reads it back. A
// non-zero exit gives an empty string, which NodeMBps takes as no result. Each call overwrites the
// same capture.txt, so two calls must not overlap.
std::string RunCapture(const std::string& cmd) {
  fs::path out = ProcessTempDir() / "capture.txt";
  if (std::system((cmd + " > '" + out.string() + "' 2>/dev/null").c_str()) != 0) return {};
  std::ifstream in(out);
  return std::string((std::istreambuf_iterator<char>(in)), {});
}

double NodeMBps(const fs::path& archive, const char* password) {
  std::string json = RunCapture("node '" VELMORA_SOURCE_DIR "/tests/media/unrar_bench.js' '" + archive.string() +
                                "'" + (password ? std::string(" '") + password + "'" : ""));
  // The two numbers are picked out by searching for their keys, without a JSON parser. The 8 and
  // 10 added below are the lengths of the keys with quotes and colon; 3000000 bytes in 0.5 seconds
  // give 6.0 MB/s.
  size_t b = json.find("\"bytes\":"), s = json.find("\"seconds\":");
  if (b == std::string::npos || s == std::string::npos) return 0;
  return std::strtod(json.c_str() + b + 8, nullptr) / std::strtod(json.c_str() + s + 10, nullptr) / 1e6;
}

// Times five whole runs of the unrar command in test mode, which unpacks without writing files.
// Starting the process is part of the time, unlike in OurPass. The unpacked size comes from the
// caller, and 0 means the command was not found.
double NativeMBps(const fs::path& archive, uint64_t bytes) {
  if (std::system("command -v unrar > /dev/null 2>&1") != 0) return 0;
  Clock::time_point t0 = Clock::now();
  for (int i = 0; i < 5; i++) RunCapture("unrar t -inul '" + archive.string() + "'");
  return double(bytes) * 5 / Seconds(t0, Clock::now()) / 1e6;
}

size_t GzipSize(const std::vector<uint8_t>& data) {
  z_stream z{};
  // Adding 16 to the 15 window bits makes zlib write a gzip header and trailer instead of its own,
  // so the size compares with gzip's output.
  deflateInit2(&z, 9, Z_DEFLATED, 15 + 16, 9, Z_DEFAULT_STRATEGY);
  // deflateBound must follow deflateInit2, whose settings it uses. With room for the worst case,
  // the single Z_FINISH call below can complete without a loop that grows the buffer.
  std::vector<uint8_t> out(deflateBound(&z, uLong(data.size())) + 64);
  z.next_in = const_cast<Bytef*>(data.data());
  z.avail_in = uInt(data.size());
  z.next_out = out.data();
  z.avail_out = uInt(out.size());
  deflate(&z, Z_FINISH);
  size_t n = z.total_out;
  deflateEnd(&z);
  return n;
}

struct NamedFile {
  std::string name;
  std::vector<uint8_t> data;
};

// Prints two gzip baselines to match the two kinds of archive: all files as one stream for solid,
// each file alone for the rest. Percentages are packed over unpacked, so 250000 bytes from 1000000
// print as 25.0%.
void RatioRow(const char* label, const std::vector<NamedFile>& files) {
  std::vector<uint8_t> all;
  size_t perFileGzip = 0;
  for (const NamedFile& f : files) {
    all.insert(all.end(), f.data.begin(), f.data.end());
    perFileGzip += GzipSize(f.data);
  }
  // Leaves before the divisions by all.size() when there are no files or all are empty; a missing
  // media folder therefore prints no row.
  if (all.empty()) return;
  std::printf("  %-22s %9zu bytes in %3zu files  gzip -9: %5.1f%% (per file %5.1f%%)\n", label, all.size(),
              files.size(), 100.0 * GzipSize(all) / all.size(), 100.0 * perFileGzip / all.size());
  for (int method : {1, 3, 5}) {
    for (bool solid : {false, true}) {
      velmora::rar::ArchiveOptions o;
      o.method = method;
      o.solid = solid;
      velmora::rar::ArchiveWriter w(o);
      Clock::time_point t0 = Clock::now();
      for (const NamedFile& f : files) w.AddFile(f.name, f.data, 0);
      // Finish() stays inside the timed span so that work the writer leaves until then is counted.
      // The size is that of the whole archive, headers included.
      size_t n = w.Finish().size();
      double s = Seconds(t0, Clock::now());
      std::printf("    -m%d %-9s %5.1f%%  (%5.1f MB/s)\n", method, solid ? "solid" : "", 100.0 * n / all.size(),
                  all.size() / s / 1e6);
    }
  }
}

// An empty extension list takes every regular file; otherwise the match is case-sensitive and
// includes the dot. A folder that does not exist gives an empty list.
std::vector<NamedFile> FilesUnder(const fs::path& dir, const std::vector<std::string>& extensions) {
  std::vector<NamedFile> files;
  std::error_code ec;
  if (!fs::is_directory(dir, ec)) return files;
  std::vector<fs::path> paths;
  for (const auto& e : fs::recursive_directory_iterator(dir, ec))
    if (e.is_regular_file() && (extensions.empty() || std::count(extensions.begin(), extensions.end(),
                                                                 e.path().extension().string())))
      paths.push_back(e.path());
  // Directory iteration has no specified order, and in a solid archive the order affects the
  // ratio, so sorting keeps runs comparable.
  std::sort(paths.begin(), paths.end());
  for (const fs::path& p : paths) files.push_back({p.lexically_relative(dir).string(), ReadFileBytes(p)});
  return files;
}

}  // namespace

int main(int argc, char** argv) {
  fs::path mediaDir = argc > 1 ? fs::path(argv[1]) : fs::path(VELMORA_BINARY_DIR) / "media" / "scene";

  std::printf("Decode throughput (MB/s of unpacked bytes)\n");
  std::printf("  %-48s %9s %8s %8s %8s\n", "archive", "unpacked", "ours", "node", "unrar");
  struct Item {
    fs::path path;
    const char* password;
  };
  std::vector<Item> items;
  if (auto vectors = VectorsDir()) {
    for (const char* name : {"UnrarKit__Folder Archive.rar", "zxtune__AY.RAR", "zxtune__mm.rar",
                             "zxtune__test_v2.rar", "sharpcompress__Rar2.rar",
                             "junrar__BoatModernEnglish-regular-unpack20.rar", "rar-research__BIGLZ.RAR"})
      items.push_back({*vectors / "rar" / name, nullptr});
  } else {
    std::printf("  (test vectors not found; only the writer's archive)\n");
  }
  {
    // The WAV has 250000 frames of 2 channels at 2 bytes plus a 44-byte header, 1000044 bytes,
    // which brings the corpus to 3000044.
    std::vector<NamedFile> corpus = {{"text.txt", MakeText(1000000, 1)},
                                     {"model.bin", MakeBinary(1000000, 2)},
                                     {"music.wav", MakeWav(250000, 2, 16, 3)}};
    velmora::rar::ArchiveOptions o;
    o.solid = true;
    velmora::rar::ArchiveWriter w(o);
    for (const NamedFile& f : corpus) w.AddFile(f.name, f.data, 0);
    fs::path p = ProcessTempDir() / "writer_solid_3MB.rar";
    auto bytes = w.Finish();
    // The temporary stream is destroyed at the end of this statement, which flushes and closes the
    // file before the loop below and the outside programs read it.
    std::ofstream(p, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    items.push_back({p, nullptr});
  }
  for (const Item& item : items) {
    auto archive = ReadFileBytes(item.path);
    auto [bytes, seconds] = OurPass(archive, item.password);
    double node = NodeMBps(item.path, item.password);
    double native = NativeMBps(item.path, bytes);
    // A column keeps its dash when NodeMBps or NativeMBps returns 0, so a missing tool is not
    // shown as a speed of zero.
    char nodeText[16] = "-", nativeText[16] = "-";
    if (node > 0) std::snprintf(nodeText, sizeof nodeText, "%.1f", node);
    if (native > 0) std::snprintf(nativeText, sizeof nativeText, "%.1f", native);
    std::printf("  %-48s %9llu %8.1f %8s %8s\n", item.path.filename().string().c_str(),
                static_cast<unsigned long long>(bytes), bytes / seconds / 1e6, nodeText, nativeText);
  }
  if (std::system("command -v unrar > /dev/null 2>&1") != 0) std::printf("  (no native unrar on this machine)\n");

  std::printf("\nWriter ratio (packed / unpacked)\n");
  RatioRow("text (project sources)", FilesUnder(fs::path(VELMORA_SOURCE_DIR), {".cpp", ".h", ".md"}));
  RatioRow("saver's scene media", FilesUnder(mediaDir, {}));
  RatioRow("WAV, 16-bit stereo", {{"music.wav", MakeWav(250000, 2, 16, 3)}});

  std::printf("\nThe saver's load: every member of the scene archive asked for once, in archive order\n");
  // The archive is looked for beside the media folder, not in it: build/dev/media/scene leads to
  // build/dev/media/scene.rar.
  const fs::path sceneArchive = mediaDir.parent_path() / "scene.rar";
  if (fs::exists(sceneArchive)) {
    const std::vector<uint8_t> archive = ReadFileBytes(sceneArchive);
    const std::vector<ListedEntry> entries = List(archive);
    auto loadAll = [&](bool asResource) {
      // The copy and its registration come before the clock starts, so the time covers just the
      // loop of requests.
      std::vector<uint8_t> copy = archive;
      if (asResource) media_internal::NoteResourceArchive(copy.data(), static_cast<DWORD>(copy.size()));
      MediaBlob blob{copy.data(), static_cast<DWORD>(copy.size()), 0};
      const Clock::time_point start = Clock::now();
      for (const ListedEntry& e : entries) {
        BYTE* data = nullptr;
        DWORD size = 0;
        if (!ExtractMediaFile(&data, &size, e.name.c_str(), &blob, "ZK"))
          std::fprintf(stderr, "  extraction of %s failed\n", e.name.c_str());
        std::free(data);
      }
      return Seconds(start, Clock::now());
    };
    // The walk first: the copy registered as a resource stays registered.
    const double walked = loadAll(false);
    const double decodedOnce = loadAll(true);
    std::printf("  %zu members: walked per request %.3f s, resource decoded once %.3f s\n", entries.size(), walked,
                decodedOnce);
  } else {
    std::printf("  (no %s)\n", sceneArchive.string().c_str());
  }

  // These figures come from a constant and a sizeof; nothing is measured here.
  std::printf("\nMemory per extraction\n");
  std::printf("  window %u bytes + output of the entry's size (heap, freed before return)\n",
              media_internal::kWindowSize);
  std::printf("  static context %zu bytes (decode tables, input buffer, names, password)\n",
              sizeof(media_internal::ArchiveContext));
  return 0;
}
