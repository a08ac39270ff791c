#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include "platform/win32.h"

namespace {

namespace fs = std::filesystem;

class Files : public ::testing::Test {
 protected:
  void SetUp() override {
    // A writable array, because mkdtemp replaces the X's in place.
    char pattern[] = "/tmp/velmora-files-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    dir_ = pattern;
  }
  void TearDown() override { fs::remove_all(dir_); }
  std::string dir_;
};

TEST_F(Files, TheAudioLibraryRoadWriteReadDelete) {
  // The library file is named the Windows way, folder and name joined with a backslash.
  const std::string windowsName = dir_ + "\\bass.dll";
  HANDLE f = CreateFileA(windowsName.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_TEMPORARY,
                         nullptr);
  ASSERT_NE(f, INVALID_HANDLE_VALUE);
  DWORD written = 0;
  ASSERT_TRUE(WriteFile(f, "library", 7, &written, nullptr));
  EXPECT_EQ(written, 7u);
  EXPECT_EQ(GetFileSize(f, nullptr), 7u);
  ASSERT_TRUE(CloseHandle(f));
  // The first close ended the handle's life, so a second one must report failure.
  EXPECT_FALSE(CloseHandle(f));
  EXPECT_TRUE(fs::exists(dir_ + "/bass.dll"));

  f = CreateFileA(windowsName.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
  ASSERT_NE(f, INVALID_HANDLE_VALUE);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ALREADY_EXISTS));  // overwritten, and said so
  CloseHandle(f);
  // CREATE_NEW refuses a file that is already there, which the previous open left behind.
  EXPECT_EQ(CreateFileA(windowsName.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, 0, nullptr), INVALID_HANDLE_VALUE);
  EXPECT_EQ(CreateFileA((dir_ + "/none/x").c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr),
            INVALID_HANDLE_VALUE);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
  EXPECT_TRUE(DeleteFileA(windowsName.c_str()));
  EXPECT_FALSE(DeleteFileA(windowsName.c_str()));
}

// No sharing (share mode 0) holds the file for one handle, across processes too, until it
// is closed; FILE_FLAG_DELETE_ON_CLOSE removes it then.
TEST_F(Files, AnUnsharedOpenHoldsTheFileUntilClosed) {
  const std::string name = dir_ + "/held.lock";
  // OPEN_ALWAYS creates the file when it is missing and opens it otherwise, so one lambda serves
  // for both the first open and the later attempts.
  auto open = [&](DWORD flags) {
    return CreateFileA(name.c_str(), GENERIC_WRITE, 0, nullptr, OPEN_ALWAYS, flags, nullptr);
  };
  HANDLE first = open(FILE_FLAG_DELETE_ON_CLOSE);
  ASSERT_NE(first, INVALID_HANDLE_VALUE);
  EXPECT_EQ(open(0), INVALID_HANDLE_VALUE);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SHARING_VIOLATION));
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  // The child reports only through its exit status, and _exit keeps it from running the test
  // program's exit handlers or the remaining tests.
  if (child == 0) _exit(open(0) == INVALID_HANDLE_VALUE && GetLastError() == ERROR_SHARING_VIOLATION ? 0 : 1);
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);

  ASSERT_TRUE(CloseHandle(first));
  EXPECT_FALSE(fs::exists(name));
  // Deletion on close belonged to the first handle. This open has no such flag, so it creates the
  // file anew and the file stays after closing.
  HANDLE again = open(0);
  EXPECT_NE(again, INVALID_HANDLE_VALUE);
  CloseHandle(again);
  EXPECT_TRUE(fs::exists(name));
}

TEST_F(Files, TemporaryNamesAreNewFilesWithTheirPrefix) {
  char first[MAX_PATH], second[MAX_PATH];
  // A unique number of 0 makes the call pick a name and create the file. Only three characters of
  // the prefix count, so "bass" gives names starting with "bas".
  ASSERT_NE(GetTempFileNameA(dir_.c_str(), "bass", 0, first), 0u);
  ASSERT_NE(GetTempFileNameA(dir_.c_str(), "bass", 0, second), 0u);
  EXPECT_STRNE(first, second);
  for (const char* name : {first, second}) {
    EXPECT_TRUE(fs::exists(name)) << name;
    EXPECT_EQ(fs::file_size(name), 0u);
    EXPECT_EQ(fs::path(name).filename().string().rfind("bas", 0), 0u) << name;
    EXPECT_EQ(fs::path(name).extension(), ".TMP");
  }
  char temp[MAX_PATH];
  // The returned length leaves out the terminator, so n - 1 is the last character, the separator
  // that lets a file name be appended directly.
  DWORD n = GetTempPathA(sizeof temp, temp);
  ASSERT_GT(n, 0u);
  EXPECT_EQ(temp[n - 1], '/');
}

TEST_F(Files, ShellOpenRunsXdgOpenWithTheAddressAsOneArgument) {
  const std::string fake = dir_ + "/xdg-open";
  // The script writes its argument count and then each argument, with '|' after every item. An
  // address split at its space would start with "2|" instead of "1|".
  std::ofstream(fake) << "#!/bin/sh\nprintf '%s|' \"$#\" \"$@\" > " << dir_ << "/args\n";
  fs::permissions(fake, fs::perms::owner_all);
  const std::string oldPath = std::getenv("PATH") ? std::getenv("PATH") : "";
  setenv("PATH", (dir_ + ":" + oldPath).c_str(), 1);
  const char* url = "https://example.org/a b;$(touch x)";
  // ShellExecuteA signals success with a value above 32; 32 and below are errors.
  EXPECT_GT(reinterpret_cast<intptr_t>(ShellExecuteA(nullptr, "open", url, nullptr, nullptr, SW_SHOWNORMAL)), 32);
  std::string args;
  // Waits up to 500 x 10 ms. The shell creates the file before printf fills it, so the loop waits
  // for content and not for existence.
  for (int i = 0; i < 500 && args.empty(); ++i) {  // the program runs on its own
    std::ifstream in(dir_ + "/args");
    std::getline(in, args);
    if (args.empty()) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  EXPECT_EQ(args, std::string("1|") + url + "|");
  // Passed on, this would reach the program as an option and not as an address, so it must be
  // refused.
  EXPECT_LE(reinterpret_cast<intptr_t>(ShellExecuteA(nullptr, "open", "--help", nullptr, nullptr, SW_SHOWNORMAL)), 32);
  EXPECT_LE(reinterpret_cast<intptr_t>(ShellExecuteA(nullptr, "print", url, nullptr, nullptr, SW_SHOWNORMAL)), 32);
  // PATH belongs to the whole process. The checks above do not end the test when they fail, so it
  // is restored even then.
  setenv("PATH", oldPath.c_str(), 1);
}

}  // namespace
