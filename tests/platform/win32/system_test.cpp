/*
 * Exercises the Win32 calls that surround a window rather than draw one: version, command line,
 * module loading, resources, message boxes and process memory. The cases share no variables, but
 * they do share the process, so the command line, the environment and the last error keep what was
 * set until something changes them. Error codes are therefore read directly after the call that is
 * expected to fail.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/host.h"
#include "platform/win32.h"

namespace {

TEST(System, VersionIsAnNtFamilySystem) {
  OSVERSIONINFOA v{};
  v.dwOSVersionInfoSize = sizeof v;
  ASSERT_TRUE(GetVersionExA(&v));
  EXPECT_EQ(v.dwPlatformId, VER_PLATFORM_WIN32_NT);
  EXPECT_EQ(v.dwMajorVersion, 5u);
  EXPECT_EQ(v.dwMinorVersion, 1u);
  // The size field tells the call how much room it has; 8 bytes cover just the first two DWORDs,
  // so the call has to fail.
  v.dwOSVersionInfoSize = 8;
  EXPECT_FALSE(GetVersionExA(&v));
}

TEST(System, CommandLineIsRebuiltWindowsStyle) {
  const struct {
    std::vector<const char*> argv;
    const char* expected;
  } cases[] = {
      {{"/usr/bin/velmora3d", "/s"}, "\"/usr/bin/velmora3d\" /s"},
      {{"/opt/my saver/velmora3d", "/p", "1234"}, "\"/opt/my saver/velmora3d\" /p 1234"},
      {{"velmora3d", "a b", "say \"hi\"", "end\\"}, "\"velmora3d\" \"a b\" \"say \\\"hi\\\"\" end\\"},
      {{"velmora3d", ""}, "\"velmora3d\" \"\""},
      {{"velmora3d"}, "\"velmora3d\""},
  };
  for (const auto& c : cases) {
    platform::host::SetCommandLineFromArgv(static_cast<int>(c.argv.size()), c.argv.data());
    EXPECT_STREQ(GetCommandLineA(), c.expected);
  }
}

TEST(System, SharedLibrariesLoadThroughTheDynamicLoader) {
  HMODULE m = LoadLibraryA("libm.so.6");
  ASSERT_NE(m, nullptr);
  // cos(0) = 1 shows that the address leads to the real function and not just to something
  // non-null.
  auto cosine = reinterpret_cast<double (*)(double)>(GetProcAddress(m, "cos"));
  ASSERT_NE(cosine, nullptr);
  EXPECT_DOUBLE_EQ(cosine(0.0), 1.0);
  EXPECT_EQ(GetProcAddress(m, "NoSuchFunction"), nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_PROC_NOT_FOUND));
  EXPECT_TRUE(FreeLibrary(m));
  // The password components of old systems are simply absent.
  EXPECT_EQ(LoadLibraryA("PASSWORD.CPL"), nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_MOD_NOT_FOUND));
  EXPECT_EQ(LoadLibraryA("MPR.DLL"), nullptr);
  EXPECT_NE(GetModuleHandleA(nullptr), nullptr);
  char path[512];
  EXPECT_GT(GetModuleFileNameA(nullptr, path, sizeof path), 0u);
}

TEST(System, AnExecutableWithoutResourcesFindsNone) {
  EXPECT_EQ(FindResourceA(GetModuleHandleA(nullptr), MAKEINTRESOURCEA(469), "MediaData"), nullptr);
  EXPECT_EQ(LoadBitmapA(GetModuleHandleA(nullptr), MAKEINTRESOURCEA(432)), nullptr);
  char text[8];
  // LoadStringA returns the number of characters copied, so 0 means that no string was found.
  EXPECT_EQ(LoadStringA(GetModuleHandleA(nullptr), 1, text, sizeof text), 0);
}

// The answer is that of the default button: the first one, as IDYES for MB_YESNO, unless
// MB_DEFBUTTON2 moves it to the second, here IDCANCEL.
TEST(System, MessageBoxWithoutADisplayPrintsToStandardError) {
  const struct {
    UINT type;
    int answer;
  } cases[] = {{MB_OK | MB_ICONERROR, IDOK}, {MB_YESNO, IDYES}, {MB_OKCANCEL | MB_DEFBUTTON2, IDCANCEL}};
  for (const char* forced : {"stderr", ""}) {
    setenv("VELMORA_MESSAGEBOX", forced, 1);  // the offscreen driver has no display either way
    for (const auto& c : cases) {
      testing::internal::CaptureStderr();
      EXPECT_EQ(MessageBoxA(nullptr, "Cant get Desktop DisplayMode.", "Error!", c.type), c.answer);
      EXPECT_EQ(testing::internal::GetCapturedStderr(), "Error!: Cant get Desktop DisplayMode.\n");
    }
  }
  unsetenv("VELMORA_MESSAGEBOX");
}

TEST(System, ScreenSaverRunningFlagIsAccepted) {
  BOOL old = TRUE;
  EXPECT_TRUE(SystemParametersInfoA(SPI_SCREENSAVERRUNNING, TRUE, &old, 0));
  InitCommonControls();
}

// The working set follows what the process touches; its peak never falls below it. A
// short buffer or another process's handle is refused, as on Windows.
TEST(System, ProcessMemoryInfoFollowsTheResidentSet) {
  PROCESS_MEMORY_COUNTERS before{};
  ASSERT_TRUE(GetProcessMemoryInfo(GetCurrentProcess(), &before, sizeof before));
  EXPECT_EQ(before.cb, sizeof before);
  EXPECT_GT(before.WorkingSetSize, 0u);
  EXPECT_GE(before.PeakWorkingSetSize, before.WorkingSetSize);

  // 64 << 20 is 64 MiB. Filling the block with ones writes to its pages, which makes them
  // resident; merely reserving memory would not have to.
  constexpr size_t kTouched = 64u << 20;
  std::vector<char> block(kTouched, 1);
  PROCESS_MEMORY_COUNTERS after{};
  ASSERT_TRUE(GetProcessMemoryInfo(GetCurrentProcess(), &after, sizeof after));
  // Allows 4 MiB for pages that leave the working set between the two readings. The allowance is
  // added on the left because these sizes are unsigned and a subtraction could wrap.
  EXPECT_GE(after.WorkingSetSize + (4u << 20), before.WorkingSetSize + kTouched) << int(block[kTouched / 2]);
  EXPECT_GE(after.PeakWorkingSetSize, after.WorkingSetSize);

  PROCESS_MEMORY_COUNTERS refused{};
  EXPECT_FALSE(GetProcessMemoryInfo(GetCurrentProcess(), &refused, sizeof refused - 1));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));
  EXPECT_FALSE(GetProcessMemoryInfo(reinterpret_cast<HANDLE>(1234), &refused, sizeof refused));
}

}  // namespace
