/*
 * Runs the Win32 registry calls against a settings file in a temporary folder and compares both
 * the returned codes and the exact text left on disk. The fixture points XDG_CONFIG_HOME at a new
 * folder for each test, so the calls under test find their file at file_. Values set through a
 * handle reach the file when that handle is flushed or closed, so tests close the key before they
 * read the text. Tests that need a second writer, a signal or another user fork a child and judge
 * it by its exit status. The RegistryText tests skip the handles and the file, and call the parser
 * and the formatter directly.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <sstream>
#include <string>

#include "platform/host.h"
#include "platform/win32.h"
#include "platform/win32/registry_file.h"
#include "tests/support/vectors.h"

namespace {

namespace fs = std::filesystem;
constexpr const char* kKey = "Software\\KAVRIN Studio\\Velmora 3D Screensaver";

// Gives each test an empty configuration folder. The velmora3d folder inside it is not made here,
// so a test starts without a settings file unless it writes one.
class Registry : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp replaces the X's in place, so this must be a writable array and not a pointer to a
    // literal.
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
  // Returns the bytes unchanged, following a link if file_ is one. A missing file reads as an
  // empty string, so a failed comparison may mean that nothing was written.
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
  // Checks with EXPECT because the ASSERT macros return without a value and this function must
  // return the key; on failure the caller gets whatever the call left in key, null at first.
  HKEY Create(REGSAM access = KEY_WRITE | KEY_READ) const {
    HKEY key = nullptr;
    EXPECT_EQ(RegCreateKeyExA(HKEY_CURRENT_USER, kKey, 0, nullptr, 0, access, nullptr, &key, nullptr), ERROR_SUCCESS);
    return key;
  }
  std::string dir_, file_;
};

// Offers exactly four bytes and checks the type, so a value stored as a string or as a binary blob
// fails here instead of being read as a number.
DWORD ReadDword(HKEY key, const char* name) {
  DWORD value = 0, size = sizeof value, type = 0;
  EXPECT_EQ(RegQueryValueExA(key, name, nullptr, &type, reinterpret_cast<BYTE*>(&value), &size), ERROR_SUCCESS);
  EXPECT_EQ(type, REG_DWORD);
  return value;
}

TEST_F(Registry, ValuesOfEveryTypeRoundTripThroughTheFile) {
  // The length is given because the data holds zero bytes: three letters and a zero, three letters
  // and a zero, then the zero that ends the list make 9. Without it the string would stop after
  // "one".
  const std::string multi("one\0two\0\0", 9);
  // Each case pairs raw bytes with the line they must become. A value takes the readable form when
  // it fits: four bytes 02 00 00 00, low byte first, become dword:00000002. Otherwise it is
  // written as hex with its type number: a string holding a line feed as hex(1), a two-byte DWORD
  // as hex(4). The empty name is the key's default value and is written as @.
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
  // The flush writes the values while the handle is still open; the close that follows must also
  // succeed with nothing new to write.
  ASSERT_EQ(RegFlushKey(key), ERROR_SUCCESS);
  ASSERT_EQ(RegCloseKey(key), ERROR_SUCCESS);

  const std::string text = FileText();
  // Searching backwards from position 0 can match only at the very start, so this checks that the
  // header and the key line come first.
  EXPECT_EQ(text.rfind("REGEDIT4\n\n[HKEY_CURRENT_USER\\Software\\KAVRIN Studio\\Velmora 3D Screensaver]\n", 0), 0u)
      << text;
  // The added newline makes the match run to the end of the line, so extra text after the value
  // would fail.
  for (const auto& c : cases) EXPECT_NE(text.find(std::string(c.line) + "\n"), std::string::npos) << c.line;

  // Read back from a copy of the file, so the parser (not a cache) answers.
  fs::rename(file_, file_ + ".moved");
  fs::rename(file_ + ".moved", file_);
  ASSERT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, kKey, 0, KEY_READ, &key), ERROR_SUCCESS);
  for (const auto& c : cases) {
    char buf[64];
    // The size goes in as the room in buf and comes out as the number of bytes stored, which is
    // why the string below is built from size and not up to the first zero.
    DWORD size = sizeof buf, type = 0;
    ASSERT_EQ(RegQueryValueExA(key, c.name, nullptr, &type, reinterpret_cast<BYTE*>(buf), &size), ERROR_SUCCESS);
    EXPECT_EQ(type, c.type) << c.name;
    EXPECT_EQ(std::string(buf, size), c.data) << c.name;
  }
  RegCloseKey(key);
}

TEST_F(Registry, QueryAndOpenFollowWin32Rules) {
  // Starts as a non-null value so that the check below shows the failed open really set it to
  // null.
  HKEY missing = reinterpret_cast<HKEY>(1);
  EXPECT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, kKey, 0, KEY_READ, &missing), ERROR_FILE_NOT_FOUND);
  EXPECT_EQ(missing, nullptr);
  DWORD disposition = 0;
  HKEY key = nullptr;
  ASSERT_EQ(RegCreateKeyExA(HKEY_CURRENT_USER, kKey, 0, nullptr, 0, KEY_READ, nullptr, &key, &disposition),
            ERROR_SUCCESS);
  EXPECT_EQ(disposition, REG_CREATED_NEW_KEY);
  const DWORD two = 2;
  // The rights are those asked for when the handle was opened: this key was created with KEY_READ,
  // so setting a value is refused even though the key is new.
  EXPECT_EQ(RegSetValueExA(key, "ShowFPS", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&two), 4),
            ERROR_ACCESS_DENIED);
  RegCloseKey(key);
  // The same key now counts as existing, although it was created through a read-only handle and
  // given no values.
  ASSERT_EQ(RegCreateKeyExA(HKEY_CURRENT_USER, kKey, 0, nullptr, 0, KEY_WRITE, nullptr, &key, &disposition),
            ERROR_SUCCESS);
  EXPECT_EQ(disposition, REG_OPENED_EXISTING_KEY);
  // The length of a string value includes its closing zero: ten characters and one make 11, the
  // size the queries below must report.
  ASSERT_EQ(RegSetValueExA(key, "Path", 0, REG_SZ, reinterpret_cast<const BYTE*>("/usr/share"), 11), ERROR_SUCCESS);
  DWORD size = 0;
  EXPECT_EQ(RegQueryValueExA(key, "Path", nullptr, nullptr, nullptr, &size), ERROR_ACCESS_DENIED);  // write-only
  RegCloseKey(key);

  ASSERT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, "software\\kavrin studio\\velmora 3d screensaver", 0, KEY_READ, &key),
            ERROR_SUCCESS);  // names compare without case
  DWORD type = 0;
  // With no buffer the call succeeds and reports just the type and the size needed, which lets a
  // caller allocate before reading.
  EXPECT_EQ(RegQueryValueExA(key, "PATH", nullptr, &type, nullptr, &size), ERROR_SUCCESS);
  EXPECT_EQ(size, 11u);
  EXPECT_EQ(type, REG_SZ);
  char small[4];
  size = sizeof small;
  // With a buffer that is too small the call fails, but size still becomes the full 11 and not the
  // 4 bytes offered.
  EXPECT_EQ(RegQueryValueExA(key, "Path", nullptr, nullptr, reinterpret_cast<BYTE*>(small), &size), ERROR_MORE_DATA);
  EXPECT_EQ(size, 11u);
  EXPECT_EQ(RegQueryValueExA(key, "Nothing", nullptr, nullptr, nullptr, &size), ERROR_FILE_NOT_FOUND);
  RegCloseKey(key);
  // key still holds the old handle value, so a second close and a later query must both recognise
  // it as closed.
  EXPECT_EQ(RegCloseKey(key), ERROR_INVALID_HANDLE);
  EXPECT_EQ(RegQueryValueExA(key, "Path", nullptr, nullptr, nullptr, &size), ERROR_INVALID_HANDLE);

  ASSERT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, "Software", 0, KEY_READ, &key), ERROR_SUCCESS);  // a parent exists
  RegCloseKey(key);
  // Only the current user's tree can be written here: under HKEY_LOCAL_MACHINE the same path is
  // not found, and creating it is denied.
  EXPECT_EQ(RegOpenKeyExA(HKEY_LOCAL_MACHINE, kKey, 0, KEY_READ, &key), ERROR_FILE_NOT_FOUND);
  EXPECT_EQ(RegCreateKeyExA(HKEY_LOCAL_MACHINE, kKey, 0, nullptr, 0, KEY_WRITE, nullptr, &key, nullptr),
            ERROR_ACCESS_DENIED);
}

TEST_F(Registry, UnknownKeysValuesAndContinuedLinesAreKept) {
  // The input has Windows line endings and a hex value split by a trailing backslash. After one
  // value is added, the expected text has plain newlines and the hex bytes joined on one line,
  // with the unrelated key and the hex(b) type kept.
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
  // dword digits are hexadecimal: 0x320 is 3 * 256 + 2 * 16 = 800. In the same way the 600 set
  // below is written as 258.
  EXPECT_EQ(ReadDword(key, "Width"), 800u);
  const DWORD height = 600;
  ASSERT_EQ(RegSetValueExA(key, "Height", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&height), 4), ERROR_SUCCESS);
  RegCloseKey(key);
  const std::string text = FileText();
  EXPECT_NE(text.find("[HKEY_CURRENT_USER\\Software\\Other]\n\"Keep\"=\"me\"\n"), std::string::npos) << text;
  // Searching for the three lines as one piece also checks their order: existing values stay where
  // they were and the new one goes after them.
  EXPECT_NE(text.find("\"Width\"=dword:00000320\n\"Future\"=hex(b):01,02,03,04,05,06,07,08\n\"Height\"=dword:00000258\n"),
            std::string::npos)
      << text;
}

TEST_F(Registry, ADamagedFileIsReportedAndNeverOverwritten) {
  // One kind of damage each: no header, a value before any key line, digits that are not
  // hexadecimal, a string without its closing quote, and hex bytes of one digit.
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
    // The predefined root key needs no opening, so this reaches the damaged file without a handle
    // from the calls above. The error must come from the set itself and not wait for a close.
    EXPECT_EQ(RegSetValueExA(HKEY_CURRENT_USER, "X", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&one), 4),
              ERROR_BADDB);
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find(file_), std::string::npos) << err;
    EXPECT_NE(err.find("damaged"), std::string::npos) << err;
    // Checked after a create, an open and a set, so none of the three may replace the damaged
    // text, which the user may still want to repair by hand.
    EXPECT_EQ(FileText(), damaged);
  }
}

// Each child adds 40 values and flushes after each one, so 80 rewrites of the same file compete. A
// writer that saved its own older copy of the file would drop values the other had added since;
// finding all 80 shows that each rewrite took in the other's work.
TEST_F(Registry, TwoProcessesWritingAtOnceLoseNothing) {
  constexpr int kValues = 40;
  pid_t children[2];
  for (int p = 0; p < 2; ++p) {
    children[p] = fork();
    ASSERT_GE(children[p], 0);
    if (children[p] == 0) {
      HKEY key = nullptr;
      // The child leaves through _exit so that it does not run the exit handlers and test
      // reporting copied from the parent. The codes 1 to 4 tell which step failed.
      if (RegCreateKeyExA(HKEY_CURRENT_USER, kKey, 0, nullptr, 0, KEY_WRITE, nullptr, &key, nullptr) != ERROR_SUCCESS)
        _exit(1);
      for (DWORD i = 0; i < kValues; ++i) {
        std::string name = "P" + std::to_string(p) + "_" + std::to_string(i);
        if (RegSetValueExA(key, name.c_str(), 0, REG_DWORD, reinterpret_cast<const BYTE*>(&i), 4) != ERROR_SUCCESS)
          _exit(2);
        // Each value written on its own, as two dialogs' OKs at the same moment would.
        if (RegFlushKey(key) != ERROR_SUCCESS) _exit(3);
      }
      _exit(RegCloseKey(key) == ERROR_SUCCESS ? 0 : 4);
    }
  }
  // Both children must have ended before the parent opens the key, or it could read the file while
  // values are still being added.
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
  // Creating a key with KEY_READ reports a new key but must leave the file alone; the byte
  // comparison below would show even a changed line ending.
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
  // Renaming a new file over file_ would replace the link with a plain file, so the write has to
  // land on the target while the link stays.
  EXPECT_TRUE(fs::is_symlink(file_));
  const std::string text = FileText();
  EXPECT_NE(text.find("; my own settings\n[HKEY_CURRENT_USER\\Software\\Other]\n; keep this\n\"Keep\"=\"me\"\n"),
            std::string::npos)
      << text;
  EXPECT_NE(text.find("\"ShowFPS\"=dword:00000002"), std::string::npos) << text;
  // The mask drops the set-id and sticky bits, so this compares the owner, group and other bits
  // alone with the 0640 set above.
  EXPECT_EQ(fs::status(target).permissions() & fs::perms::all, fs::perms(0640));
  EXPECT_FALSE(fs::exists(target + ".tmp"));
}

TEST_F(Registry, ManyValuesReadInOnePassWithTheLastOfANameWinning) {
  constexpr int kValues = 40000;
  std::string text = "REGEDIT4\n\n[HKEY_CURRENT_USER\\Software\\KAVRIN Studio\\Velmora 3D Screensaver]\n";
  // The 40000 lines use 20000 names, each at i and again at i + 20000. The data stays below 10,
  // where decimal and hexadecimal digits agree. A line is at most 17 bytes, so the text is under
  // 680000 bytes; a much larger count would run into the 1 MB limit on settings files.
  for (int i = 0; i < kValues; ++i) text += "\"V" + std::to_string(i % (kValues / 2)) + "\"=dword:" + std::to_string(i % 10) + "\n";
  WriteFile(text);
  const auto start = std::chrono::steady_clock::now();
  HKEY key = Create(KEY_READ);
  EXPECT_EQ(ReadDword(key, "V3"), (3 + kValues / 2) % 10u);
  RegCloseKey(key);
  // The time is printed for the reader and not checked, so a slow machine does not fail the test.
  std::printf("%d values read in %.0f ms\n", kValues,
              std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
}

TEST_F(Registry, AFolderThatCannotBeLockedIsReported) {
  fs::create_directories(dir_);
  // A plain file takes the folder's name, so no folder can be made there and no lock can be taken
  // inside it.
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
  // The signal is raised in a child so that its effect ends with that process and the later tests
  // can still read their files.
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    // This must come before raise: by default SIGTERM would kill the child, and WIFEXITED below
    // would be false. As the signal is raised before the open, the result does not depend on
    // timing.
    platform::host::CatchEndSignals();
    raise(SIGTERM);
    HKEY key = nullptr;
    _exit(RegOpenKeyExA(HKEY_CURRENT_USER, kKey, 0, KEY_READ, &key) == ERROR_CANCELLED ? 0 : 1);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
  // The text must match to the byte, so a read that was cut short has not been saved back as a
  // shorter file.
  EXPECT_EQ(FileText(), text);
}

// Values set through one handle are written together, once, when it is flushed or closed;
// until then the handle reads them as set and the file is as it was.
TEST_F(Registry, ValuesOfOneHandleAreWrittenOnceWhenItIsClosed) {
  WriteFile("REGEDIT4\n\n[HKEY_CURRENT_USER\\Software\\KAVRIN Studio\\Velmora 3D Screensaver]\n\"Width\"=dword:1\n");
  const std::string before = FileText();
  HKEY key = Create();
  for (DWORD i = 0; i < 30; ++i) {
    const std::string name = "V" + std::to_string(i);
    ASSERT_EQ(RegSetValueExA(key, name.c_str(), 0, REG_DWORD, reinterpret_cast<const BYTE*>(&i), 4), ERROR_SUCCESS);
  }
  // The handle sees its own unsaved value as well as the one from the file, while the file itself
  // is still unchanged.
  EXPECT_EQ(ReadDword(key, "V7"), 7u);
  EXPECT_EQ(ReadDword(key, "Width"), 1u);
  EXPECT_EQ(FileText(), before);
  struct stat old;
  // The inode number is taken before the close. A file rewritten in place keeps its number, while
  // a new file renamed over it has another.
  ASSERT_EQ(stat(file_.c_str(), &old), 0);
  ASSERT_EQ(RegCloseKey(key), ERROR_SUCCESS);
  struct stat now;
  ASSERT_EQ(stat(file_.c_str(), &now), 0);
  EXPECT_NE(now.st_ino, old.st_ino);  // one new file renamed into place
  const std::string text = FileText();
  for (int i = 0; i < 30; ++i) EXPECT_NE(text.find("\"V" + std::to_string(i) + "\"=dword:"), std::string::npos) << i;

  // A process that ends without closing its key keeps what it set.
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    HKEY open = nullptr;
    const DWORD nine = 9;
    if (RegCreateKeyExA(HKEY_CURRENT_USER, kKey, 0, nullptr, 0, KEY_WRITE, nullptr, &open, nullptr) != ERROR_SUCCESS ||
        RegSetValueExA(open, "Late", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&nine), 4) != ERROR_SUCCESS)
      _exit(1);
    // Uses std::exit and not _exit because the pending value is saved by work done at normal
    // process exit, which _exit would skip. The failure path above uses _exit, as it has nothing
    // to save.
    std::exit(0);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
  EXPECT_NE(FileText().find("\"Late\"=dword:00000009"), std::string::npos) << FileText();
}

// Settings files that cannot be used are reported as a damaged one is (one line naming
// the file and why) and left as they are: a FIFO (which would block the open for ever),
// a link to a device, a file over 1 MB, a folder, and a file its user may not read.
TEST_F(Registry, FilesThatCannotBeReadAreReportedAsDamaged) {
  // 2 << 20 is 2097152 characters in one comment line. Header and comment are well formed, so size
  // is the one reason to refuse the file.
  const std::string big = "REGEDIT4\n\n; " + std::string(2 << 20, 'x') + "\n";
  // make puts the unusable object at the given path, and says is the text that must follow the
  // file's name in the report.
  const struct {
    const char* name;
    std::function<void(const std::string&)> make;
    const char* says;
  } cases[] = {
      {"fifo", [](const std::string& f) { ASSERT_EQ(mkfifo(f.c_str(), 0600), 0); }, "is not a regular file"},
      {"link to /dev/zero", [](const std::string& f) { fs::create_symlink("/dev/zero", f); }, "is not a regular file"},
      {"2 MB", [&](const std::string& f) { std::ofstream(f, std::ios::binary) << big; }, "is larger than 1 MB"},
      {"folder", [](const std::string& f) { fs::create_directory(f); }, "is a folder"},
  };
  for (const auto& c : cases) {
    fs::create_directories(dir_ + "/velmora3d");
    // Clears what the previous case left. For a link this removes the link itself and not what it
    // points to.
    fs::remove_all(file_);
    c.make(file_);
    testing::internal::CaptureStderr();
    HKEY key = nullptr;
    EXPECT_EQ(RegCreateKeyExA(HKEY_CURRENT_USER, kKey, 0, nullptr, 0, KEY_WRITE, nullptr, &key, nullptr), ERROR_BADDB)
        << c.name;
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("the settings file " + file_ + " " + c.says), std::string::npos) << c.name << ": " << err;
    EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << c.name << ": " << err;
  }
  EXPECT_TRUE(fs::is_symlink(file_) || fs::is_directory(file_));

  // Mode 000: root reads it all the same, so the reader is "nobody".
  if (geteuid() != 0) GTEST_SKIP() << "a file its user cannot read is tried as nobody, which needs root";
  fs::remove_all(dir_ + "/velmora3d");
  WriteFile("REGEDIT4\n");
  fs::permissions(file_, fs::perms::none);
  // mkdtemp makes a folder only its owner may enter, so both folders are handed to the child's
  // user. Otherwise the child would be stopped at the folder and never reach the unreadable file.
  for (const std::string& folder : {dir_, dir_ + "/velmora3d"}) ASSERT_EQ(chown(folder.c_str(), 65534, 65534), 0);
  int pipeFds[2];
  ASSERT_EQ(pipe(pipeFds), 0);
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    // The child's error output goes into the pipe so that the parent can read the report after the
    // child has changed user.
    dup2(pipeFds[1], 2);
    // The group is changed first, because after setuid the process no longer has the right to
    // change it.
    if (setgid(65534) != 0 || setuid(65534) != 0) _exit(3);
    HKEY key = nullptr;
    _exit(RegCreateKeyExA(HKEY_CURRENT_USER, kKey, 0, nullptr, 0, KEY_READ, nullptr, &key, nullptr) == ERROR_BADDB ? 0
                                                                                                                     : 1);
  }
  // The parent's copy of the write end is closed before reading; while it stayed open, a child
  // that printed nothing would leave read waiting for ever.
  close(pipeFds[1]);
  char text[512] = {};
  const ssize_t n = read(pipeFds[0], text, sizeof text - 1);
  close(pipeFds[0]);
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
  // read gives 0 at the end of the pipe and -1 on failure; both become an empty string here, and
  // the search below then fails.
  const std::string err(text, n > 0 ? static_cast<size_t>(n) : 0);
  EXPECT_NE(err.find(file_ + " cannot be read (Permission denied)"), std::string::npos) << err;
}

// Comments are kept as written, trailing blanks and carriage returns included, and a
// file rewritten twice is the file rewritten once; a comment never takes the next line.
TEST(RegistryText, CommentsSurviveRewritingUnchanged) {
  using platform::win32::FormatRegistry;
  using platform::win32::ParseRegistry;
  // A last line without a newline gains one. The carriage return before a newline is dropped where
  // the header line ends in CRLF and kept where it ends in a plain newline: the second case keeps
  // both of its carriage returns, the third loses its one.
  const struct {
    const char* name;
    std::string text;
    std::string comment;  // the first comment as kept
  } cases[] = {
      {"carriage return and tab", std::string(";a\r\t", 4), std::string(";a\r\t\n")},
      {"lone carriage return", "REGEDIT4\n;a\r\r\n", ";a\r\r\n"},
      {"trailing blanks", "REGEDIT4\r\n;  spaced \t \r\n", ";  spaced \t \n"},
      {"comment ending like a continued hex line",
       "REGEDIT4\n[HKEY_CURRENT_USER\\A]\n;x=hex:01,\\\n\"V\"=dword:1\n", ";x=hex:01,\\\n"},
  };
  for (const auto& c : cases) {
    platform::win32::RegistryDocument doc, again;
    platform::win32::RegistryParseError error;
    ASSERT_TRUE(ParseRegistry(c.text, &doc, &error)) << c.name << ": " << error.reason;
    // A comment is stored with what follows it: the first value if the key has one, else the key,
    // or the document's tail when there are no keys. The last case has its comment inside the key,
    // so it is found on value V.
    const std::string& first = doc.keys.empty() ? doc.tail : doc.keys[0].values.empty()
                                                                 ? doc.keys[0].comments
                                                                 : doc.keys[0].values[0].comments;
    EXPECT_EQ(first.rfind(c.comment, 0), 0u) << c.name << ": [" << first << "]";
    // The first rewrite may change the input, for instance by adding a newline, so the second is
    // compared with the first and not with c.text.
    const std::string once = FormatRegistry(doc);
    ASSERT_TRUE(ParseRegistry(once, &again, &error)) << c.name;
    EXPECT_EQ(FormatRegistry(again), once) << c.name;
  }
  // The value after a comment that ends in a backslash is a value.
  platform::win32::RegistryDocument doc;
  platform::win32::RegistryParseError error;
  ASSERT_TRUE(ParseRegistry(cases[3].text, &doc, &error));
  ASSERT_EQ(doc.keys.size(), 1u);
  // Had the backslash joined the two lines, V would have become part of the comment and the key
  // would have no values.
  EXPECT_EQ(doc.keys[0].values.size(), 1u);
}

TEST(RegistryText, TheCarriageReturnCommentFromTheVectorsRewritesTheSame) {
  VELMORA_REQUIRE_VECTORS(vectors);
  std::ifstream in(vectors / "fuzz" / "reg_comment_carriage_return.reg", std::ios::binary);
  ASSERT_TRUE(in);
  const std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  platform::win32::RegistryDocument doc, again;
  platform::win32::RegistryParseError error;
  ASSERT_TRUE(platform::win32::ParseRegistry(text, &doc, &error)) << error.reason;
  // The whole file is expected in the tail, so it holds no key; one newline is added because the
  // text is kept as complete lines.
  EXPECT_EQ(doc.tail, text + "\n");
  const std::string once = platform::win32::FormatRegistry(doc);
  ASSERT_TRUE(platform::win32::ParseRegistry(once, &again, &error));
  EXPECT_EQ(again.tail, doc.tail);
  EXPECT_EQ(platform::win32::FormatRegistry(again), once);
}

}  // namespace
