// The audio library's file: written from the saver's resource where code may
// be loaded from, and removed again as soon as the system lets it go.
//
// Without a folder named in the settings, the file gets a new name of its own,
// created exclusively (never through a link) and readable and writable by the
// user only, in a folder only the user can write: $XDG_RUNTIME_DIR when it is
// such a folder of the user's own (not, after a plain su, another user's one;
// temporary folders are often mounted without the right to run code), else (or
// when the runtime folder takes no file) a private folder made for it under the
// temporary folder. With a folder named, the file is "bass.dll" there: a new
// file is written beside it and renamed over it; a folder everyone may write to
// without the sticky bit is refused, an existing link or a file of another user
// is left alone, and the music stays off.
#pragma once

#include <filesystem>
#include <string>

class LibraryFile {
 public:
  LibraryFile() = default;
  ~LibraryFile() { Remove(); }
  LibraryFile(const LibraryFile&) = delete;
  LibraryFile& operator=(const LibraryFile&) = delete;

  // Writes `size` bytes into the folder named `folder` (empty: a private
  // place). False, with the reason in `error`, when no file was written.
  bool Write(const void* bytes, unsigned long size, const std::string& folder, std::string* error);
  const std::filesystem::path& Path() const { return path; }
  // Removes the file and the private folder made for it. False while the
  // system keeps the file (a library in use cannot be deleted on Windows).
  bool Remove();

 private:
  bool WritePrivate(const void* bytes, unsigned long size, std::string* error);
  bool WriteNamed(const void* bytes, unsigned long size, const std::filesystem::path& folder, std::string* error);

  std::filesystem::path path;
  std::filesystem::path privateFolder;  // made by Write, removed with the file
};
