/*
 * Reads files into memory under a size cap, writes results to disk, and steps through RAR block
 * headers to find where an archive ends. Both readers share one open helper and one read loop; the
 * archive reader checks the seven marker bytes between the two. Output goes straight to a
 * device-like target, or else through a temporary file that is renamed once it is complete. File
 * failures come back as a false or empty result with a sentence in `error`, which the caller
 * prints.
 */
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <system_error>

#include "tools/velmora3d-media/tool.h"

namespace velmora::media_tool {
namespace {

// An entry of a RAR 2.0 archive holds at most 4 GiB.
constexpr uint64_t kMaxEntry = 0xFFFFFFFFull;

// The limit itself picks the wording: kMaxEntry gets the format's reason, any other limit is shown
// in MiB, so 268435456 >> 20 gives 256.
std::string TooLarge(const std::filesystem::path& path, uint64_t limit) {
  return limit == kMaxEntry ? path.string() + " is larger than 4 GiB, which a RAR 2.0 entry cannot be"
                            : path.string() + " is larger than the " + std::to_string(limit >> 20) +
                                  " MiB this tool reads";
}

// Reads the rest of an open file onto `bytes`, `limit` bytes at most in all.
bool ReadRest(FILE* in, const std::filesystem::path& path, uint64_t limit, std::vector<uint8_t>& bytes,
              std::string& error) {
  // A regular file says its size: one too large is refused before anything is read.
  struct stat st {};
  // Pipes and devices skip this test, as does a file whose fstat fails; the count in the loop
  // below is what bounds them, and a file that grows while it is read.
  if (fstat(fileno(in), &st) == 0 && S_ISREG(st.st_mode) && static_cast<uint64_t>(st.st_size) > limit) {
    error = TooLarge(path, limit);
    return false;
  }
  uint8_t buffer[1 << 16];
  size_t n;
  // Growing the vector can throw. Turning that into an error here lets the callers go on to close
  // the file.
  try {
    while ((n = std::fread(buffer, 1, sizeof buffer, in)) > 0) {
      // `bytes` may already hold the marker, so the limit covers the total. Testing before the
      // insert keeps the vector from ever passing it.
      if (bytes.size() + n > limit) {
        error = TooLarge(path, limit);
        return false;
      }
      bytes.insert(bytes.end(), buffer, buffer + n);
    }
  } catch (const std::bad_alloc&) {
    error = path.string() + " is too large to read into memory";
    return false;
  }
  // fread returns 0 at the end of the file and on an error alike; only ferror tells them apart.
  if (std::ferror(in)) {
    error = "cannot read " + path.string() + ": " + std::strerror(errno);
    return false;
  }
  return true;
}

// The caller owns the returned stream and must close it. fopen can succeed on a folder and fail
// only at the first read, so folders are refused here with a clearer message that ends in `what`.
FILE* OpenForReading(const std::filesystem::path& path, const char* what, std::string& error) {
  FILE* in = std::fopen(path.c_str(), "rb");
  if (!in) {
    error = "cannot open " + path.string() + ": " + std::strerror(errno);
    return nullptr;
  }
  struct stat st {};
  if (fstat(fileno(in), &st) == 0 && S_ISDIR(st.st_mode)) {
    error = path.string() + " is a folder, not " + what;
    std::fclose(in);
    return nullptr;
  }
  return in;
}

}  // namespace

std::optional<std::vector<uint8_t>> ReadWholeFile(const std::filesystem::path& path, std::string& error) {
  FILE* in = OpenForReading(path, "a file", error);
  if (!in) return std::nullopt;
  std::vector<uint8_t> bytes;
  const bool ok = ReadRest(in, path, kMaxEntry, bytes, error);
  std::fclose(in);
  if (!ok) return std::nullopt;
  return bytes;
}

std::optional<std::vector<uint8_t>> ReadArchiveFile(const std::filesystem::path& path, std::string& error) {
  FILE* in = OpenForReading(path, "an archive file", error);
  if (!in) return std::nullopt;
  // The marker first: a device or a large file of something else is not read whole.
  std::vector<uint8_t> bytes(7);
  // Shrinks to the count really read: a 3-byte file leaves 3 bytes, which HasArchiveMarker rejects
  // by size.
  bytes.resize(std::fread(bytes.data(), 1, 7, in));
  bool ok = !std::ferror(in);
  if (ok && !HasArchiveMarker(bytes)) {
    error = path.string() + " is not a RAR archive";
    ok = false;
  } else if (!ok) {
    error = "cannot read " + path.string() + ": " + std::strerror(errno);
  }
  // The stream now stands after the marker, so ReadRest appends from byte 7 on. It is skipped
  // after an earlier failure, which keeps that message.
  ok = ok && ReadRest(in, path, kMaxArchiveRead, bytes, error);
  std::fclose(in);
  if (!ok) return std::nullopt;
  return bytes;
}

namespace {

// write may take only part of the data, so the loop resumes at `done`. A signal before any byte is
// written means a retry, and a return of 0 counts as failure so the loop cannot spin. Empty data
// succeeds without a write.
bool WriteAll(int fd, const std::vector<uint8_t>& bytes) {
  for (size_t done = 0; done < bytes.size();) {
    const ssize_t n = write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    done += static_cast<size_t>(n);
  }
  return true;
}

// A device, FIFO or socket, itself or at the end of a link.
bool IsSpecialFile(const std::filesystem::path& path) {
  struct stat st {};
  // A missing path and a dangling link both give false, so WriteWholeFile creates a regular file
  // under that name. A link to a regular file gives false too, and the rename replaces the link
  // itself.
  if (lstat(path.c_str(), &st) != 0) return false;
  if (S_ISLNK(st.st_mode) && stat(path.c_str(), &st) != 0) return false;
  return S_ISCHR(st.st_mode) || S_ISBLK(st.st_mode) || S_ISFIFO(st.st_mode) || S_ISSOCK(st.st_mode);
}

bool WriteToSpecialFile(const std::filesystem::path& path, const std::vector<uint8_t>& bytes, std::string& error) {
  // There is no O_CREAT, since the target was just found to exist. O_NOCTTY keeps a terminal
  // opened here from becoming the controlling one.
  const int fd = open(path.c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) {
    error = "cannot open " + path.string() + ": " + std::strerror(errno);
    return false;
  }
  bool ok = WriteAll(fd, bytes);
  if (!ok) error = "cannot write " + path.string() + ": " + std::strerror(errno);
  // close can report a write error that was held back; it is used only when no earlier error has
  // been recorded.
  if (close(fd) != 0 && ok) {
    error = "cannot write " + path.string() + ": " + std::strerror(errno);
    ok = false;
  }
  return ok;
}

}  // namespace

bool WriteWholeFile(const std::filesystem::path& path, const std::vector<uint8_t>& bytes, std::string& error) {
  if (IsSpecialFile(path)) return WriteToSpecialFile(path, bytes, error);
  // A new file of a unique name beside the target, created exclusively (so neither a
  // planted link nor someone's own file of that name is opened), then renamed over it.
  std::filesystem::path dir = path.parent_path();
  // The temporary file shares the target's folder because rename cannot cross file systems.
  // "out/a.bin" gives "out/.a.bin.XXXXXX", and a bare "a.bin" gives "./.a.bin.XXXXXX".
  std::string pattern = (dir.empty() ? std::filesystem::path(".") : dir).string() + "/." +
                        path.filename().string() + ".XXXXXX";
  // mkstemp fills in the X's in place, so from here on `pattern` is the real name that the rename
  // and unlink need.
  const int fd = mkstemp(pattern.data());
  if (fd < 0) {
    error = "cannot create a file beside " + path.string() + ": " + std::strerror(errno);
    return false;
  }
  // The mask can only be read by setting it, so it is put back at once. mkstemp creates the file
  // for its owner alone; with a mask of 022 the fchmod below gives the usual 0644.
  const mode_t mask = umask(0);
  umask(mask);
  bool ok = fchmod(fd, 0666 & ~mask) == 0 && WriteAll(fd, bytes);
  if (!ok) error = "cannot write " + path.string() + ": " + std::strerror(errno);
  if (close(fd) != 0 && ok) {
    error = "cannot write " + path.string() + ": " + std::strerror(errno);
    ok = false;
  }
  // The rename comes after close, so a late write error still leaves the old file in place.
  if (ok && std::rename(pattern.c_str(), path.c_str()) != 0) {
    error = "cannot create " + path.string() + ": " + std::strerror(errno);
    ok = false;
  }
  if (!ok) unlink(pattern.c_str());
  return ok;
}

bool FinishOutput(std::string& error) {
  // ferror also catches an earlier print that failed, even if this last flush succeeds.
  if (std::fflush(stdout) == 0 && !std::ferror(stdout)) return true;
  error = std::string("cannot write to standard output: ") + std::strerror(errno);
  return false;
}

std::string Printable(const std::string& name) {
  std::string out;
  // Unsigned, so byte 0xE9 prints as \xE9 and is not sign-extended. Control bytes such as escape
  // (0x1B) are spelled out too and cannot steer the terminal.
  for (unsigned char c : name) {
    if (c >= 0x20 && c < 0x7F) {
      out.push_back(static_cast<char>(c));
    } else {
      char hex[8];
      std::snprintf(hex, sizeof hex, "\\x%02X", c);
      out += hex;
    }
  }
  return out;
}

ArchiveEnd WalkBlocks(const std::vector<uint8_t>& bytes) {
  ArchiveEnd end;
  if (!HasArchiveMarker(bytes)) return end;
  if (bytes.size() < 20) return {true, false};  // the main header is cut
  auto u16 = [&](size_t at) { return static_cast<uint32_t>(bytes[at] | (bytes[at + 1] << 8)); };
  // The marker takes 7 bytes and the main header keeps its own size at offset 5, low byte first. A
  // size of 13 puts the first block at 20.
  uint64_t pos = 7 + static_cast<uint64_t>(u16(7 + 5));
  while (pos < bytes.size()) {
    const size_t left = bytes.size() - static_cast<size_t>(pos);
    if (left < 7) return {true, false};
    const size_t at = static_cast<size_t>(pos);
    const uint8_t type = bytes[at + 2];
    const uint32_t flags = u16(at + 3), headSize = u16(at + 5);
    // A size of 0 would leave `pos` where it is and loop forever.
    if (headSize < 7) return {false, true};
    // The reader stops at a sub-block and at the end-of-archive block.
    if (type == 0x77 || type == 0x7B) return end;
    uint64_t next = pos + headSize;
    // This flag says that a 4-byte length at offset 7 counts data after the header: a 40-byte
    // header with 1000 bytes of data moves `pos` by 1040. The top byte is widened before its shift
    // so that it cannot reach an int's sign bit.
    if (flags & 0x8000) {
      if (left < 11) return {true, false};
      next += bytes[at + 7] | (bytes[at + 8] << 8) | (bytes[at + 9] << 16) | (uint64_t{bytes[at + 10]} << 24);
    }
    if (next > bytes.size()) {
      end.truncated = true;
      // A file header that is there whole, with a name: its data is what is cut.
      if (type == 0x74 && headSize >= 32 && headSize <= left) {
        // The name starts at offset 32, and its stated length is capped by the header: 50 in a
        // 40-byte header yields 8 characters.
        const size_t nameSize = std::min<size_t>(u16(at + 26), headSize - 32);
        end.cutEntry = std::string(reinterpret_cast<const char*>(bytes.data()) + at + 32, nameSize);
      }
      return end;
    }
    pos = next;
  }
  return end;
}

bool HasArchiveMarker(const std::vector<uint8_t>& bytes) {
  static const uint8_t kMarker[7] = {0x52, 0x61, 0x72, 0x21, 0x1A, 0x07, 0x00};
  return bytes.size() >= 7 && (std::memcmp(bytes.data(), kMarker, 7) == 0 || std::memcmp(bytes.data(), "Ovalix!", 7) == 0);
}

bool IsSolidArchive(const std::vector<uint8_t>& bytes) {
  // Byte 10 is the low byte of the main header's flags: 7 marker bytes, then offset 3.
  return bytes.size() >= 20 && HasArchiveMarker(bytes) && (bytes[10] & 0x08) != 0;
}

void WarnOfUnknownMethod(const std::string& name, unsigned method) {
  if (method >= 0x30 && method <= 0x35) return;
  std::fprintf(stderr,
               "velmora3d-media: warning: entry '%s' gives method 0x%02x, outside 0x30 (stored) to 0x35 (best); "
               "it is read as compressed\n",
               Printable(name).c_str(), method);
}

// "Art/a.tga" and "art_A.TGA" are the same name here. The cast is needed because toupper is
// undefined for negative values other than EOF.
bool SameEntryName(const std::string& a, const std::string& b) {
  auto fold = [](char c) {
    if (c == '\\' || c == '/') return '_';
    return char(std::toupper(static_cast<unsigned char>(c)));
  };
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); i++)
    if (fold(a[i]) != fold(b[i])) return false;
  return true;
}

}  // namespace velmora::media_tool
