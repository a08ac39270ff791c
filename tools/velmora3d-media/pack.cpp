// velmora3d-media pack: a RAR 2.0 archive from files, in the order given.
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <string>
#include <system_error>

#include "tools/rar/rar_writer.h"
#include "tools/velmora3d-media/tool.h"

namespace velmora::media_tool {
namespace {

namespace fs = std::filesystem;

const char kHelp[] =
    "usage: velmora3d-media pack -o ARCHIVE [--solid] [-m 0..5] [--multimedia auto|on|off]\n"
    "                            [-p PASSWORD] [--root DIR] FILE...\n"
    "\n"
    "Makes a RAR 2.0 archive of the FILEs in the order given; a folder adds itself\n"
    "and its contents (sorted by name). Stored names are relative to --root (default:\n"
    "the current folder) with '\\' between folders.\n"
    "  --solid           one compression stream for all entries\n"
    "  -m N              0 stored, 1 fastest .. 5 best (default 3, method 0x33)\n"
    "  --multimedia M    audio-like data in multimedia mode: auto (default), on, off\n"
    "  -p PASSWORD       RAR 2.0 encryption of every file\n";

// One archive entry to be made: where it lies on disk and the name it gets inside. Collect fills
// these before any file's contents are read.
struct Input {
  fs::path path;
  std::string name;
  bool directory;
};

// Modification time as the MS-DOS date and time of the local time zone.
uint32_t DosTimeOf(const fs::path& path) {
  std::error_code ec;
  auto t = fs::last_write_time(path, ec);
  // A time that cannot be read does not stop the packing; the entry gets 1 January 1980, the
  // earliest date the MS-DOS format can hold.
  if (ec) return velmora::rar::DosDateTime(1980, 1, 1, 0, 0, 0);
  // The file clock may count from another epoch than the system clock, so the time is converted
  // before it becomes a time_t.
  std::time_t tt = std::chrono::system_clock::to_time_t(std::chrono::file_clock::to_sys(t));
  std::tm local{};
  if (std::tm* p = std::localtime(&tt)) local = *p;
  // std::tm counts years from 1900 and months from 0, so 124 and 0 are passed as 2024 and 1.
  return velmora::rar::DosDateTime(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour,
                                   local.tm_min, local.tm_sec);
}

// Builds MS-DOS attribute bits: 0x10 marks a folder, 0x20 is the archive bit of an ordinary file.
// A file with mode 0444 gives 0x21.
uint32_t AttributesOf(const fs::path& path, bool directory) {
  std::error_code ec;
  fs::perms p = fs::status(path, ec).permissions();
  uint32_t attr = directory ? 0x10 : 0x20;
  // Only the owner's write permission counts. When the status could not be read, the permissions
  // mean nothing and the entry stays writable.
  if (!ec && (p & fs::perms::owner_write) == fs::perms::none) attr |= 0x01;  // read-only
  return attr;
}

// The stored name of `path`: relative to root, inside it, "\" between parts.
bool StoredName(const fs::path& path, const fs::path& root, std::string& name, std::string& error) {
  std::error_code ec;
  // Both paths are made absolute and normalised before they are compared as text; links are not
  // resolved. With root "." in /w, "sub/../a.wav" becomes /w/a.wav and is stored as "a.wav".
  fs::path absPath = fs::absolute(path, ec).lexically_normal();
  fs::path absRoot = fs::absolute(root, ec).lexically_normal();
  fs::path rel = absPath.lexically_relative(absRoot);
  // Three cases are refused: no relative path exists, the path is the root itself and so has no
  // name, or it leads above the root. Testing the first component alone still admits a file called
  // "..a".
  if (rel.empty() || rel == "." || *rel.begin() == "..") {
    error = path.string() + " is not inside " + root.string() + " (choose the folder with --root)";
    return false;
  }
  name = rel.generic_string();
  // A folder given as "music/" keeps its final separator through normalisation, so "music\" is
  // trimmed to "music" after the replacement.
  std::replace(name.begin(), name.end(), '/', '\\');
  while (!name.empty() && name.back() == '\\') name.pop_back();
  if (name.size() > 0xFFFF) {
    error = path.string() + ": the name is too long";
    return false;
  }
  return true;
}

// The identity of a folder, to notice a link that leads back into a folder being packed.
struct FolderId {
  // File numbers are unique only within one device, so both fields are needed to tell folders
  // apart.
  dev_t dev;
  ino_t ino;
  bool operator==(const FolderId&) const = default;
};

// Adds `path` (and, for a folder, everything in it) to `out`. On failure returns the
// exit status and sets a short `error`.
int Collect(const fs::path& path, const fs::path& root, std::vector<Input>& out, std::vector<FolderId>& open,
            std::string& error) {
  // stat follows links, so a link to a folder is walked like the folder itself. That is why the
  // loop check below is needed.
  struct stat st {};
  if (stat(path.c_str(), &st) != 0) {
    error = "cannot read " + path.string() + ": " + std::strerror(errno);
    return kExitFailed;
  }
  std::string name;
  if (!StoredName(path, root, name, error)) return kExitUsage;
  if (!S_ISDIR(st.st_mode)) {
    out.push_back({path, name, false});
    return kExitOk;
  }
  const FolderId id{st.st_dev, st.st_ino};
  // `open` holds only the folders on the way down to this one. A link inside music that points to
  // music is refused, while two sibling links to one outside folder are both packed.
  if (std::find(open.begin(), open.end(), id) != open.end()) {
    error = path.string() + " leads back into a folder it is inside of (a link loop)";
    return kExitFailed;
  }
  // The folder goes in ahead of its contents, so a parent's entry precedes its children's in the
  // archive.
  out.push_back({path, name, true});
  std::error_code ec;
  std::vector<fs::path> children;
  for (const fs::directory_entry& e : fs::directory_iterator(path, ec)) children.push_back(e.path());
  if (ec) {
    error = "cannot read folder " + path.string() + ": " + ec.message();
    return kExitFailed;
  }
  // Directory iteration has no defined order; sorting makes the entry order repeatable, which also
  // settles what a solid stream compresses first.
  std::sort(children.begin(), children.end());
  // The folder counts as open only while its children are collected. An error return skips the
  // pop, which is harmless because RunPack then abandons the whole run.
  open.push_back(id);
  for (const fs::path& child : children)
    if (int status = Collect(child, root, out, open, error); status != kExitOk) return status;
  open.pop_back();
  return kExitOk;
}

}  // namespace

// Works in stages: parse the options, collect every entry, read and add the files, then write the
// finished archive in one go. The output is not touched until the last stage, so an earlier
// failure leaves an existing archive as it was.
int RunPack(const std::vector<std::string>& args) {
  velmora::rar::ArchiveOptions options;
  std::string output;
  fs::path root = ".";
  std::vector<std::string> files;
  // Returns the usage status so that a caller can report and leave in one statement.
  auto usage = [](const std::string& message) {
    std::fprintf(stderr, "velmora3d-media pack: %s\n\n%s", message.c_str(), kHelp);
    return kExitUsage;
  };
  for (size_t i = 0; i < args.size(); i++) {
    const std::string& a = args[i];
    // Takes the next argument as the option's value and moves i onto it, so the loop does not read
    // it again as an option or file. False means the option was the last argument.
    auto value = [&](std::string& v) {
      if (i + 1 >= args.size()) return false;
      v = args[++i];
      return true;
    };
    std::string v;
    if (a == "--help" || a == "-h") {
      std::fputs(kHelp, stdout);
      return kExitOk;
    } else if (a == "--solid") {
      options.solid = true;
    } else if (a == "-o") {
      if (!value(output)) return usage("-o needs the archive's file name");
    } else if (a == "-m") {
      // The length is tested before v[0] is read, and the range check makes the subtraction below
      // give 0 to 5.
      if (!value(v) || v.size() != 1 || v[0] < '0' || v[0] > '5') return usage("-m takes a level from 0 to 5");
      options.method = v[0] - '0';
    } else if (a.size() == 3 && a.rfind("-m", 0) == 0 && a[2] >= '0' && a[2] <= '5') {
      // The joined form: "-m5" means the same as "-m 5".
      options.method = a[2] - '0';
    } else if (a == "--multimedia") {
      if (!value(v)) return usage("--multimedia takes auto, on or off");
      if (v == "auto") options.multimedia = velmora::rar::MultimediaMode::kAuto;
      else if (v == "on") options.multimedia = velmora::rar::MultimediaMode::kOn;
      else if (v == "off") options.multimedia = velmora::rar::MultimediaMode::kOff;
      else return usage("--multimedia takes auto, on or off, not '" + v + "'");
    } else if (a == "-p") {
      if (!value(options.password) || options.password.empty()) return usage("-p needs a password");
      if (options.password.size() > 255) return usage("passwords have at most 255 characters");
    } else if (a == "--root") {
      if (!value(v)) return usage("--root needs a folder");
      root = v;
    } else if (a.size() > 1 && a[0] == '-') {
      return usage("unknown option '" + a + "'");
    } else {
      // A lone "-" also arrives here, since an option needs at least two characters.
      files.push_back(a);
    }
  }
  if (output.empty()) return usage("give the archive to make with -o");
  if (files.empty()) return usage("give at least one FILE to pack");

  std::string error;
  std::vector<Input> inputs;
  for (const std::string& f : files) {
    // Each argument starts with no open folders, so naming the same folder twice is not a loop;
    // its entries are then collected twice.
    std::vector<FolderId> open;
    if (int status = Collect(f, root, inputs, open, error); status != kExitOk) {
      std::fprintf(stderr, "velmora3d-media pack: %s\n", error.c_str());
      // The status is Collect's own: 2 for a name outside the root or too long, 1 for something
      // that cannot be read.
      return status;
    }
  }

  velmora::rar::ArchiveWriter writer(options);
  uint64_t total = 0;
  for (const Input& in : inputs) {
    uint32_t time = DosTimeOf(in.path);
    if (in.directory) {
      // A folder has no bytes to read, so it adds nothing to the total.
      writer.AddDirectory(in.name, time, AttributesOf(in.path, true));
      continue;
    }
    // A file removed since it was collected is noticed here, and the run ends before any output
    // exists.
    auto bytes = ReadWholeFile(in.path, error);
    if (!bytes) {
      std::fprintf(stderr, "velmora3d-media: %s; nothing was written\n", error.c_str());
      return kExitFailed;
    }
    total += bytes->size();
    writer.AddFile(in.name, *bytes, time, AttributesOf(in.path, false));
  }
  velmora::rar::WriterStats stats = writer.Stats();
  std::vector<uint8_t> archive = writer.Finish();
  if (!WriteWholeFile(output, archive, error)) {
    std::fprintf(stderr, "velmora3d-media: %s\n", error.c_str());
    return kExitFailed;
  }
  // Folders count as entries but not as bytes: one folder with two files of 100 bytes reports 3
  // entries and 200 bytes.
  std::printf("%s: %zu entries, %llu bytes packed into %zu (%u LZ and %u multimedia blocks)\n", output.c_str(),
              inputs.size(), static_cast<unsigned long long>(total), archive.size(), stats.blocks.lzBlocks,
              stats.blocks.multimediaBlocks);
  // The archive is already in place by now; a failure here means only that the summary line could
  // not be printed in full.
  if (!FinishOutput(error)) {
    std::fprintf(stderr, "velmora3d-media: %s\n", error.c_str());
    return kExitFailed;
  }
  return kExitOk;
}

}  // namespace velmora::media_tool
