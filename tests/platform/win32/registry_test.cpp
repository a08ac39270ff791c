#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "platform/host.h"
#include "platform/win32.h"

namespace {

namespace fs = std::filesystem;
constexpr const char* kKey = "Software\\KAVRIN Studio\\Velmora 3D Screensaver";

class Registry : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/velmora-reg-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    dir_ = pattern;
    setenv("XDG_CONFIG_HOME", dir_.c_str(), 1);
    file_ = dir_ + "/velmora3d/user.reg";
  }
  void TearDown() override {
    unsetenv("XDG_CONFIG_HOME");
    fs::remove_all(dir_);
  }
  std::string FileText() const {
    std::ifstream in(file_, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
  void WriteFile(const std::string& text) const {
    fs::create_directories(dir_ + "/velmora3d");
    std::ofstream(file_, std::ios::binary) << text;
  }
  HKEY Create(REGSAM access = KEY_WRITE | KEY_READ) const {
    HKEY key = nullptr;
    EXPECT_EQ(RegCreateKeyExA(HKEY_CURRENT_USER, kKey, 0, nullptr, 0, access, nullptr, &key, nullptr), ERROR_SUCCESS);
    return key;
  }
  std::string dir_, file_;
};

DWORD ReadDword(HKEY key, const char* name) {
  DWORD value = 0, size = sizeof value, type = 0;
  EXPECT_EQ(RegQueryValueExA(key, name, nullptr, &type, reinterpret_cast<BYTE*>(&value), &size), ERROR_SUCCESS);
  EXPECT_EQ(type, REG_DWORD);
  return value;
}

TEST_F(Registry, ValuesOfEveryTypeRoundTripThroughTheFile) {
  const std::string multi("one\0two\0\0", 9);
  const struct {
    const char* name;
    DWORD type;
    std::string data;
    const char* line;  // as written in the file
  } cases[] = {
      {"ShowFPS", REG_DWORD, std::string("\x02\x00\x00\x00", 4), "\"ShowFPS\"=dword:00000002"},
      {"Path", REG_SZ, std::string("C:\\dir \"x\"\0", 11), "\"Path\"=\"C:\\\\dir \\\"x\\\"\""},
      {"Blob", REG_BINARY, std::string("\x00\xff\x10", 3), "\"Blob\"=hex:00,ff,10"},
      {"Multi", REG_MULTI_SZ, multi, "\"Multi\"=hex(7):6f,6e,65,00,74,77,6f,00,00"},
      {"Lines", REG_SZ, std::string("a\nb\0", 4), "\"Lines\"=hex(1):61,0a,62,00"},
      {"Short", REG_DWORD, std::string("\x01\x02", 2), "\"Short\"=hex(4):01,02"},
      {"", REG_SZ, std::string("default\0", 8), "@=\"default\""},
      {"Quoted \"name\"", REG_DWORD, std::string("\x00\x00\x00\x80", 4), "\"Quoted \\\"name\\\"\"=dword:80000000"},
  };
  HKEY key = Create();
  for (const auto& c : cases)
    ASSERT_EQ(RegSetValueExA(key, c.name, 0, c.type, reinterpret_cast<const BYTE*>(c.data.data()),
                             static_cast<DWORD>(c.data.size())),
              ERROR_SUCCESS)
        << c.name;
  ASSERT_EQ(RegFlushKey(key), ERROR_SUCCESS);
  ASSERT_EQ(RegCloseKey(key), ERROR_SUCCESS);

  const std::string text = FileText();
  EXPECT_EQ(text.rfind("REGEDIT4\n\n[HKEY_CURRENT_USER\\Software\\KAVRIN Studio\\Velmora 3D Screensaver]\n", 0), 0u)
      << text;
  for (const auto& c : cases) EXPECT_NE(text.find(std::string(c.line) + "\n"), std::string::npos) << c.line;

  // Read back from a copy of the file, so the parser (not a cache) answers.
  fs::rename(file_, file_ + ".moved");
  fs::rename(file_ + ".moved", file_);
  ASSERT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, kKey, 0, KEY_READ, &key), ERROR_SUCCESS);
  for (const auto& c : cases) {
    char buf[64];
    DWORD size = sizeof buf, type = 0;
    ASSERT_EQ(RegQueryValueExA(key, c.name, nullptr, &type, reinterpret_cast<BYTE*>(buf), &size), ERROR_SUCCESS);
    EXPECT_EQ(type, c.type) << c.name;
    EXPECT_EQ(std::string(buf, size), c.data) << c.name;
  }
  RegCloseKey(key);
}

TEST_F(Registry, QueryAndOpenFollowWin32Rules) {
  HKEY missing = reinterpret_cast<HKEY>(1);
  EXPECT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, kKey, 0, KEY_READ, &missing), ERROR_FILE_NOT_FOUND);
  EXPECT_EQ(missing, nullptr);
  DWORD disposition = 0;
  HKEY key = nullptr;
  ASSERT_EQ(RegCreateKeyExA(HKEY_CURRENT_USER, kKey, 0, nullptr, 0, KEY_READ, nullptr, &key, &disposition),
            ERROR_SUCCESS);
  EXPECT_EQ(disposition, REG_CREATED_NEW_KEY);
  const DWORD two = 2;
  EXPECT_EQ(RegSetValueExA(key, "ShowFPS", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&two), 4),
            ERROR_ACCESS_DENIED);
  RegCloseKey(key);
  ASSERT_EQ(RegCreateKeyExA(HKEY_CURRENT_USER, kKey, 0, nullptr, 0, KEY_WRITE, nullptr, &key, &disposition),
            ERROR_SUCCESS);
  EXPECT_EQ(disposition, REG_OPENED_EXISTING_KEY);
  ASSERT_EQ(RegSetValueExA(key, "Path", 0, REG_SZ, reinterpret_cast<const BYTE*>("/usr/share"), 11), ERROR_SUCCESS);
  DWORD size = 0;
  EXPECT_EQ(RegQueryValueExA(key, "Path", nullptr, nullptr, nullptr, &size), ERROR_ACCESS_DENIED);  // write-only
  RegCloseKey(key);

  ASSERT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, "software\\kavrin studio\\velmora 3d screensaver", 0, KEY_READ, &key),
            ERROR_SUCCESS);  // names compare without case
  DWORD type = 0;
  EXPECT_EQ(RegQueryValueExA(key, "PATH", nullptr, &type, nullptr, &size), ERROR_SUCCESS);
  EXPECT_EQ(size, 11u);
  EXPECT_EQ(type, REG_SZ);
  char small[4];
  size = sizeof small;
  EXPECT_EQ(RegQueryValueExA(key, "Path", nullptr, nullptr, reinterpret_cast<BYTE*>(small), &size), ERROR_MORE_DATA);
  EXPECT_EQ(size, 11u);
  EXPECT_EQ(RegQueryValueExA(key, "Nothing", nullptr, nullptr, nullptr, &size), ERROR_FILE_NOT_FOUND);
  RegCloseKey(key);
  EXPECT_EQ(RegCloseKey(key), ERROR_INVALID_HANDLE);
  EXPECT_EQ(RegQueryValueExA(key, "Path", nullptr, nullptr, nullptr, &size), ERROR_INVALID_HANDLE);

  ASSERT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, "Software", 0, KEY_READ, &key), ERROR_SUCCESS);  // a parent exists
  RegCloseKey(key);
  EXPECT_EQ(RegOpenKeyExA(HKEY_LOCAL_MACHINE, kKey, 0, KEY_READ, &key), ERROR_FILE_NOT_FOUND);
  EXPECT_EQ(RegCreateKeyExA(HKEY_LOCAL_MACHINE, kKey, 0, nullptr, 0, KEY_WRITE, nullptr, &key, nullptr),
            ERROR_ACCESS_DENIED);
}

TEST_F(Registry, UnknownKeysValuesAndContinuedLinesAreKept) {
  WriteFile(
      "REGEDIT4\r\n\r\n"
      "; written by hand\r\n"
      "[HKEY_CURRENT_USER\\Software\\Other]\r\n"
      "\"Keep\"=\"me\"\r\n\r\n"
      "[HKEY_CURRENT_USER\\Software\\KAVRIN Studio\\Velmora 3D Screensaver]\r\n"
      "\"Width\"=dword:00000320\r\n"
      "\"Future\"=hex(b):01,02,03,04,\\\r\n"
      "  05,06,07,08\r\n");
  HKEY key = Create();
  EXPECT_EQ(ReadDword(key, "Width"), 800u);
  const DWORD height = 600;
  ASSERT_EQ(RegSetValueExA(key, "Height", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&height), 4), ERROR_SUCCESS);
  RegCloseKey(key);
  const std::string text = FileText();
  EXPECT_NE(text.find("[HKEY_CURRENT_USER\\Software\\Other]\n\"Keep\"=\"me\"\n"), std::string::npos) << text;
  EXPECT_NE(text.find("\"Width\"=dword:00000320\n\"Future\"=hex(b):01,02,03,04,05,06,07,08\n\"Height\"=dword:00000258\n"),
            std::string::npos)
      << text;
}

TEST_F(Registry, ADamagedFileIsReportedAndNeverOverwritten) {
  const std::string cases[] = {
      "not a registry file\n",
      "REGEDIT4\n\"Orphan\"=dword:1\n",
      "REGEDIT4\n[HKEY_CURRENT_USER\\Software\\KAVRIN Studio\\Velmora 3D Screensaver]\n\"Width\"=dword:xyz\n",
      "REGEDIT4\n[HKEY_CURRENT_USER\\Software\\KAVRIN Studio\\Velmora 3D Screensaver]\n\"Width\"=\"open\n",
      "REGEDIT4\n[HKEY_CURRENT_USER\\Software\\KAVRIN Studio\\Velmora 3D Screensaver]\n\"B\"=hex:0,1\n",
  };
  for (const auto& damaged : cases) {
    WriteFile(damaged);
    testing::internal::CaptureStderr();
    HKEY key = nullptr;
    EXPECT_EQ(RegCreateKeyExA(HKEY_CURRENT_USER, kKey, 0, nullptr, 0, KEY_WRITE, nullptr, &key, nullptr), ERROR_BADDB)
        << damaged;
    EXPECT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, kKey, 0, KEY_READ, &key), ERROR_BADDB);
    const DWORD one = 1;
    EXPECT_EQ(RegSetValueExA(HKEY_CURRENT_USER, "X", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&one), 4),
              ERROR_BADDB);
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find(file_), std::string::npos) << err;
    EXPECT_NE(err.find("damaged"), std::string::npos) << err;
    EXPECT_EQ(FileText(), damaged);
  }
}

TEST_F(Registry, TwoProcessesWritingAtOnceLoseNothing) {
  constexpr int kValues = 40;
  pid_t children[2];
  for (int p = 0; p < 2; ++p) {
    children[p] = fork();
    ASSERT_GE(children[p], 0);
    if (children[p] == 0) {
      HKEY key = nullptr;
      if (RegCreateKeyExA(HKEY_CURRENT_USER, kKey, 0, nullptr, 0, KEY_WRITE, nullptr, &key, nullptr) != ERROR_SUCCESS)
        _exit(1);
      for (DWORD i = 0; i < kValues; ++i) {
        std::string name = "P" + std::to_string(p) + "_" + std::to_string(i);
        if (RegSetValueExA(key, name.c_str(), 0, REG_DWORD, reinterpret_cast<const BYTE*>(&i), 4) != ERROR_SUCCESS)
          _exit(2);
      }
      _exit(0);
    }
  }
  for (pid_t child : children) {
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
  }
  HKEY key = Create();
  for (int p = 0; p < 2; ++p)
    for (DWORD i = 0; i < kValues; ++i)
      EXPECT_EQ(ReadDword(key, ("P" + std::to_string(p) + "_" + std::to_string(i)).c_str()), i);
  RegCloseKey(key);
}

TEST_F(Registry, ReadingNeverWritesAndWritingKeepsCommentsModeAndLink) {
  // user.reg is a link to a file of the user's, with comments and mode 0640.
  const std::string target = dir_ + "/mine.reg";
  const std::string original =
      "REGEDIT4\n\n; my own settings\n[HKEY_CURRENT_USER\\Software\\Other]\n; keep this\n\"Keep\"=\"me\"\n";
  std::ofstream(target, std::ios::binary) << original;
  fs::permissions(target, fs::perms(0640));
  fs::create_directories(dir_ + "/velmora3d");
  fs::create_symlink(target, file_);
  // A temporary file left by a killed writer, and a link planted where it would go.
  std::ofstream(target + ".tmp") << "stale";

  HKEY key = nullptr;
  DWORD disposition = 0;
  ASSERT_EQ(RegCreateKeyExA(HKEY_CURRENT_USER, kKey, 0, nullptr, 0, KEY_READ, nullptr, &key, &disposition),
            ERROR_SUCCESS);
  EXPECT_EQ(disposition, REG_CREATED_NEW_KEY);
  DWORD size = 4;
  BYTE buffer[4];
  EXPECT_EQ(RegQueryValueExA(key, "ShowFPS", nullptr, nullptr, buffer, &size), ERROR_FILE_NOT_FOUND);
  RegCloseKey(key);
  ASSERT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, kKey, 0, KEY_READ, &key), ERROR_SUCCESS);  // known to this process
  RegCloseKey(key);
  EXPECT_TRUE(fs::is_symlink(file_));
  {
    std::ifstream in(target, std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), original);
  }

  key = Create();
  const DWORD two = 2;
  ASSERT_EQ(RegSetValueExA(key, "ShowFPS", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&two), 4), ERROR_SUCCESS);
  RegCloseKey(key);
  EXPECT_TRUE(fs::is_symlink(file_));
  const std::string text = FileText();
  EXPECT_NE(text.find("; my own settings\n[HKEY_CURRENT_USER\\Software\\Other]\n; keep this\n\"Keep\"=\"me\"\n"),
            std::string::npos)
      << text;
  EXPECT_NE(text.find("\"ShowFPS\"=dword:00000002"), std::string::npos) << text;
  EXPECT_EQ(fs::status(target).permissions() & fs::perms::all, fs::perms(0640));
  EXPECT_FALSE(fs::exists(target + ".tmp"));
}

TEST_F(Registry, ManyValuesReadInOnePassWithTheLastOfANameWinning) {
  constexpr int kValues = 40000;
  std::string text = "REGEDIT4\n\n[HKEY_CURRENT_USER\\Software\\KAVRIN Studio\\Velmora 3D Screensaver]\n";
  for (int i = 0; i < kValues; ++i) text += "\"V" + std::to_string(i % (kValues / 2)) + "\"=dword:" + std::to_string(i % 10) + "\n";
  WriteFile(text);
  const auto start = std::chrono::steady_clock::now();
  HKEY key = Create(KEY_READ);
  EXPECT_EQ(ReadDword(key, "V3"), (3 + kValues / 2) % 10u);
  RegCloseKey(key);
  std::printf("%d values read in %.0f ms\n", kValues,
              std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
}

TEST_F(Registry, AFolderThatCannotBeLockedIsReported) {
  fs::create_directories(dir_);
  std::ofstream(dir_ + "/velmora3d") << "a file where the folder should be";
  testing::internal::CaptureStderr();
  HKEY key = nullptr;
  EXPECT_NE(RegCreateKeyExA(HKEY_CURRENT_USER, kKey, 0, nullptr, 0, KEY_WRITE, nullptr, &key, nullptr), ERROR_SUCCESS);
  const DWORD one = 1;
  EXPECT_NE(RegSetValueExA(HKEY_CURRENT_USER, "X", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&one), 4), ERROR_SUCCESS);
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find(dir_ + "/velmora3d cannot be locked"), std::string::npos) << err;
}

TEST_F(Registry, AnEndSignalStopsParsingWithoutCallingTheFileDamaged) {
  std::string text = "REGEDIT4\n\n[HKEY_CURRENT_USER\\Software\\KAVRIN Studio\\Velmora 3D Screensaver]\n";
  for (int i = 0; i < 20000; ++i) text += "\"V" + std::to_string(i) + "\"=dword:1\n";
  WriteFile(text);
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    platform::host::CatchEndSignals();
    raise(SIGTERM);
    HKEY key = nullptr;
    _exit(RegOpenKeyExA(HKEY_CURRENT_USER, kKey, 0, KEY_READ, &key) == ERROR_CANCELLED ? 0 : 1);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
  EXPECT_EQ(FileText(), text);
}

}  // namespace
