/*
 * Takes SaverLog through SetEnabled, Open, Write and Close in a folder of each test's own and
 * compares the exact bytes on disk. Logging is off until SetEnabled(true), which the tests call
 * before Open; writes while the log is not open leave no trace.
 */
#include "app/saver_log.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace {

namespace fs = std::filesystem;

class SaverLogTest : public testing::Test {
 protected:
  void SetUp() override {
    dir = fs::path(testing::TempDir()) / "saver_log_test" /
          testing::UnitTest::GetInstance()->current_test_info()->name();
    // Leftovers of an earlier run would break the check for an empty folder.
    fs::remove_all(dir);
    fs::create_directories(dir);
  }
  std::string Read(const fs::path& file) const {
    // Binary mode keeps the carriage returns that the tests compare.
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  fs::path dir;
};

TEST_F(SaverLogTest, SwitchedOffWritesNothing) {
  SaverLog log;
  log.Open((dir / "Saver_Log.txt").string());
  log.Write("Create Saver Window complete");
  log.Close();
  EXPECT_FALSE(log.IsOpen());
  EXPECT_TRUE(fs::is_empty(dir));
}

TEST_F(SaverLogTest, SwitchedOnWritesEachLineWithCarriageReturnAndLineFeed) {
  const fs::path file = dir / "Saver_Log.txt";
  {
    // The temporary stream closes at the end of this statement, so the old text is on disk before
    // Open.
    std::ofstream(file) << "an earlier run that must disappear\n";
  }
  SaverLog log;
  log.SetEnabled(true);
  log.Open(file.string());
  ASSERT_TRUE(log.IsOpen());
  log.Write("Create Saver Window complete");
  // Each line is on disk as soon as it is written.
  EXPECT_EQ(Read(file), "Log started\r\n\r\nCreate Saver Window complete\r\n");
  log.Write("");
  log.Write("All Data Was Loaded.");
  log.Close();
  EXPECT_FALSE(log.IsOpen());
  log.Write("after closing");
  EXPECT_EQ(Read(file),
            "Log started\r\n\r\nCreate Saver Window complete\r\n\r\nAll Data Was Loaded.\r\n\r\nLog finished\r\n");
}

TEST_F(SaverLogTest, UnopenableFileLeavesLoggingOff) {
  SaverLog log;
  log.SetEnabled(true);
  log.Open((dir / "missing" / "Saver_Log.txt").string());  // shows the warning box (standard error headless)
  EXPECT_FALSE(log.IsOpen());
  log.Write("nothing");
  log.Close();
  // A failed Open must not create the missing folder either.
  EXPECT_FALSE(fs::exists(dir / "missing"));
}

}  // namespace
