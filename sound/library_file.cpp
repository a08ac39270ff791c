#include "sound/library_file.h"

#include <cstdio>
#include <cstdlib>
#include <random>
#include <system_error>

#include "platform/host.h"
#include "platform/win32.h"

namespace fs = std::filesystem;

namespace {

constexpr char kNamedFile[] = "bass.dll";
constexpr int kNameAttempts = 100;

std::string RandomHex() {
  static std::random_device device;
  char text[9];
  std::snprintf(text, sizeof text, "%08X", static_cast<unsigned>(device()));
  return text;
}

// Creates `file` exclusively (an existing file or link of that name makes it
// fail with ERROR_FILE_EXISTS), makes it the user's only and writes the bytes.
bool CreateExclusive(const fs::path& file, const void* bytes, unsigned long size, std::string* error) {
  HANDLE handle =
      CreateFileA(file.string().c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_TEMPORARY, nullptr);
  if (handle == INVALID_HANDLE_VALUE) {
    if (GetLastError() != ERROR_FILE_EXISTS) *error = "cannot create " + file.string();
    return false;
  }
  std::error_code ignored;
  fs::permissions(file, fs::perms::owner_read | fs::perms::owner_write, fs::perm_options::replace, ignored);
  DWORD written = 0;
  const bool wrote = WriteFile(handle, bytes, static_cast<DWORD>(size), &written, nullptr) && written == size;
  const bool closed = CloseHandle(handle);
  if (!wrote || !closed) {
    DeleteFileA(file.string().c_str());
    *error = "cannot write " + file.string();
    return false;
  }
  return true;
}

// Tries new names made by `nameFor` until one can be created; `file` is set
// only to a file this call made.
template <typename NameFor>
bool CreateUnique(NameFor nameFor, const void* bytes, unsigned long size, fs::path* file, std::string* error) {
  fs::path candidate;
  for (int attempt = 0; attempt < kNameAttempts; ++attempt) {
    candidate = nameFor(RandomHex());
    if (CreateExclusive(candidate, bytes, size, error)) {
      *file = candidate;
      return true;
    }
    if (!error->empty()) return false;
  }
  *error = "no free file name in " + candidate.parent_path().string();
  return false;
}

// Setting a file's own permissions again changes nothing and is allowed only
// to its owner, so it tells a file of another user.
bool OwnedByUser(const fs::path& file, fs::perms permissions) {
  std::error_code failed;
  fs::permissions(file, permissions, fs::perm_options::replace, failed);
  return !failed;
}

}  // namespace

bool LibraryFile::Write(const void* bytes, unsigned long size, const std::string& folder, std::string* error) {
  Remove();
  error->clear();
  const bool written = folder.empty() ? WritePrivate(bytes, size, error) : WriteNamed(bytes, size, folder, error);
  if (!written) Remove();
  return written;
}

bool LibraryFile::WritePrivate(const void* bytes, unsigned long size, std::string* error) {
  auto nameIn = [](const fs::path& folder) {
    return [folder](const std::string& hex) { return folder / ("bass" + hex + ".TMP"); };
  };
  if (const char* runtime = std::getenv("XDG_RUNTIME_DIR"); runtime != nullptr && fs::path(runtime).is_absolute() &&
                                                            platform::host::PrivateFolder(runtime)) {
    if (CreateUnique(nameIn(runtime), bytes, size, &path, error)) return true;
    // A runtime folder that takes no file (full, read-only): the temporary folder's way.
    error->clear();
  }
  char temp[MAX_PATH];
  const DWORD length = GetTempPathA(MAX_PATH, temp);
  if (length == 0 || length >= MAX_PATH) {
    *error = "no temporary folder";
    return false;
  }
  // A folder that did not exist before (create_directory refuses any existing entry,
  // links included), then closed to everyone else.
  fs::path folder;
  for (int attempt = 0; attempt < kNameAttempts && folder.empty(); ++attempt) {
    const fs::path candidate = fs::path(temp) / ("velmora-audio-" + RandomHex());
    std::error_code failed;
    if (fs::create_directory(candidate, failed)) folder = candidate;
    else if (failed && failed != std::errc::file_exists) break;
  }
  if (folder.empty()) {
    *error = std::string("cannot make a private folder in ") + temp;
    return false;
  }
  privateFolder = folder;
  std::error_code failed;
  fs::permissions(folder, fs::perms::owner_all, fs::perm_options::replace, failed);
  if (failed) {
    *error = "cannot make " + folder.string() + " private";
    return false;
  }
  return CreateUnique(nameIn(folder), bytes, size, &path, error);
}

bool LibraryFile::WriteNamed(const void* bytes, unsigned long size, const fs::path& folder, std::string* error) {
  // In a folder everyone may write to, without the sticky bit that keeps them from
  // renaming or removing others' files, anyone could swap the library between its
  // writing and its loading.
  std::error_code unknown;
  const fs::perms folderPerms = fs::status(folder, unknown).permissions();
  if (!unknown && (folderPerms & fs::perms::others_write) != fs::perms::none &&
      (folderPerms & fs::perms::sticky_bit) == fs::perms::none) {
    *error = folder.string() + " can be written by everyone and has no sticky bit, so anyone could replace the "
             "library there; name a folder of your own in Path";
    return false;
  }
  const fs::path target = folder / kNamedFile;
  fs::path fresh;
  if (!CreateUnique([&](const std::string& hex) { return folder / (std::string(kNamedFile) + "." + hex + ".TMP"); },
                    bytes, size, &fresh, error))
    return false;

  // What is there already must be a plain file of the user's.
  std::error_code failed;
  const fs::file_status existing = fs::symlink_status(target, failed);
  if (fs::is_symlink(existing)) {
    *error = target.string() + " is a link; it is left as it is";
  } else if (fs::exists(existing) && !fs::is_regular_file(existing)) {
    *error = target.string() + " is not a plain file; it is left as it is";
  } else if (fs::exists(existing) && !OwnedByUser(target, existing.permissions())) {
    *error = target.string() + " belongs to another user; it is left as it is";
  } else {
    fs::rename(fresh, target, failed);
    if (failed) *error = "cannot replace " + target.string();
  }
  if (!error->empty()) {
    DeleteFileA(fresh.string().c_str());
    return false;
  }
  path = target;
  return true;
}

bool LibraryFile::Remove() {
  if (!path.empty()) {
    std::error_code failed;
    if (!DeleteFileA(path.string().c_str()) && fs::exists(fs::symlink_status(path, failed))) return false;
    path.clear();
  }
  if (!privateFolder.empty()) {
    std::error_code failed;
    fs::remove(privateFolder, failed);
    privateFolder.clear();
  }
  return true;
}
