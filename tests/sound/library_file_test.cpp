// The audio library's file: where it is written, who may touch it, and that
// nothing of it stays behind.
#include "sound/library_file.h"

#include <sys/wait.h>
#include <unistd.h>

#include <string>

#include "tests/sound/sound_fixture.h"

namespace {

using namespace sound_test;

const std::string kBytes = "not really a library, but bytes to find again";

void WriteText(const fs::path& path, const std::string& text) { std::ofstream(path, std::ios::binary) << text; }

class LibraryFileTest : public SoundFolders {
 protected:
  bool Write(LibraryFile& file, const std::string& folder = "") {
    return file.Write(kBytes.data(), static_cast<unsigned long>(kBytes.size()), folder, &error);
  }

  std::string error;
};

TEST_F(LibraryFileTest, WithoutAFolderTheFileIsTheUsersAloneInTheRuntimeFolderAndGoesWithRemove) {
  LibraryFile file;
  ASSERT_TRUE(Write(file)) << error;
  EXPECT_EQ(file.Path().parent_path(), runtime);
  EXPECT_EQ(file.Path().filename().string().rfind("bass", 0), 0u) << file.Path();
  EXPECT_EQ(ReadText(file.Path()), kBytes);
  EXPECT_EQ(fs::status(file.Path()).permissions() & fs::perms::all, fs::perms::owner_read | fs::perms::owner_write);

  EXPECT_TRUE(file.Remove());
  EXPECT_EQ(EntriesIn(runtime), 0);
  EXPECT_EQ(EntriesIn(temp), 0);
}

TEST_F(LibraryFileTest, EachRunGetsANewName) {
  LibraryFile first, second;
  ASSERT_TRUE(Write(first)) << error;
  ASSERT_TRUE(Write(second)) << error;
  EXPECT_NE(first.Path(), second.Path());
}

// No runtime folder, or one that others may write into: a private folder under
// the temporary folder instead, removed with the file.
TEST_F(LibraryFileTest, WithoutAUsableRuntimeFolderAPrivateFolderIsMadeUnderTheTemporaryFolder) {
  for (const bool unset : {true, false}) {
    SCOPED_TRACE(unset ? "no XDG_RUNTIME_DIR" : "a runtime folder others can write to");
    if (unset) {
      unsetenv("XDG_RUNTIME_DIR");
    } else {
      fs::permissions(runtime, fs::perms::owner_all | fs::perms::group_all | fs::perms::others_all,
                      fs::perm_options::replace);
    }
    LibraryFile file;
    ASSERT_TRUE(Write(file)) << error;
    const fs::path folder = file.Path().parent_path();
    EXPECT_EQ(folder.parent_path(), temp);
    EXPECT_EQ(fs::status(folder).permissions() & fs::perms::all, fs::perms::owner_all);
    EXPECT_EQ(ReadText(file.Path()), kBytes);
    EXPECT_TRUE(file.Remove());
    EXPECT_EQ(EntriesIn(temp), 0);
    EXPECT_EQ(EntriesIn(runtime), 0);
  }
}

// Root with the runtime folder of another user (as after a plain su): private by its mode,
// but that user could swap the library between its writing and its loading as root. The
// private folder under the temporary folder takes it instead.
TEST_F(LibraryFileTest, ARuntimeFolderOfAnotherUserIsNotUsed) {
  if (geteuid() != 0) GTEST_SKIP() << "a runtime folder of another user is made by root";
  ASSERT_EQ(chown(runtime.c_str(), 65534, 65534), 0);
  LibraryFile file;
  ASSERT_TRUE(Write(file)) << error;
  EXPECT_EQ(file.Path().parent_path().parent_path(), temp) << file.Path();
  EXPECT_EQ(EntriesIn(runtime), 0);
  EXPECT_TRUE(file.Remove());
}

TEST_F(LibraryFileTest, TheDestructorRemovesWhatRemainsOnDisk) {
  fs::path path;
  {
    LibraryFile file;
    ASSERT_TRUE(Write(file)) << error;
    path = file.Path();
  }
  EXPECT_FALSE(fs::exists(fs::symlink_status(path)));
}

TEST_F(LibraryFileTest, ANamedFolderGetsBassDllAndAnOwnOldFileIsReplaced) {
  const fs::path folder = dir / "named";
  fs::create_directories(folder);
  for (const bool existed : {false, true}) {
    SCOPED_TRACE(existed ? "over an old file" : "new");
    if (existed) WriteText(folder / "bass.dll", "an old library of the user's");
    LibraryFile file;
    ASSERT_TRUE(Write(file, folder.string())) << error;
    EXPECT_EQ(file.Path(), folder / "bass.dll");
    EXPECT_EQ(ReadText(folder / "bass.dll"), kBytes);
    EXPECT_EQ(EntriesIn(folder), 1);  // no file of the writing left beside it
    EXPECT_TRUE(file.Remove());
    EXPECT_EQ(EntriesIn(folder), 0);
  }
}

// A link or something other than a plain file where bass.dll goes is left as
// it is, and so is the link's target.
TEST_F(LibraryFileTest, ALinkOrAFolderNamedBassDllIsRefusedAndLeftAlone) {
  const fs::path folder = dir / "named";
  const fs::path victim = dir / "victim.txt";
  fs::create_directories(folder);
  WriteText(victim, "someone's file");
  struct Case {
    const char* name;
    void (*make)(const fs::path& at, const fs::path& victim);
    const char* reason;
  };
  const Case cases[] = {
      {"link to a file", [](const fs::path& at, const fs::path& to) { fs::create_symlink(to, at); }, "is a link"},
      {"dangling link", [](const fs::path& at, const fs::path& to) { fs::create_symlink(to.string() + ".none", at); },
       "is a link"},
      {"folder", [](const fs::path& at, const fs::path&) { fs::create_directory(at); }, "not a plain file"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const fs::path target = folder / "bass.dll";
    c.make(target, victim);
    LibraryFile file;
    EXPECT_FALSE(Write(file, folder.string()));
    EXPECT_NE(error.find(c.reason), std::string::npos) << error;
    EXPECT_TRUE(file.Path().empty());
    EXPECT_EQ(EntriesIn(folder), 1);
    EXPECT_EQ(ReadText(victim), "someone's file");
    EXPECT_TRUE(fs::exists(fs::symlink_status(target)));
    fs::remove(target);
  }
}

// A named folder everyone may write to: refused without the sticky bit (anyone could
// swap the library before it is loaded), taken with it.
TEST_F(LibraryFileTest, AWorldWritableFolderWithoutTheStickyBitIsRefused) {
  const fs::path folder = dir / "open";
  fs::create_directories(folder);
  for (const bool sticky : {false, true}) {
    SCOPED_TRACE(sticky ? "sticky" : "not sticky");
    fs::permissions(folder, fs::perms::all | (sticky ? fs::perms::sticky_bit : fs::perms::none),
                    fs::perm_options::replace);
    LibraryFile file;
    EXPECT_EQ(Write(file, folder.string()), sticky) << error;
    if (!sticky) {
      EXPECT_NE(error.find("can be written by everyone and has no sticky bit"), std::string::npos) << error;
    }
    EXPECT_EQ(EntriesIn(folder), sticky ? 1 : 0);
  }
}

// A private runtime folder that takes no file (here: read-only to its owner, run as
// "nobody" when the test is root, whom permissions do not stop): the private folder
// under the temporary folder takes the library instead.
TEST_F(LibraryFileTest, ARuntimeFolderThatTakesNoFileFallsBackToTheTemporaryFolder) {
  fs::permissions(runtime, fs::perms::owner_read | fs::perms::owner_exec, fs::perm_options::replace);
  if (geteuid() == 0) {
    for (const fs::path& folder : {dir, runtime, temp}) ASSERT_EQ(chown(folder.c_str(), 65534, 65534), 0);
  }
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    if (geteuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0)) _exit(3);
    LibraryFile file;
    if (!Write(file)) _exit(4);
    const bool inTemp = file.Path().parent_path().parent_path() == temp;
    _exit(inTemp && file.Remove() ? 0 : 5);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
  EXPECT_EQ(EntriesIn(runtime), 0);
  EXPECT_EQ(EntriesIn(temp), 0);
}

TEST_F(LibraryFileTest, AFolderThatDoesNotExistSaysSo) {
  LibraryFile file;
  EXPECT_FALSE(Write(file, (dir / "nowhere").string()));
  EXPECT_NE(error.find("cannot create"), std::string::npos) << error;
}

// A file of another user where bass.dll goes is not replaced, even in a folder
// that lets the saver's user rename over it. Making such a file takes root;
// the saver's side runs in a child process as "nobody".
TEST_F(LibraryFileTest, AFileOfAnotherUserIsRefusedAndLeftAlone) {
  if (geteuid() != 0) GTEST_SKIP() << "making a file of another user needs root";
  const fs::path folder = dir / "shared";
  fs::create_directories(folder);
  // Group-writable for "nobody"'s group, so the child could rename over root's file.
  ASSERT_EQ(chown(folder.c_str(), 0, 65534), 0);
  fs::permissions(folder, fs::perms::owner_all | fs::perms::group_all, fs::perm_options::replace);
  fs::permissions(dir, fs::perms::all, fs::perm_options::replace);
  WriteText(folder / "bass.dll", "root's library");

  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    if (setgid(65534) != 0 || setuid(65534) != 0) _exit(3);
    LibraryFile file;
    std::string reason;
    const bool written = file.Write(kBytes.data(), static_cast<unsigned long>(kBytes.size()), folder.string(), &reason);
    _exit(!written && reason.find("another user") != std::string::npos ? 0 : 1);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
  EXPECT_EQ(ReadText(folder / "bass.dll"), "root's library");
  EXPECT_EQ(EntriesIn(folder), 1);
}

}  // namespace
