// FindWindowA finds another process's window without any display, through the records of
// the per-user runtime directory.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "platform/win32.h"
#include "tests/platform/win32/child_process.h"

namespace {

class FindWindowHeadless : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/velmora-run-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    runtime_ = pattern;
    setenv("XDG_RUNTIME_DIR", runtime_.c_str(), 1);
  }
  void TearDown() override {
    unsetenv("XDG_RUNTIME_DIR");
    std::filesystem::remove_all(runtime_);
  }
  bool StartHelper(win32_test::ChildProcess& child, const char* className, const char* title) {
    return child.Start({WINDOW_HELPER, className, title},
                       {"SDL_VIDEODRIVER=offscreen", "DISPLAY=", "XDG_RUNTIME_DIR=" + runtime_}) &&
           child.ReadLine() == "ready";
  }
  std::string runtime_;
};

TEST_F(FindWindowHeadless, FindsAnotherProcessByClassOrTitleUntilItIsGone) {
  win32_test::ChildProcess child;
  ASSERT_TRUE(StartHelper(child, "XW D3D SS", "D3D SS"));
  EXPECT_NE(FindWindowA("XW D3D SS", nullptr), nullptr);
  EXPECT_NE(FindWindowA("xw d3d ss", nullptr), nullptr);
  EXPECT_NE(FindWindowA(nullptr, "D3D SS"), nullptr);
  EXPECT_NE(FindWindowA("XW D3D SS", "D3D SS"), nullptr);
  EXPECT_EQ(FindWindowA("XW D3D SS", "Other"), nullptr);
  EXPECT_EQ(FindWindowA(nullptr, "d3d ss"), nullptr);  // titles compare exactly
  EXPECT_EQ(child.Finish(), 0);
  EXPECT_EQ(FindWindowA("XW D3D SS", nullptr), nullptr);
}

TEST_F(FindWindowHeadless, AProcessThatDiedLeavesNoLiveWindow) {
  win32_test::ChildProcess child;
  ASSERT_TRUE(StartHelper(child, "XW D3D SS", "D3D SS"));
  child.Kill();
  EXPECT_EQ(FindWindowA("XW D3D SS", nullptr), nullptr);
  // No record is left; the folder keeps only the lock that orders window creation.
  for (const auto& entry : std::filesystem::directory_iterator(runtime_ + "/velmora3d"))
    EXPECT_EQ(entry.path().filename(), "instance.lock");
}

TEST_F(FindWindowHeadless, AnUnsafeRuntimeDirectoryIsNotUsed) {
  std::filesystem::create_directories(runtime_ + "/velmora3d");
  std::filesystem::permissions(runtime_ + "/velmora3d", std::filesystem::perms::all);  // writable by anyone
  win32_test::ChildProcess child;
  ASSERT_TRUE(StartHelper(child, "XW D3D SS", "D3D SS"));
  EXPECT_EQ(FindWindowA("XW D3D SS", nullptr), nullptr);
  child.Finish();
}

// Things of a record's name that are no record: a FIFO (whose open would wait for a writer
// for ever) and a folder are passed over, and the record beside them is still found.
TEST_F(FindWindowHeadless, AFifoOrFolderNamedLikeARecordIsPassedOver) {
  const std::string records = runtime_ + "/velmora3d";
  std::filesystem::create_directories(records);
  std::filesystem::permissions(records, std::filesystem::perms::owner_all, std::filesystem::perm_options::replace);
  ASSERT_EQ(mkfifo((records + "/1-1.window").c_str(), 0600), 0);
  std::filesystem::create_directory(records + "/2-2.window");
  EXPECT_EQ(FindWindowA("XW D3D SS", nullptr), nullptr);
  win32_test::ChildProcess child;
  ASSERT_TRUE(StartHelper(child, "XW D3D SS", "D3D SS"));
  EXPECT_NE(FindWindowA("XW D3D SS", nullptr), nullptr);
  EXPECT_EQ(child.Finish(), 0);
}

}  // namespace
