// Files on the POSIX file API. Handles are file descriptors this layer opened.
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <mutex>
#include <set>
#include <string>

#include "platform/host.h"
#include "platform/win32/errors.h"
#include "platform/win32/files.h"

namespace {

// Carries out Win32 file calls on POSIX descriptors. CreateFileA opens a descriptor, records it in
// g_open and returns it as a handle; the read, write, size and close calls turn the handle back
// through ToFd, which accepts only recorded descriptors. g_mutex guards g_open and g_deleteOnClose
// and is not recursive, so ToFd must not be called while it is held. The temporary-file calls work
// on paths alone.
constexpr LONG ERROR_PATH_NOT_FOUND = 3;

std::mutex g_mutex;
std::set<int> g_open;
std::map<int, std::string> g_deleteOnClose;  // handles opened with FILE_FLAG_DELETE_ON_CLOSE

// Only the separators change: a drive prefix stays as part of the name. Null becomes the empty
// path.
std::string UnixPath(LPCSTR path) {
  std::string p = path ? path : "";
  for (char& c : p)
    if (c == '\\') c = '/';
  return p;
}

// Several errno values share one code, and those not listed become ERROR_INVALID_PARAMETER.
DWORD ErrorFromErrno(int e) {
  switch (e) {
    case ENOENT: return ERROR_FILE_NOT_FOUND;
    case ENOTDIR: return ERROR_PATH_NOT_FOUND;
    case EEXIST: return ERROR_FILE_EXISTS;
    case EACCES:
    case EPERM:
    case EROFS:
    case EISDIR: return ERROR_ACCESS_DENIED;
    case ENOSPC: return ERROR_DISK_FULL;
    default: return ERROR_INVALID_PARAMETER;
  }
}

// Adding 1 keeps descriptor 0 from becoming a null handle. Null and INVALID_HANDLE_VALUE turn into
// negative numbers in ToFd and are refused there.
HANDLE ToHandle(int fd) { return reinterpret_cast<HANDLE>(static_cast<intptr_t>(fd) + 1); }

int ToFd(HANDLE h) {
  intptr_t v = reinterpret_cast<intptr_t>(h) - 1;
  std::lock_guard lock(g_mutex);
  return v >= 0 && g_open.count(static_cast<int>(v)) ? static_cast<int>(v) : -1;
}

// Takes the file for this handle alone (share mode 0) with an exclusive flock. False with
// ERROR_SHARING_VIOLATION when another handle has it. A file removed or replaced between
// the open and the lock is not the one named any more: `stale` asks for a new open.
bool TakeAlone(int fd, const std::string& path, bool* stale) {
  *stale = false;
  // LOCK_NB makes a held lock fail at once instead of waiting. The lock belongs to this open file
  // and goes when its descriptor is closed.
  if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
    if (errno != EWOULDBLOCK) return true;  // a file system without locks: shared as it is
    SetLastError(ERROR_SHARING_VIOLATION);
    return false;
  }
  struct stat opened, named;
  *stale = fstat(fd, &opened) == 0 && (stat(path.c_str(), &named) != 0 || named.st_ino != opened.st_ino ||
                                       named.st_dev != opened.st_dev);
  return true;
}

}  // namespace

HANDLE WINAPI CreateFileA(LPCSTR lpFileName, DWORD dwDesiredAccess, DWORD dwShareMode, LPSECURITY_ATTRIBUTES,
                          DWORD dwCreationDisposition, DWORD dwFlagsAndAttributes, HANDLE) {
  if (!lpFileName || !*lpFileName) {
    SetLastError(ERROR_PATH_NOT_FOUND);
    return INVALID_HANDLE_VALUE;
  }
  const bool read = dwDesiredAccess & GENERIC_READ, write = dwDesiredAccess & GENERIC_WRITE;
  // Access with neither read nor write still needs a descriptor, so it opens read-only.
  int flags = O_CLOEXEC | (read && write ? O_RDWR : write ? O_WRONLY : O_RDONLY);
  switch (dwCreationDisposition) {
    // O_EXCL makes the open fail with EEXIST when the name exists, which is reported as
    // ERROR_FILE_EXISTS.
    case CREATE_NEW: flags |= O_CREAT | O_EXCL; break;
    case CREATE_ALWAYS: flags |= O_CREAT | O_TRUNC; break;
    case OPEN_EXISTING: break;
    case OPEN_ALWAYS: flags |= O_CREAT; break;
    case TRUNCATE_EXISTING: flags |= O_TRUNC; break;
    default:
      SetLastError(ERROR_INVALID_PARAMETER);
      return INVALID_HANDLE_VALUE;
  }
  const std::string path = UnixPath(lpFileName);
  struct stat st;
  // Looked up before the open, because afterwards a file just created could not be told from an
  // old one.
  const bool existed = stat(path.c_str(), &st) == 0;
  int fd = -1;
  // Repeats only when TakeAlone finds the name no longer refers to the opened file. Attempts 0 to
  // 10 make eleven opens before it gives up with a sharing violation.
  for (int attempt = 0; fd < 0; ++attempt) {
    fd = open(path.c_str(), flags, 0666);
    if (fd < 0) {
      SetLastError(ErrorFromErrno(errno));
      return INVALID_HANDLE_VALUE;
    }
    bool stale = false;
    if (dwShareMode == 0 && !TakeAlone(fd, path, &stale)) {
      close(fd);
      return INVALID_HANDLE_VALUE;
    }
    if (stale) {
      close(fd);
      fd = -1;
      if (attempt == 10) {
        SetLastError(ERROR_SHARING_VIOLATION);
        return INVALID_HANDLE_VALUE;
      }
    }
  }
  {
    std::lock_guard lock(g_mutex);
    g_open.insert(fd);
    if (dwFlagsAndAttributes & FILE_FLAG_DELETE_ON_CLOSE) g_deleteOnClose[fd] = path;
  }
  // Opening a file that was there already succeeds and says so, as on Windows.
  const bool reports = dwCreationDisposition == CREATE_ALWAYS || dwCreationDisposition == OPEN_ALWAYS;
  // The last error is set on success too, so a caller can tell an opened file from a created one.
  SetLastError(reports && existed ? ERROR_ALREADY_EXISTS : ERROR_SUCCESS);
  return ToHandle(fd);
}

BOOL WINAPI WriteFile(HANDLE hFile, LPCVOID lpBuffer, DWORD nNumberOfBytesToWrite, LPDWORD lpNumberOfBytesWritten,
                      LPOVERLAPPED) {
  if (lpNumberOfBytesWritten) *lpNumberOfBytesWritten = 0;
  int fd = ToFd(hFile);
  if (fd < 0 || (!lpBuffer && nNumberOfBytesToWrite)) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  DWORD done = 0;
  // write may take fewer bytes than asked, so the rest is sent until all is out. On failure the
  // count still reports what was written before it.
  while (done < nNumberOfBytesToWrite) {
    ssize_t n = write(fd, static_cast<const char*>(lpBuffer) + done, nNumberOfBytesToWrite - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      SetLastError(ErrorFromErrno(errno));
      if (lpNumberOfBytesWritten) *lpNumberOfBytesWritten = done;
      return FALSE;
    }
    done += static_cast<DWORD>(n);
  }
  if (lpNumberOfBytesWritten) *lpNumberOfBytesWritten = done;
  return TRUE;
}

BOOL WINAPI ReadFile(HANDLE hFile, LPVOID lpBuffer, DWORD nNumberOfBytesToRead, LPDWORD lpNumberOfBytesRead,
                     LPOVERLAPPED) {
  if (lpNumberOfBytesRead) *lpNumberOfBytesRead = 0;
  int fd = ToFd(hFile);
  if (fd < 0 || (!lpBuffer && nNumberOfBytesToRead)) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  ssize_t n;
  do {
    // One successful read is enough, so the count may be below the request. At the end of the file
    // the call succeeds with a count of 0.
    n = read(fd, lpBuffer, nNumberOfBytesToRead);
  } while (n < 0 && errno == EINTR);
  if (n < 0) {
    SetLastError(ErrorFromErrno(errno));
    return FALSE;
  }
  if (lpNumberOfBytesRead) *lpNumberOfBytesRead = static_cast<DWORD>(n);
  return TRUE;
}

DWORD WINAPI GetFileSize(HANDLE hFile, LPDWORD lpFileSizeHigh) {
  int fd = ToFd(hFile);
  struct stat st;
  if (fd < 0 || fstat(fd, &st) != 0) {
    SetLastError(ERROR_INVALID_HANDLE);
    return INVALID_FILE_SIZE;
  }
  // The size is returned in two halves: 5368709120 bytes give 1 in the high part and 1073741824 as
  // the result.
  const uint64_t size = static_cast<uint64_t>(st.st_size);
  if (lpFileSizeHigh) *lpFileSizeHigh = static_cast<DWORD>(size >> 32);
  return static_cast<DWORD>(size);
}

BOOL WINAPI CloseHandle(HANDLE hObject) {
  int fd = ToFd(hObject);
  if (fd < 0) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  std::string remove;
  {
    std::lock_guard lock(g_mutex);
    // Forgotten before close, because the system may give the same number to another thread's open
    // right after it; erasing later could drop that new handle.
    g_open.erase(fd);
    if (auto it = g_deleteOnClose.find(fd); it != g_deleteOnClose.end()) {
      remove = it->second;
      g_deleteOnClose.erase(it);
    }
  }
  // Removed while the handle (and any lock on it) is still held, and only if the name
  // still is this file.
  struct stat opened, named;
  if (!remove.empty() && fstat(fd, &opened) == 0 && stat(remove.c_str(), &named) == 0 &&
      named.st_ino == opened.st_ino && named.st_dev == opened.st_dev)
    unlink(remove.c_str());
  return close(fd) == 0;
}

BOOL WINAPI DeleteFileA(LPCSTR lpFileName) {
  if (unlink(UnixPath(lpFileName).c_str()) != 0) {
    SetLastError(ErrorFromErrno(errno));
    return FALSE;
  }
  return TRUE;
}

DWORD WINAPI GetTempPathA(DWORD nBufferLength, LPSTR lpBuffer) {
  std::string dir = "/tmp";
  // A relative TMPDIR is ignored, so the result is an absolute path.
  if (const char* t = std::getenv("TMPDIR"); t && t[0] == '/') dir = t;
  if (dir.back() != '/') dir += '/';
  const DWORD needed = static_cast<DWORD>(dir.size());
  // A short buffer is left untouched and the size needed, with the terminating null, is returned;
  // success returns the length without it. For /tmp/ a buffer of 5 gives 6, and a buffer of 6
  // gives 5.
  if (!lpBuffer || nBufferLength <= needed) return needed + 1;
  std::memcpy(lpBuffer, dir.c_str(), dir.size() + 1);
  return needed;
}

UINT WINAPI GetTempFileNameA(LPCSTR lpPathName, LPCSTR lpPrefixString, UINT uUnique, LPSTR lpTempFileName) {
  if (!lpPathName || !lpTempFileName) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  std::string dir = UnixPath(lpPathName);
  if (!dir.empty() && dir.back() != '/') dir += '/';
  const std::string prefix = std::string(lpPrefixString ? lpPrefixString : "").substr(0, 3);
  // Builds the folder, up to three prefix characters, and the low 16 bits in hex: prefix velmora
  // and number 0x1A2B give vel1A2B.TMP.
  auto nameFor = [&](UINT n) {
    char hex[16];
    std::snprintf(hex, sizeof hex, "%X", n & 0xFFFF);
    return dir + prefix + hex + ".TMP";
  };
  std::string name;
  UINT number = uUnique;
  // A number from the caller only forms the name; no file is created or checked for.
  if (uUnique) {
    name = nameFor(uUnique);
  } else {
    // Try numbers from a per-process start until one names no file, and create it.
    UINT start = static_cast<UINT>(getpid()) * 7919u;
    for (UINT i = 0; i < 0x10000; ++i) {
      // Zero is replaced by 1, since a result of 0 means failure.
      number = ((start + i) & 0xFFFF) ? ((start + i) & 0xFFFF) : 1;
      name = nameFor(number);
      // O_EXCL makes the test and the creation one step, so two processes cannot both get the same
      // name. The empty file stays behind to reserve it.
      int fd = open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
      if (fd >= 0) {
        close(fd);
        break;
      }
      // Only a name in use is worth another number; other errors, such as a missing folder, end
      // the search.
      if (errno != EEXIST) {
        SetLastError(ErrorFromErrno(errno));
        return 0;
      }
      name.clear();
    }
    if (name.empty()) {
      SetLastError(ERROR_FILE_EXISTS);
      return 0;
    }
  }
  // The caller's buffer is taken to hold MAX_PATH characters with the terminating null. A file
  // created above is removed again, but one named by the caller's number is left alone.
  if (name.size() >= MAX_PATH) {
    if (!uUnique) unlink(name.c_str());
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return 0;
  }
  std::memcpy(lpTempFileName, name.c_str(), name.size() + 1);
  return number;
}

// True for a directory owned by the effective user that neither group nor others may write to:
// mode 0755 passes, 0775 does not. Reading by others is not ruled out. lstat does not follow a
// link in the last part of the path, so a link to a folder fails.
bool platform::host::PrivateFolder(const std::string& path) {
  struct stat st;
  return lstat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == geteuid() && (st.st_mode & 022) == 0;
}
