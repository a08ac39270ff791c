// FindWindowA across processes. Our own windows are looked up in the window table; other
// processes' windows through X11 (WM_CLASS and the window name) when there is a display,
// and through small records in a per-user runtime directory, which also works headless.
#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <strings.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <mutex>
#include <sstream>
#include <thread>

#include "platform/win32/backends.h"
#include "platform/host.h"
#include "platform/win32/errors.h"
#include "platform/win32/find_window_internal.h"
#include "platform/win32/window_table.h"

namespace platform::win32 {
namespace {

bool Matches(const std::string& className, const std::string& title, LPCSTR wantClass, LPCSTR wantTitle) {
  if (wantClass && strcasecmp(className.c_str(), wantClass) != 0) return false;
  if (wantTitle && title != wantTitle) return false;
  return true;
}

std::string RecordPath(const std::string& dir, const WindowRecord& w) {
  return dir + "/" + std::to_string(getpid()) + "-" +
         std::to_string(reinterpret_cast<uintptr_t>(w.handle) & 0xFFFFFFFFu) + ".window";
}

// A directory we may trust: ours, a real directory, not writable by anyone else; made when
// it is missing and `create` is set.
bool UsableDirectory(const std::string& path, bool create) {
  struct stat st;
  if (lstat(path.c_str(), &st) != 0) {
    if (!create || (mkdir(path.c_str(), 0700) != 0 && errno != EEXIST)) return false;
    if (lstat(path.c_str(), &st) != 0) return false;
  }
  return S_ISDIR(st.st_mode) && st.st_uid == getuid() && (st.st_mode & 0077) == 0;
}

std::string RecordDirectoryPath() {
  if (const char* runtime = std::getenv("XDG_RUNTIME_DIR"); runtime && runtime[0] == '/')
    return std::string(runtime) + "/velmora3d";
  return "/tmp/velmora3d-" + std::to_string(getuid());
}

// The kernel's start time of a process (field 22 of /proc/<pid>/stat), so that a record
// whose process ended and whose number went to a new process is not taken for live.
std::string StartTime(long pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
  std::string stat((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  size_t paren = stat.rfind(')');
  if (paren == std::string::npos) return {};
  std::istringstream fields(stat.substr(paren + 2));
  std::string field;
  for (int i = 3; i <= 22 && fields >> field; ++i) {
  }
  return field;
}

struct Record {
  long pid = 0;
  std::string className, title, started;
};

// A record is a small regular file; anything else of that name (a FIFO would block the
// open for ever) is not one.
bool ReadRecord(const std::string& file, Record* r) {
  const int fd = open(file.c_str(), O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return false;
  struct stat st;
  char text[4096];
  ssize_t n = -1;
  if (fstat(fd, &st) == 0 && S_ISREG(st.st_mode)) {
    do n = read(fd, text, sizeof text);
    while (n < 0 && errno == EINTR);
  }
  close(fd);
  if (n < 0) return false;
  std::istringstream in(std::string(text, static_cast<size_t>(n)));
  std::string pidLine;
  if (!std::getline(in, pidLine) || !std::getline(in, r->className) || !std::getline(in, r->title) ||
      !std::getline(in, r->started))
    return false;
  r->pid = std::strtol(pidLine.c_str(), nullptr, 10);
  return true;
}

bool RecordAlive(const Record& r) {
  if (r.pid <= 0 || (kill(static_cast<pid_t>(r.pid), 0) != 0 && errno != EPERM)) return false;
  return StartTime(r.pid) == r.started;
}

// Removes this process's records when it ends without destroying its windows.
struct RecordCleanup {
  ~RecordCleanup() {
    // A process that never published a window leaves no folder behind either.
    const std::string dir = RecordDirectoryPath();
    DIR* d = UsableDirectory(dir, false) ? opendir(dir.c_str()) : nullptr;
    if (!d) return;
    std::string prefix = std::to_string(getpid()) + "-";
    while (dirent* e = readdir(d))
      if (std::string(e->d_name).rfind(prefix, 0) == 0) unlink((dir + "/" + e->d_name).c_str());
    closedir(d);
  }
} g_recordCleanup;

// The lock of the record folder, while this process holds it (-1 otherwise).
std::mutex g_lockMutex;
int g_lockFd = -1;

// An exclusive flock of the folder's lock file, polled so that an end signal or a holder
// that hangs cannot keep us waiting for ever; -1 when it could not be had.
int TakeRecordLock(const std::string& dir) {
  const int fd = open((dir + "/instance.lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (fd < 0) return -1;
  for (int waited = 0; flock(fd, LOCK_EX | LOCK_NB) != 0; waited += 5) {
    if ((errno != EWOULDBLOCK && errno != EINTR) || waited >= 5000 || host::EndRequested()) {
      close(fd);
      return -1;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return fd;
}

HWND FindInRecords(LPCSTR wantClass, LPCSTR wantTitle) {
  std::string dir = WindowRecordDirectory();
  if (dir.empty()) return nullptr;
  DIR* d = opendir(dir.c_str());
  if (!d) return nullptr;
  HWND found = nullptr;
  while (dirent* e = readdir(d)) {
    std::string name = e->d_name;
    if (name.size() < 8 || name.compare(name.size() - 7, 7, ".window") != 0) continue;
    std::string path = dir + "/" + name;
    Record r;
    if (!ReadRecord(path, &r)) continue;  // being written right now, or not ours
    if (!RecordAlive(r)) {
      unlink(path.c_str());  // left behind by a process that ended without cleaning up
      continue;
    }
    if (r.pid != getpid() && Matches(r.className, r.title, wantClass, wantTitle)) {
      // Another process's window has no handle here; its record's number stands for it.
      unsigned long serial = std::strtoul(name.c_str() + name.find('-') + 1, nullptr, 10);
      found = reinterpret_cast<HWND>(static_cast<uintptr_t>(kOwnHandleTag | (uint64_t{1} << 39) | serial));
      break;
    }
  }
  closedir(d);
  return found;
}

}  // namespace

std::string WindowRecordDirectory() {
  const std::string dir = RecordDirectoryPath();
  return UsableDirectory(dir, true) ? dir : std::string();
}

void PublishWindow(const WindowRecord& w) {
  if (w.backend && w.backend->findable && !w.backend->findable(w)) return;
  std::string dir = WindowRecordDirectory();
  if (dir.empty()) return;
  // Not while another process is between its check and its own windows.
  std::lock_guard guard(g_lockMutex);
  const int ownLock = g_lockFd < 0 ? TakeRecordLock(dir) : -1;
  std::string path = RecordPath(dir, w), temp = path + ".tmp";
  bool written;
  {
    std::ofstream out(temp, std::ios::trunc);
    // Titles and class names are one line each; a line break would split the record.
    auto oneLine = [](std::string s) {
      for (char& c : s)
        if (c == '\n' || c == '\r') c = ' ';
      return s;
    };
    out << getpid() << '\n' << oneLine(w.className) << '\n' << oneLine(w.title) << '\n' << StartTime(getpid()) << '\n';
    written = static_cast<bool>(out);
  }
  if (!written || rename(temp.c_str(), path.c_str()) != 0) unlink(temp.c_str());
  if (ownLock >= 0) close(ownLock);
}

void UnpublishWindow(const WindowRecord& w) {
  if (w.style & WS_CHILD) return;
  // A window others may not find was never published; looking for its record would make
  // the record folder (a hosted run leaves no folder behind).
  if (w.backend && w.backend->findable && !w.backend->findable(w)) return;
  std::string dir = WindowRecordDirectory();
  if (!dir.empty()) unlink(RecordPath(dir, w).c_str());
}

}  // namespace platform::win32

using namespace platform::win32;

void platform::host::LockWindowRecords() {
  std::lock_guard guard(g_lockMutex);
  const std::string dir = WindowRecordDirectory();
  if (g_lockFd < 0 && !dir.empty()) g_lockFd = TakeRecordLock(dir);
}

void platform::host::UnlockWindowRecords() {
  std::lock_guard guard(g_lockMutex);
  if (g_lockFd >= 0) close(g_lockFd);
  g_lockFd = -1;
}

HWND WINAPI FindWindowA(LPCSTR lpClassName, LPCSTR lpWindowName) {
  if (lpClassName && !*lpClassName) lpClassName = nullptr;
  for (const auto& w : AllWindows())
    if (!(w->style & WS_CHILD) && Matches(w->className, w->title, lpClassName, lpWindowName)) return w->handle;
  if (HWND h = FindInRecords(lpClassName, lpWindowName)) return h;
  if (unsigned long x = FindX11Window(lpClassName, lpWindowName)) return reinterpret_cast<HWND>(static_cast<uintptr_t>(x));
  SetLastError(ERROR_FILE_NOT_FOUND);
  return nullptr;
}
