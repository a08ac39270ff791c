/*
 * Reads the options of a headless run and writes its frames as numbered PNG files.
 * ParseCaptureOptions() fills the options; Prepare() then checks the folder without changing
 * anything. The first CaptureFrame() creates the folder, locks it and clears earlier frames
 * through Begin(), and WriteFrame() takes a picture from ReadBackBuffer() to a new file, noting
 * its size and hash. FramesKept() compares the files with those notes after the last frame. Errors
 * end up in Fail(), and the lock lasts as long as the object.
 */
#include "app/harness/frame_capture.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <new>
#include <system_error>

#include <stb_image_write.h>

#include "platform/win32.h"

namespace {

// The file a capture holds in its folder while it runs.
constexpr char kLockName[] = ".velmora3d-capture.lock";

// frame_0000.png, frame_0001.png, ...: the names a capture writes (four digits or more).
bool IsFrameName(const std::string& name) {
  // The shortest name, frame_0000.png, has 14 characters: 6 before the digits, 4 digits and 4
  // after. The length is tested first because the later offsets rely on it.
  if (name.size() < 14 || name.rfind("frame_", 0) != 0 || name.compare(name.size() - 4, 4, ".png") != 0) return false;
  return std::all_of(name.begin() + 6, name.end() - 4, [](char c) { return c >= '0' && c <= '9'; });
}

std::string WriteErrorText(DWORD code) {
  switch (code) {
    case ERROR_DISK_FULL: return "the disk is full";
    case ERROR_FILE_EXISTS: return "a file of that name appeared in the folder, and is left alone";
    case ERROR_ACCESS_DENIED: return "access denied";
    // The folder is there (the capture made or found it) yet refuses new names: a system
    // folder such as /proc, or one removed during the run.
    case ERROR_FILE_NOT_FOUND: return "the folder does not take new files (a system folder, or one removed meanwhile)";
    case ERROR_NOT_ENOUGH_MEMORY:
    case ERROR_OUTOFMEMORY: return "out of memory";
    default: return "error " + std::to_string(code);
  }
}

// The PNG encoder is C: nothing may be thrown through it.
struct EncodedPng {
  std::vector<unsigned char> bytes;
  bool outOfMemory = false;
};

void AppendBytes(void* context, void* data, int size) {
  auto* out = static_cast<EncodedPng*>(context);
  try {
    out->bytes.insert(out->bytes.end(), static_cast<unsigned char*>(data), static_cast<unsigned char*>(data) + size);
  } catch (const std::bad_alloc&) {
    // The flag is the only sign that bytes are missing, so WriteFrame() has to test it as well as
    // the encoder's result.
    out->outOfMemory = true;
  }
}

// FNV-1a: tells a frame from what may have replaced it.
std::uint64_t Hash(const unsigned char* data, std::size_t size) {
  // The result depends on the order of the bytes as well as their values; the product wraps at 64
  // bits, which is defined for unsigned numbers.
  std::uint64_t hash = 0xcbf29ce484222325ull;
  for (std::size_t i = 0; i < size; ++i) hash = (hash ^ data[i]) * 0x100000001b3ull;
  return hash;
}

bool SameFile(const std::string& path, std::uint64_t size, std::uint64_t hash) {
  // Only a plain file can be the frame (and a FIFO put there would hold the read for ever).
  std::error_code ec;
  // symlink_status does not follow links, so a link counts as a change even when it leads to an
  // identical file. A missing file ends here too.
  if (!std::filesystem::is_regular_file(std::filesystem::symlink_status(path, ec))) return false;
  std::ifstream in(path, std::ios::binary);
  std::vector<unsigned char> bytes;
  try {
    bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  } catch (const std::bad_alloc&) {
    return false;
  }
  return in && bytes.size() == size && Hash(bytes.data(), bytes.size()) == hash;
}

bool ParseInt(const std::string& text, long long minimum, long long maximum, long long* value) {
  const char* end = text.data() + text.size();
  // from_chars takes no leading blank or plus sign, and the test of p refuses trailing text such
  // as the x in 12x. The number is stored before the range is tested, so callers may use *value
  // only after true.
  auto [p, ec] = std::from_chars(text.data(), end, *value);
  return ec == std::errc() && p == end && *value >= minimum && *value <= maximum;
}

// Seconds above 0 and at most `maximum`.
bool ParseSeconds(const std::string& text, double maximum, double* value) {
  if (text.empty()) return false;
  char* end = nullptr;
  errno = 0;
  const double seconds = std::strtod(text.c_str(), &end);
  // The negated comparison also refuses NaN, infinity is above the maximum, and errno catches
  // numbers out of double's range. Text left over, as in 1.5s, leaves end short of the text's end.
  if (errno != 0 || end != text.c_str() + text.size() || !(seconds > 0.0) || seconds > maximum) return false;
  *value = seconds;
  return true;
}

// HH:MM:SS, 24-hour, into seconds after midnight.
bool ParseClock(const std::string& text, int* seconds) {
  // The fixed length and colon positions make each field two characters wide. 21:30:00 becomes 21
  // * 3600 + 30 * 60 = 77400.
  if (text.size() != 8 || text[2] != ':' || text[5] != ':') return false;
  long long h = 0, m = 0, s = 0;
  if (!ParseInt(text.substr(0, 2), 0, 23, &h) || !ParseInt(text.substr(3, 2), 0, 59, &m) ||
      !ParseInt(text.substr(6, 2), 0, 59, &s))
    return false;
  *seconds = static_cast<int>(h * 3600 + m * 60 + s);
  return true;
}

bool ParseSize(const std::string& text, int* width, int* height) {
  // The first x splits the text, so 800x600x2 fails on its second part, 600x2. Both parts are
  // parsed before either output is set, and a refused size leaves the defaults alone.
  const size_t x = text.find_first_of("xX");
  if (x == std::string::npos) return false;
  long long w = 0;
  long long h = 0;
  if (!ParseInt(text.substr(0, x), 1, 16384, &w) || !ParseInt(text.substr(x + 1), 1, 16384, &h)) return false;
  *width = static_cast<int>(w);
  *height = static_cast<int>(h);
  return true;
}

// One 8-bit channel from a field of the given width.
unsigned char Expand(DWORD value, int bits) { return static_cast<unsigned char>(value * 255 / ((1u << bits) - 1)); }

}  // namespace

// Takes the options that begin with two dashes and keeps the other arguments in their order. When
// an option is repeated, the last value wins. On false, args is unchanged but *options may already
// hold the values read before the error, so a caller should not go on with it.
bool ParseCaptureOptions(std::vector<std::string>& args, CaptureOptions* options, std::string* error,
                         bool hosted) {
  std::vector<std::string> rest;
  bool framesGiven = false;
  bool benchGiven = false;
  std::string captureOnly;  // the first option that needs --capture
  std::string shared;       // the first option that needs --capture or --bench
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    if (arg.rfind("--", 0) != 0) {
      rest.push_back(arg);
      continue;
    }
    std::string name = arg;
    std::string value;
    bool hasValue = false;
    // Only the first equals sign separates, so --capture=a=b names the folder a=b. An empty value
    // after the sign still counts as given and does not take the next argument.
    if (const size_t eq = arg.find('='); eq != std::string::npos) {
      name = arg.substr(0, eq);
      value = arg.substr(eq + 1);
      hasValue = true;
    }
    static const char* const kKnown[] = {"--capture", "--bench", "--frames", "--dt",   "--every",
                                         "--size",    "--seed",  "--time",   "--trace"};
    if (std::find(std::begin(kKnown), std::end(kKnown), name) == std::end(kKnown)) {
      *error = "unknown option '" + name + "'";
      return false;
    }
    if (hosted && name != "--seed" && name != "--trace") {
      *error = "'" + name + "' does not go with -root or -window-id (only --seed and --trace do)";
      return false;
    }
    if (!hasValue) {
      if (i + 1 >= args.size()) {
        *error = "option '" + name + "' needs a value";
        return false;
      }
      // Steps over the value so that the loop does not read it as an argument of its own. It is
      // taken as it stands, even if it begins with dashes.
      value = args[++i];
    }
    long long number = 0;
    if (name == "--capture") {
      if (value.empty()) {
        *error = "option '--capture' needs a folder";
        return false;
      }
      options->enabled = true;
      options->directory = value;
    } else if (name == "--bench") {
      if (!ParseSeconds(value, 3600.0, &options->benchSeconds)) {
        *error = "'--bench " + value + "': expected seconds to measure, above 0 and at most 3600";
        return false;
      }
      benchGiven = true;
    } else if (name == "--frames") {
      if (!ParseInt(value, 1, 1000000, &number)) {
        *error = "'--frames " + value + "': expected a whole number of frames from 1 to 1000000";
        return false;
      }
      options->frames = static_cast<int>(number);
      framesGiven = true;
    } else if (name == "--dt") {
      if (!ParseSeconds(value, 10.0, &options->frameStep)) {
        *error = "'--dt " + value + "': expected seconds per frame, above 0 and at most 10";
        return false;
      }
    } else if (name == "--every") {
      if (!ParseInt(value, 1, 1000000, &number)) {
        *error = "'--every " + value + "': expected a whole number of frames from 1 to 1000000";
        return false;
      }
      // At least 1, because CaptureFrame() divides by it.
      options->every = static_cast<int>(number);
    } else if (name == "--size") {
      if (!ParseSize(value, &options->width, &options->height)) {
        *error = "'--size " + value + "': expected WIDTHxHEIGHT, each from 1 to 16384, for example 800x600";
        return false;
      }
    } else if (name == "--seed") {
      if (!ParseInt(value, 0, 0xFFFFFFFFll, &number)) {
        *error = "'--seed " + value + "': expected a whole number from 0 to 4294967295";
        return false;
      }
      options->seed = static_cast<unsigned>(number);
    } else if (name == "--time") {
      int seconds = 0;
      if (!ParseClock(value, &seconds)) {
        *error = "'--time " + value + "': expected a time of day as HH:MM:SS, for example 21:30:00";
        return false;
      }
      // Seconds after midnight, from 0 to 86399.
      options->clockStart = seconds;
    } else {
      if (value.empty()) {
        *error = "option '--trace' needs a file";
        return false;
      }
      options->tracePath = value;
    }
    // Which options fit together is only known after the last argument, since --frames 10
    // --capture out is as good as the reverse order. Until then the first name of each group is
    // remembered for the message.
    const bool needsCapture = name == "--frames" || name == "--dt" || name == "--every";
    if (needsCapture && captureOnly.empty()) captureOnly = name;
    if (!needsCapture && name != "--capture" && name != "--bench" && shared.empty()) shared = name;
  }
  if (options->enabled && benchGiven) {
    *error = "--capture and --bench are two different runs: give one of them";
    return false;
  }
  // Also refuses these options beside --bench, which runs on the real clock and for a time rather
  // than a number of frames.
  if (!options->enabled && !captureOnly.empty()) {
    *error = captureOnly + ": --frames, --dt and --every only go with --capture DIR";
    return false;
  }
  // A hosted run may have --seed and --trace without either kind of headless run; the loop has
  // already refused the rest.
  if (!hosted && !options->enabled && !benchGiven && !shared.empty()) {
    *error = shared + ": --size, --seed, --time and --trace only go with --capture DIR or --bench SECONDS";
    return false;
  }
  if (options->enabled && !framesGiven) {
    *error = "--capture needs --frames N";
    return false;
  }
  // Done last, so that a refused command line leaves the caller's arguments whole.
  args = rest;
  return true;
}

FrameCapture::FrameCapture(const CaptureOptions& captureOptions) : options(captureOptions) {}

FrameCapture::~FrameCapture() {
  // Closing the handle also deletes the lock file, which was opened to be deleted on close. The
  // object must therefore outlive the last write and the FramesKept() check.
  if (folderLock != INVALID_HANDLE_VALUE) CloseHandle(folderLock);
}

// Finds a hopeless path before the run starts, without creating or deleting anything. True does
// not promise that the folder can be written: Begin() finds that out.
bool FrameCapture::Prepare() {
  // The folder, or the nearest of its parents that exists, must be a folder.
  std::error_code ec;
  const std::filesystem::path folder = std::filesystem::absolute(options.directory, ec);
  std::filesystem::path existing = folder;
  std::error_code missing;  // a path under a file does not exist either
  // Climbs one name at a time: for out/a/b with only out present it stops at out. A root is its
  // own parent, which ends the climb. Links are not followed here, so a dangling link counts as
  // present and is then refused as not being a folder.
  while (!ec && existing.has_parent_path() && existing.parent_path() != existing &&
         !std::filesystem::exists(std::filesystem::symlink_status(existing, missing)))
    existing = existing.parent_path();
  if (ec || std::filesystem::is_directory(existing, ec)) return true;  // what else is wrong shows at the first frame
  Fail("cannot create the folder '" + options.directory + "': " +
       (existing == folder ? std::string("a file of that name is in the way")
                           : "'" + existing.string() + "' is not a folder"));
  return false;
}

// Runs once, at the first captured frame, so a run that ends earlier leaves the folder as it was.
// The order matters: the lock must be held before old frames are removed, or they could be those
// of a capture still running.
bool FrameCapture::Begin() {
  begun = true;
  std::error_code ec;
  std::filesystem::create_directories(options.directory, ec);
  // create_directories reports no error for a folder that already exists, so its result is not
  // used; the second test makes sure that a folder is there.
  if (ec || !std::filesystem::is_directory(options.directory)) {
    Fail("cannot create the folder '" + options.directory + "': " +
         (ec ? ec.message() : std::string("a file of that name is in the way")));
    return false;
  }
  // The folder is this capture's alone while it runs: a lock file held unshared, removed
  // when the capture ends (and free again if its process dies).
  const std::string lockPath = (std::filesystem::path(options.directory) / kLockName).string();
  // Share mode 0 makes a second open fail with a sharing violation. OPEN_ALWAYS accepts a lock
  // file that is already there, because the open handle marks the folder as taken, not the file's
  // presence.
  folderLock = CreateFileA(lockPath.c_str(), GENERIC_WRITE, 0, nullptr, OPEN_ALWAYS,
                           FILE_ATTRIBUTE_HIDDEN | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
  if (folderLock == INVALID_HANDLE_VALUE) {
    // Read at once, since building the message may make calls that replace the last error.
    const DWORD code = GetLastError();
    Fail(code == ERROR_SHARING_VIOLATION
             ? "another capture is writing into '" + options.directory + "': wait for it to end or capture elsewhere"
             : "cannot write into the folder '" + options.directory + "': " + WriteErrorText(code));
    return false;
  }
  // Frames of an earlier, longer run would mix with this one's: they go first (links
  // of those names too, never what they point to). Nothing else in the folder is touched,
  // and nothing at all when a folder has a frame's name.
  std::vector<std::filesystem::path> earlier;
  // The names are gathered first and removed in a second pass, so a folder found among them stops
  // the capture before a single file is gone, and the directory does not change while it is being
  // read.
  for (const auto& entry : std::filesystem::directory_iterator(options.directory, ec)) {
    if (!IsFrameName(entry.path().filename().string())) continue;
    if (entry.is_directory(ec)) {
      Fail("'" + entry.path().string() + "' is a folder with a frame's name: move it away or capture elsewhere");
      return false;
    }
    earlier.push_back(entry.path());
  }
  if (ec) {
    Fail("cannot read the folder '" + options.directory + "': " + ec.message());
    return false;
  }
  for (const std::filesystem::path& path : earlier) {
    // False without an error means that the file had already gone, which is no reason to stop.
    if (!std::filesystem::remove(path, ec) && ec) {
      Fail("cannot remove the earlier frame '" + path.string() + "': " + ec.message());
      return false;
    }
    ++removed;
  }
  return true;
}

void FrameCapture::Fail(const std::string& reason) {
  // Nothing here clears the flag again, while a later reason replaces an earlier one.
  failed = true;
  error = reason;
}

void FrameCapture::CaptureFrame(IDirect3DDevice8* device) {
  if (Finished()) return;
  if (!begun && !Begin()) return;
  // Counts the frames offered, not those written. With every = 3, the frames 0, 3 and 6 are
  // written and keep these numbers in their names, so the gaps show the step.
  const int index = taken++;
  if (index % options.every != 0) return;
  // WriteFrame() reports lack of memory by throwing, and the exception becomes an ordinary failure
  // here rather than leaving the run's loop.
  try {
    WriteFrame(device, index);
  } catch (const std::bad_alloc&) {
    Fail("out of memory for a frame of " + std::to_string(options.width) + " x " + std::to_string(options.height) +
         ": try a smaller --size");
  }
}

// Reads every written file back in full, so it belongs after the last frame, not between frames. A
// capture without written frames passes. A mismatch goes through Fail() and so marks the whole
// capture as failed.
bool FrameCapture::FramesKept() {
  std::vector<std::string> changed;
  for (const WrittenFrame& frame : frames)
    if (!SameFile(frame.path, frame.size, frame.hash)) changed.push_back(frame.path);
  if (changed.empty()) return true;
  Fail(std::to_string(changed.size()) + " of the " + std::to_string(frames.size()) +
       " frames written were removed or replaced while the capture ran (the first: '" + changed.front() +
       "'); was another program writing into the folder?");
  return false;
}

void FrameCapture::WriteFrame(IDirect3DDevice8* device, int index) {
  std::vector<unsigned char> rgba;
  UINT width = 0;
  UINT height = 0;
  const HRESULT read = ReadBackBuffer(device, &rgba, &width, &height);
  // Thrown so that lack of memory gets the one message in CaptureFrame(), which advises a smaller
  // size.
  if (read == E_OUTOFMEMORY) throw std::bad_alloc();
  if (FAILED(read)) {
    char code[16];
    std::snprintf(code, sizeof code, "0x%08X", static_cast<unsigned>(read));
    Fail(std::string("cannot read the back buffer (") + code + ")");
    return;
  }
  char name[32];
  // Four digits are the minimum, not a limit: index 7 gives frame_0007.png and 12345 gives
  // frame_12345.png. IsFrameName() must accept whatever is written here, or a later run would not
  // clear it away.
  std::snprintf(name, sizeof name, "frame_%04d.png", index);
  const std::string path = (std::filesystem::path(options.directory) / name).string();
  EncodedPng png;
  // The encoder fails only when it cannot allocate.
  if (!stbi_write_png_to_func(AppendBytes, &png, static_cast<int>(width), static_cast<int>(height), 4, rgba.data(),
                              static_cast<int>(width) * 4) ||
      png.outOfMemory)
    throw std::bad_alloc();
  // A new file every time (CREATE_NEW): a link planted under the frame's name is not
  // followed, and every write is checked, so a full disk ends the capture.
  HANDLE file = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) {
    Fail("cannot write '" + path + "': " + WriteErrorText(GetLastError()));
    return;
  }
  DWORD done = 0;
  // A write that succeeds but stores fewer bytes than asked for counts as failed too.
  const bool ok = WriteFile(file, png.bytes.data(), static_cast<DWORD>(png.bytes.size()), &done, nullptr) &&
                  done == png.bytes.size();
  const DWORD code = ok ? ERROR_SUCCESS : GetLastError();
  // CloseHandle stands first so that it runs whether or not the write succeeded, and the file must
  // be closed before it can be deleted. Its own failure counts as well, as data may be lost at
  // that point. Deleting the file keeps a truncated picture from passing for a frame.
  if (!CloseHandle(file) || !ok) {
    DeleteFileA(path.c_str());
    Fail("cannot write '" + path + "': " + WriteErrorText(ok ? ERROR_WRITE_FAULT : code));
    return;
  }
  // Recorded only once the file is complete. The hash comes from the bytes in memory, so
  // FramesKept() compares the disk with what was meant to be written.
  frames.push_back({path, png.bytes.size(), Hash(png.bytes.data(), png.bytes.size())});
  ++written;
}

// Each step runs only if the one before succeeded, and the first failing code is returned. The
// outputs are set only once the image is locked, so they mean nothing after a failure.
HRESULT ReadBackBuffer(IDirect3DDevice8* device, std::vector<unsigned char>* rgba, UINT* width, UINT* height) {
  IDirect3DSurface8* backBuffer = nullptr;
  HRESULT hr = device->GetBackBuffer(0, D3DBACKBUFFER_TYPE_MONO, &backBuffer);
  if (FAILED(hr)) return hr;
  D3DSURFACE_DESC desc{};
  backBuffer->GetDesc(&desc);

  IDirect3DSurface8* image = nullptr;
  // The loop below decodes just these three formats. Another one gives E_NOTIMPL, which
  // WriteFrame() shows as 0x80004001.
  if (desc.Format != D3DFMT_R5G6B5 && desc.Format != D3DFMT_X8R8G8B8 && desc.Format != D3DFMT_A8R8G8B8) {
    backBuffer->Release();
    return E_NOTIMPL;
  }
  try {
  } catch (const std::bad_alloc&) {
    backBuffer->Release();
    return E_OUTOFMEMORY;
  }
  // A back buffer can be locked only if the device was created for it, so the pixels are copied to
  // an image surface first. CopyRects does not convert, hence the same format and size.
  hr = device->CreateImageSurface(desc.Width, desc.Height, desc.Format, &image);
  if (SUCCEEDED(hr)) hr = device->CopyRects(backBuffer, nullptr, 0, image, nullptr);
  D3DLOCKED_RECT locked{};
  if (SUCCEEDED(hr)) hr = image->LockRect(&locked, nullptr, D3DLOCK_READONLY);
  if (SUCCEEDED(hr)) {
    *width = desc.Width;
    *height = desc.Height;
    rgba->resize(static_cast<size_t>(desc.Width) * desc.Height * 4);
    for (UINT y = 0; y < desc.Height; ++y) {
      // Source rows lie Pitch bytes apart, which may be more than the pixels need, while output
      // rows are packed: 600 pixels take 2400 bytes there.
      const auto* row = static_cast<const unsigned char*>(locked.pBits) + static_cast<size_t>(y) * locked.Pitch;
      unsigned char* out = rgba->data() + static_cast<size_t>(y) * desc.Width * 4;
      for (UINT x = 0; x < desc.Width; ++x, out += 4) {
        if (desc.Format == D3DFMT_R5G6B5) {
          // The low byte comes first: bytes 00 F8 make 0xF800, whose top five bits are 31, giving
          // pure red, 255, 0, 0. Expand() maps the full field to 255 and cuts fractions, so a
          // 5-bit 16 becomes 131.
          DWORD p = static_cast<DWORD>(row[x * 2] | (row[x * 2 + 1] << 8));
          out[0] = Expand((p >> 11) & 31, 5);
          out[1] = Expand((p >> 5) & 63, 6);
          out[2] = Expand(p & 31, 5);
          out[3] = 255;
        } else {
          // A8R8G8B8 / X8R8G8B8: bytes B, G, R, A in memory.
          const unsigned char* p = row + x * 4;
          out[0] = p[2];
          out[1] = p[1];
          out[2] = p[0];
          out[3] = 255;  // frames are screenshots: always opaque
        }
      }
    }
    image->UnlockRect();
  }
  // Still null when an earlier step failed, hence the test.
  if (image != nullptr) image->Release();
  backBuffer->Release();
  return hr;
}
