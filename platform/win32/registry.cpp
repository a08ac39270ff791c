// The registry of the current user in one .reg text file,
// $XDG_CONFIG_HOME/velmora3d/user.reg (default ~/.config/velmora3d/user.reg).
//
// Values set through an opened key wait in its handle and are written together when the key
// is flushed or closed (or the process ends), so a dialog's OK writes the file once. Every
// write is a read-modify-write of the whole file under an exclusive lock (flock on
// user.reg.lock beside it), written to a temporary file and renamed over the old one, so
// other processes see either the old file or the new one and two writers never lose each
// other's values. Reads take the lock shared. RegFlushKey makes the file durable (fsync).
// A file that cannot be parsed, cannot be read, is no regular file (a FIFO, a device, a
// folder) or is larger than 1 MB is reported on standard error and left exactly as it is:
// opening a key then fails with ERROR_BADDB, and nothing is written until it is repaired.
// The file is opened without blocking, so a FIFO in its place never holds the lock. A
// folder that cannot be locked is reported the same way. The file is only written when
// a value changes: a key created without values lives in this process until one is set.
// Writing keeps the file's comments and mode, and a user.reg that is a link is replaced
// at its target.
// HKEY_LOCAL_MACHINE holds nothing and cannot be written.
#include <fcntl.h>
#include <pwd.h>
#include <strings.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <map>
#include <mutex>
#include <set>

#include "platform/host.h"
#include "platform/win32/errors.h"
#include "platform/win32/registry.h"
#include "platform/win32/registry_file.h"

namespace platform::win32 {
namespace {

struct OpenKey {
  std::string path;  // full name below a root
  REGSAM access = 0;
  bool machine = false;
  std::vector<RegistryValue> pending;  // set through this handle, not written yet
};

// Larger than any settings file the saver writes by far; more is taken for damage.
constexpr off_t kMaxFileSize = 1 << 20;

std::mutex g_mutex;      // the table of open keys
std::mutex g_fileMutex;  // the cache, and the file between threads of this process
std::map<uintptr_t, OpenKey> g_open;
uintptr_t g_nextHandle = 0x1000;

// The parsed file as last read, and the identity of the file it came from.
struct Cache {
  std::string path;
  dev_t dev = 0;
  ino_t ino = 0;
  off_t size = -1;
  struct timespec mtime {};
  RegistryDocument doc;
};
Cache g_cache;
std::string g_reportedDamage;  // the file identity last reported as damaged
std::string g_reportedLock;    // the folder last reported as impossible to lock
// Keys made by RegCreateKeyExA that hold no value yet, by lower-case name.
std::set<std::string> g_emptyKeys;

std::string LowerCase(const std::string& s) {
  std::string r(s);
  for (char& c : r) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return r;
}

bool EmptyKeyExists(const std::string& path) {
  const std::string wanted = LowerCase(path);
  for (const std::string& k : g_emptyKeys)
    if (k == wanted || (k.size() > wanted.size() && k[wanted.size()] == '\\' && k.rfind(wanted, 0) == 0))
      return true;
  return false;
}

std::string ConfigDirectory() {
  if (const char* xdg = std::getenv("XDG_CONFIG_HOME"); xdg && xdg[0] == '/') return std::string(xdg) + "/velmora3d";
  const char* home = std::getenv("HOME");
  if (!home || !*home)
    if (passwd* pw = getpwuid(getuid())) home = pw->pw_dir;
  return std::string(home ? home : "/tmp") + "/.config/velmora3d";
}

bool MakeDirectories(const std::string& dir) {
  for (size_t pos = 1; pos <= dir.size(); ++pos) {
    if (pos != dir.size() && dir[pos] != '/') continue;
    std::string part = dir.substr(0, pos);
    if (mkdir(part.c_str(), 0700) != 0 && errno != EEXIST) return false;
  }
  return true;
}

class FileLock {
 public:
  FileLock(const std::string& dir, bool exclusive) {
    if (exclusive && !MakeDirectories(dir)) {
      Report(dir, errno);
      return;
    }
    std::string path = dir + "/user.reg.lock";
    fd_ = open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd_ < 0 && !exclusive && errno == ENOENT) {
      shared_without_file_ = true;  // nothing written yet: nothing to protect
      return;
    }
    if (fd_ < 0) {
      Report(dir, errno);
      return;
    }
    while (flock(fd_, exclusive ? LOCK_EX : LOCK_SH) != 0 && errno == EINTR) {
    }
  }
  ~FileLock() {
    if (fd_ >= 0) close(fd_);  // closing releases the lock
  }
  bool Held() const { return fd_ >= 0 || shared_without_file_; }

 private:
  static void Report(const std::string& dir, int error) {
    if (g_reportedLock == dir) return;
    g_reportedLock = dir;
    std::fprintf(stderr,
                 "velmora3d: the settings folder %s cannot be locked (%s). Settings are not read from it or saved "
                 "to it.\n",
                 dir.c_str(), std::strerror(error));
  }

  int fd_ = -1;
  bool shared_without_file_ = false;
};

// Says once per state of the file what keeps it from being used (`what` follows "the
// settings file PATH"); the file is then neither read nor written.
LONG ReportUnusable(const std::string& path, const std::string& identity, const std::string& what) {
  if (g_reportedDamage != identity) {
    g_reportedDamage = identity;
    std::fprintf(stderr,
                 "velmora3d: the settings file %s %s. It has been left unchanged; settings are not read from it or "
                 "saved to it until it is repaired or removed.\n",
                 path.c_str(), what.c_str());
  }
  g_cache = Cache{};
  return ERROR_BADDB;
}

std::string Identity(const std::string& path, const struct stat& st) {
  return path + ":" + std::to_string(st.st_dev) + ":" + std::to_string(st.st_ino) + ":" + std::to_string(st.st_size) +
         ":" + std::to_string(st.st_mtim.tv_sec) + "." + std::to_string(st.st_mtim.tv_nsec);
}

void Remember(const std::string& path, const struct stat& st, RegistryDocument doc) {
  g_cache.path = path;
  g_cache.dev = st.st_dev;
  g_cache.ino = st.st_ino;
  g_cache.size = st.st_size;
  g_cache.mtime = st.st_mtim;
  g_cache.doc = std::move(doc);
}

// Reads all of a regular file of at most kMaxFileSize bytes.
bool ReadText(int fd, std::string* text) {
  char buf[8192];
  for (;;) {
    const ssize_t n = read(fd, buf, sizeof buf);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return false;
    if (n == 0) return true;
    text->append(buf, static_cast<size_t>(n));
    if (text->size() > static_cast<size_t>(kMaxFileSize)) return true;
  }
}

// Loads the file into the cache (if it changed since). Call with the file lock held.
LONG Load(const std::string& dir) {
  std::string path = dir + "/user.reg";
  // Without blocking: a FIFO in the file's place would wait for a writer for ever.
  const int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) {
    if (errno == ENOENT) {
      g_cache = Cache{};
      g_cache.path = path;
      return ERROR_SUCCESS;
    }
    const int error = errno;
    struct stat st {};
    stat(path.c_str(), &st);
    return ReportUnusable(path, Identity(path, st) + ":" + std::to_string(error),
                          std::string("cannot be read (") + std::strerror(error) + ")");
  }
  struct stat st;
  if (fstat(fd, &st) != 0) {
    close(fd);
    return ERROR_CANTREAD;
  }
  if (g_cache.path == path && g_cache.dev == st.st_dev && g_cache.ino == st.st_ino && g_cache.size == st.st_size &&
      g_cache.mtime.tv_sec == st.st_mtim.tv_sec && g_cache.mtime.tv_nsec == st.st_mtim.tv_nsec) {
    close(fd);
    return ERROR_SUCCESS;
  }
  const std::string identity = Identity(path, st);
  if (!S_ISREG(st.st_mode)) {
    close(fd);
    return ReportUnusable(path, identity,
                          S_ISDIR(st.st_mode) ? "is a folder, not a file" : "is not a regular file (a FIFO or a device)");
  }
  if (st.st_size > kMaxFileSize) {
    close(fd);
    return ReportUnusable(path, identity, "is larger than 1 MB, far more than settings take");
  }
  // A run that is ending has no use for a large file read again.
  if (host::EndRequested()) {
    close(fd);
    return ERROR_CANCELLED;
  }
  std::string text;
  const bool read = ReadText(fd, &text);
  const int readError = errno;
  close(fd);
  if (!read) return ReportUnusable(path, identity, std::string("cannot be read (") + std::strerror(readError) + ")");
  if (text.size() > static_cast<size_t>(kMaxFileSize))
    return ReportUnusable(path, identity, "is larger than 1 MB, far more than settings take");
  RegistryDocument doc;
  RegistryParseError error;
  if (!ParseRegistry(text, &doc, &error)) {
    if (error.interrupted) return ERROR_CANCELLED;
    return ReportUnusable(path, identity,
                          "is damaged (line " + std::to_string(error.line) + ": " + error.reason + ")");
  }
  Remember(path, st, std::move(doc));
  return ERROR_SUCCESS;
}

LONG Read(const std::function<LONG(const RegistryDocument&)>& fn) {
  std::lock_guard guard(g_fileMutex);
  std::string dir = ConfigDirectory();
  FileLock lock(dir, false);
  if (!lock.Held()) return ERROR_ACCESS_DENIED;
  LONG r = Load(dir);
  return r != ERROR_SUCCESS ? r : fn(g_cache.doc);
}

bool WriteAll(int fd, const std::string& text) {
  size_t done = 0;
  while (done < text.size()) {
    ssize_t n = write(fd, text.data() + done, text.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    done += static_cast<size_t>(n);
  }
  return true;
}

// The file a write replaces: user.reg itself, or the file it links to.
std::string WriteTarget(const std::string& path) {
  struct stat st;
  if (lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return path;
  char* resolved = realpath(path.c_str(), nullptr);
  if (!resolved) return path;  // a dangling link: replaced by the file itself
  std::string target = resolved;
  std::free(resolved);
  return target;
}

LONG Modify(const std::function<LONG(RegistryDocument&)>& fn) {
  std::lock_guard guard(g_fileMutex);
  std::string dir = ConfigDirectory();
  FileLock lock(dir, true);
  if (!lock.Held()) return ERROR_ACCESS_DENIED;
  LONG r = Load(dir);
  if (r != ERROR_SUCCESS) return r;
  RegistryDocument doc = g_cache.doc;
  r = fn(doc);
  if (r != ERROR_SUCCESS) return r;
  const std::string target = WriteTarget(dir + "/user.reg"), temp = target + ".tmp";
  struct stat old;
  const mode_t mode = stat(target.c_str(), &old) == 0 ? (old.st_mode & 07777) : 0600;
  // Under the lock no other writer is at work: a temporary file left there is from a
  // writer that was killed, and goes. The new one is made afresh, never through a link.
  unlink(temp.c_str());
  int fd = open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (fd < 0) return ERROR_CANTWRITE;
  bool ok = fchmod(fd, mode) == 0 && WriteAll(fd, FormatRegistry(doc));
  ok = close(fd) == 0 && ok;
  if (!ok || rename(temp.c_str(), target.c_str()) != 0) {
    unlink(temp.c_str());
    return ERROR_CANTWRITE;
  }
  // What was written is what the next read would parse.
  struct stat st;
  if (stat((dir + "/user.reg").c_str(), &st) == 0)
    Remember(dir + "/user.reg", st, std::move(doc));
  else
    g_cache = Cache{};
  return ERROR_SUCCESS;
}

bool IsPredefined(HKEY key, bool* machine) {
  if (key == HKEY_CURRENT_USER) {
    *machine = false;
    return true;
  }
  if (key == HKEY_LOCAL_MACHINE || key == HKEY_CLASSES_ROOT || key == HKEY_USERS) {
    *machine = true;
    return true;
  }
  return false;
}

// The full name and rights of a handle; false for an unknown one.
bool Resolve(HKEY key, OpenKey* out) {
  bool machine = false;
  if (IsPredefined(key, &machine)) {
    *out = OpenKey{machine ? "HKEY_LOCAL_MACHINE" : "HKEY_CURRENT_USER", KEY_ALL_ACCESS, machine};
    return true;
  }
  std::lock_guard lock(g_mutex);
  auto it = g_open.find(reinterpret_cast<uintptr_t>(key));
  if (it == g_open.end()) return false;
  *out = it->second;
  return true;
}

// Joins a sub-key path onto a key's name, dropping empty parts; false for a name the
// registry would refuse (a leading backslash).
bool Join(const std::string& base, LPCSTR subKey, std::string* out) {
  *out = base;
  if (!subKey) return true;
  if (subKey[0] == '\\') return false;
  std::string part;
  for (const char* p = subKey;; ++p) {
    if (*p == '\\' || *p == '\0') {
      if (!part.empty()) *out += "\\" + part;
      part.clear();
      if (!*p) break;
    } else {
      part += *p;
    }
  }
  return true;
}

HKEY NewHandle(const OpenKey& key) {
  std::lock_guard lock(g_mutex);
  uintptr_t h = g_nextHandle;
  g_nextHandle += 4;
  g_open[h] = key;
  return reinterpret_cast<HKEY>(h);
}

template <typename Values>
auto FindIn(Values& values, LPCSTR name) -> decltype(&values[0]) {
  const char* wanted = name ? name : "";
  for (auto& v : values)
    if (strcasecmp(v.name.c_str(), wanted) == 0) return &v;
  return nullptr;
}

template <typename Key>
auto FindValue(Key* key, LPCSTR name) -> decltype(&key->values[0]) {
  return key ? FindIn(key->values, name) : nullptr;
}

// Sets a value in the document, adding its key and the value as needed.
void Apply(RegistryDocument& doc, const std::string& path, const RegistryValue& value) {
  RegistryKey& k = doc.AddKey(path);
  RegistryValue* v = FindIn(k.values, value.name.c_str());
  if (!v) {
    k.values.push_back(RegistryValue{value.name, 0, {}});
    v = &k.values.back();
  }
  v->type = value.type;
  v->data = value.data;
}

// Writes the values waiting in a handle, in one change of the file.
LONG WritePending(uintptr_t handle) {
  std::string path;
  std::vector<RegistryValue> pending;
  {
    std::lock_guard lock(g_mutex);
    auto it = g_open.find(handle);
    if (it == g_open.end()) return ERROR_INVALID_HANDLE;
    path = it->second.path;
    pending.swap(it->second.pending);
  }
  if (pending.empty()) return ERROR_SUCCESS;
  return Modify([&](RegistryDocument& doc) {
    for (const RegistryValue& v : pending) Apply(doc, path, v);
    return ERROR_SUCCESS;
  });
}

// A process that ends with keys still open (exit without RegCloseKey) keeps their values.
struct PendingAtExit {
  ~PendingAtExit() {
    std::vector<uintptr_t> handles;
    {
      std::lock_guard lock(g_mutex);
      for (const auto& [handle, key] : g_open)
        if (!key.pending.empty()) handles.push_back(handle);
    }
    for (uintptr_t handle : handles) WritePending(handle);
  }
} g_pendingAtExit;

}  // namespace
}  // namespace platform::win32

using namespace platform::win32;

LSTATUS WINAPI RegOpenKeyExA(HKEY hKey, LPCSTR lpSubKey, DWORD, REGSAM samDesired, PHKEY phkResult) {
  if (!phkResult) return ERROR_INVALID_PARAMETER;
  *phkResult = nullptr;
  OpenKey base;
  if (!Resolve(hKey, &base)) return ERROR_INVALID_HANDLE;
  OpenKey key{"", samDesired, base.machine};
  if (!Join(base.path, lpSubKey, &key.path)) return ERROR_BAD_PATHNAME;
  if (key.machine) {
    if (key.path != base.path || strcasecmp(key.path.c_str(), "HKEY_LOCAL_MACHINE") != 0) return ERROR_FILE_NOT_FOUND;
  } else if (key.path != "HKEY_CURRENT_USER") {
    LONG r = Read([&](const RegistryDocument& doc) {
      return doc.KeyExists(key.path) || EmptyKeyExists(key.path) ? ERROR_SUCCESS : ERROR_FILE_NOT_FOUND;
    });
    if (r != ERROR_SUCCESS) return r;
  }
  *phkResult = NewHandle(key);
  return ERROR_SUCCESS;
}

LSTATUS WINAPI RegCreateKeyExA(HKEY hKey, LPCSTR lpSubKey, DWORD, LPSTR, DWORD, REGSAM samDesired,
                               const LPSECURITY_ATTRIBUTES, PHKEY phkResult, LPDWORD lpdwDisposition) {
  if (!phkResult) return ERROR_INVALID_PARAMETER;
  *phkResult = nullptr;
  OpenKey base;
  if (!Resolve(hKey, &base)) return ERROR_INVALID_HANDLE;
  OpenKey key{"", samDesired, base.machine};
  if (!Join(base.path, lpSubKey, &key.path)) return ERROR_BAD_PATHNAME;
  if (key.machine) return ERROR_ACCESS_DENIED;
  DWORD disposition = REG_OPENED_EXISTING_KEY;
  if (key.path != "HKEY_CURRENT_USER") {
    LONG r = Read([&](const RegistryDocument& doc) {
      if (!doc.KeyExists(key.path) && !EmptyKeyExists(key.path)) disposition = REG_CREATED_NEW_KEY;
      return ERROR_SUCCESS;
    });
    if (r != ERROR_SUCCESS) return r;
    // An empty key changes nothing in the file: it is written with its first value.
    if (disposition == REG_CREATED_NEW_KEY) {
      std::lock_guard guard(g_fileMutex);
      g_emptyKeys.insert(LowerCase(key.path));
    }
  }
  if (lpdwDisposition) *lpdwDisposition = disposition;
  *phkResult = NewHandle(key);
  return ERROR_SUCCESS;
}

LSTATUS WINAPI RegQueryValueExA(HKEY hKey, LPCSTR lpValueName, LPDWORD lpReserved, LPDWORD lpType, LPBYTE lpData,
                                LPDWORD lpcbData) {
  if (lpReserved || (lpData && !lpcbData)) return ERROR_INVALID_PARAMETER;
  OpenKey key;
  if (!Resolve(hKey, &key)) return ERROR_INVALID_HANDLE;
  if (!(key.access & KEY_QUERY_VALUE)) return ERROR_ACCESS_DENIED;
  if (key.machine) return ERROR_FILE_NOT_FOUND;
  return Read([&](const RegistryDocument& doc) -> LONG {
    // A value this handle set and has not written yet is read as set.
    const RegistryValue* v = FindIn(key.pending, lpValueName);
    if (!v) v = FindValue(doc.FindKey(key.path), lpValueName);
    if (!v) return ERROR_FILE_NOT_FOUND;
    if (lpType) *lpType = v->type;
    const DWORD size = static_cast<DWORD>(v->data.size());
    if (!lpcbData) return ERROR_SUCCESS;
    if (lpData && *lpcbData < size) {
      *lpcbData = size;
      return ERROR_MORE_DATA;
    }
    if (lpData && size) std::memcpy(lpData, v->data.data(), size);
    *lpcbData = size;
    return ERROR_SUCCESS;
  });
}

LSTATUS WINAPI RegSetValueExA(HKEY hKey, LPCSTR lpValueName, DWORD Reserved, DWORD dwType, const BYTE* lpData,
                              DWORD cbData) {
  if (Reserved || (!lpData && cbData)) return ERROR_INVALID_PARAMETER;
  OpenKey key;
  if (!Resolve(hKey, &key)) return ERROR_INVALID_HANDLE;
  if (!(key.access & KEY_SET_VALUE)) return ERROR_ACCESS_DENIED;
  if (key.machine) return ERROR_ACCESS_DENIED;
  const RegistryValue value{lpValueName ? lpValueName : "", dwType, std::vector<BYTE>(lpData, lpData + cbData), ""};
  bool predefined = false;
  if (IsPredefined(hKey, &predefined))
    return Modify([&](RegistryDocument& doc) {
      Apply(doc, key.path, value);
      return ERROR_SUCCESS;
    });
  // A file that cannot be used says so now, not when the key is closed.
  if (const LONG r = Read([](const RegistryDocument&) { return ERROR_SUCCESS; }); r != ERROR_SUCCESS) return r;
  std::lock_guard lock(g_mutex);
  auto it = g_open.find(reinterpret_cast<uintptr_t>(hKey));
  if (it == g_open.end()) return ERROR_INVALID_HANDLE;
  if (RegistryValue* waiting = FindIn(it->second.pending, lpValueName))
    *waiting = value;
  else
    it->second.pending.push_back(value);
  return ERROR_SUCCESS;
}

LSTATUS WINAPI RegFlushKey(HKEY hKey) {
  OpenKey key;
  if (!Resolve(hKey, &key)) return ERROR_INVALID_HANDLE;
  if (key.machine) return ERROR_SUCCESS;
  bool predefined = false;
  if (!IsPredefined(hKey, &predefined))
    if (const LONG r = WritePending(reinterpret_cast<uintptr_t>(hKey)); r != ERROR_SUCCESS) return r;
  std::string dir = ConfigDirectory();
  FileLock lock(dir, false);
  int fd = open((dir + "/user.reg").c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return errno == ENOENT ? ERROR_SUCCESS : ERROR_ACCESS_DENIED;
  bool ok = fsync(fd) == 0;
  close(fd);
  // The rename that put the file in place is durable once the directory is synced too.
  int dirFd = open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dirFd >= 0) {
    fsync(dirFd);
    close(dirFd);
  }
  return ok ? ERROR_SUCCESS : ERROR_WRITE_FAULT;
}

LSTATUS WINAPI RegCloseKey(HKEY hKey) {
  bool machine;
  if (IsPredefined(hKey, &machine)) return ERROR_SUCCESS;
  const LONG written = WritePending(reinterpret_cast<uintptr_t>(hKey));
  std::lock_guard lock(g_mutex);
  if (!g_open.erase(reinterpret_cast<uintptr_t>(hKey))) return ERROR_INVALID_HANDLE;
  return written;
}

std::string platform::host::UserSettingsLocation() { return ConfigDirectory() + "/user.reg"; }
