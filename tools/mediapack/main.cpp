// velmora-mediapack: packs the members listed in a manifest into one RAR 2.0
// media archive.
//
//   velmora-mediapack --out FILE.rar --root DIR --list MANIFEST --method 0x3N
//                     --time "YYYY-MM-DD HH:MM:SS" [--solid] [--skip-missing]
//
// Every entry gets the same fixed time, so the same files always give the same
// archive.
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <stdexcept>
#include <string>

#include "tools/imaging/encode.h"
#include "tools/mediapack/manifest.h"
#include "tools/rar/rar_writer.h"

namespace {

// Returns 2, so a bad command line can be told from a failed run, which exits with 1.
int Usage() {
  std::fprintf(stderr,
               "usage: velmora-mediapack --out FILE.rar --root DIR --list MANIFEST --method 0x30..0x35\n"
               "                         --time \"YYYY-MM-DD HH:MM:SS\" [--solid] [--skip-missing]\n");
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  std::string out, root, list, time;
  // Lies outside the accepted range, so leaving out --method fails the same test as a wrong value.
  int method = -1;
  bool solid = false, skipMissing = false;
  // An option that takes a value matches only if another argument follows, so one left dangling at
  // the end falls through to Usage. The method is parsed with base 0, which accepts 0x33 and 51
  // alike.
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    if (a == "--solid") solid = true;
    else if (a == "--skip-missing") skipMissing = true;
    else if (i + 1 < argc && a == "--out") out = argv[++i];
    else if (i + 1 < argc && a == "--root") root = argv[++i];
    else if (i + 1 < argc && a == "--list") list = argv[++i];
    else if (i + 1 < argc && a == "--time") time = argv[++i];
    else if (i + 1 < argc && a == "--method") method = static_cast<int>(std::strtol(argv[++i], nullptr, 0));
    else return Usage();
  }
  if (out.empty() || root.empty() || list.empty() || time.empty() || method < 0x30 || method > 0x35) return Usage();
  try {
    // Parsed before any member is loaded, so a bad time stops the run early.
    uint32_t dosTime = mediapack::DosTime(time);
    std::vector<std::string> missing;
    auto members = mediapack::LoadMembers(mediapack::ReadManifest(list), root, skipMissing, &missing);
    velmora::rar::ArchiveOptions options;
    options.solid = solid;
    // The writer takes the level as 0 to 5, so 0x33 becomes 3.
    options.method = method - 0x30;
    velmora::rar::ArchiveWriter writer(options);
    for (const auto& m : members) {
      if (m.directory) writer.AddDirectory(m.name, dosTime);
      else writer.AddFile(m.name, m.data, dosTime);
    }
    // Reached only when every member was added, so an earlier exception leaves the output path
    // untouched.
    art::WriteFile(out, writer.Finish());
    // Left-out members are reported but the exit status stays 0. The total adds them back: 40
    // loaded and 2 missing prints 2 of 42.
    if (!missing.empty())
      std::fprintf(stderr, "velmora-mediapack: %s: %zu of %zu members are not made yet and were left out (first: %s)\n",
                   out.c_str(), missing.size(), members.size() + missing.size(), missing.front().c_str());
  } catch (const std::exception& e) {
    std::fprintf(stderr, "velmora-mediapack: %s\n", e.what());
    return 1;
  }
  return 0;
}
