/*
 * Builds savers from a command-line switch, sends them window messages and checks which ones end
 * the run, along with the conditions under which a saver starts at all. Messages are posted to the
 * main window and wait in the thread's queue until PumpMessages dispatches them, so a result can
 * be read as soon as the pump returns. Two outcomes are told apart: a requested quit, and a full
 * shutdown after which the Direct3D object is gone too. No test here steps a frame; the frame
 * counter is set by hand where one is needed.
 */
#include <gtest/gtest.h>

#include <string>

#include "platform/win32/display_list.h"
#include "tests/app/saver_test_support.h"

namespace {

struct InputCase {
  const char* saverSwitch;
  UINT message;
  WPARAM wParam;
  int count;           // how many times the message is posted
  bool exitOnMouseMove;
  bool ends;
};

std::string Describe(const InputCase& c) {
  return std::string(c.saverSwitch) + " message 0x" + std::to_string(c.message) + " wParam " +
         std::to_string(c.wParam) + " x" + std::to_string(c.count) + (c.exitOnMouseMove ? "" : " (mouse off)");
}

void PrintTo(const InputCase& c, std::ostream* out) { *out << Describe(c); }

class SaverInputTest : public testing::TestWithParam<InputCase> {};

TEST_P(SaverInputTest, EndsTheSaverOnlyAsTheRulesSay) {
  const InputCase& c = GetParam();
  TestSaver saver;
  saver.CreateFor(c.saverSwitch);
  ASSERT_TRUE(saver.CanRun());
  ASSERT_NE(saver.MainWindow(), nullptr);
  saver.Settings().exitOnMouseMove = c.exitOnMouseMove;
  PumpMessages();  // whatever the new windows produced themselves
  // A run already ended by start-up messages would let the rows that expect an end pass for the
  // wrong reason.
  ASSERT_FALSE(saver.WasShutDown());

  // Each repeated move carries the same position (lParam 0), so the rows test the number of
  // messages, not the distance travelled.
  for (int i = 0; i < c.count; ++i) PostMessageA(saver.MainWindow(), c.message, c.wParam, 0);
  PumpMessages();
  EXPECT_EQ(saver.WasShutDown(), c.ends) << Describe(c);
}

constexpr WPARAM kSuspend = 4;

INSTANTIATE_TEST_SUITE_P(
    Rules, SaverInputTest,
    testing::Values(
        // Thirty mouse-move messages are absorbed; the 31st ends the run, in either mode.
        InputCase{"/t", WM_MOUSEMOVE, 0, 30, true, false}, InputCase{"/t", WM_MOUSEMOVE, 0, 31, true, true},
        InputCase{"/s", WM_MOUSEMOVE, 0, 30, true, false}, InputCase{"/s", WM_MOUSEMOVE, 0, 31, true, true},
        InputCase{"/s", WM_MOUSEMOVE, 0, 100, false, false},
        // Keys and clicks end the full-screen saver, not the test window.
        InputCase{"/s", WM_KEYDOWN, 'A', 1, true, true}, InputCase{"/t", WM_KEYDOWN, 'A', 1, true, false},
        InputCase{"/s", WM_LBUTTONDOWN, 0, 1, true, true}, InputCase{"/t", WM_LBUTTONDOWN, 0, 1, true, false},
        InputCase{"/s", WM_RBUTTONDOWN, 0, 1, true, true}, InputCase{"/t", WM_RBUTTONDOWN, 0, 1, true, false},
        InputCase{"/s", WM_MBUTTONDOWN, 0, 1, true, true}, InputCase{"/t", WM_MBUTTONDOWN, 0, 1, true, false},
        // Losing the focus ends full screen only; gaining it ends nothing.
        InputCase{"/s", WM_ACTIVATEAPP, FALSE, 1, true, true}, InputCase{"/s", WM_ACTIVATEAPP, TRUE, 1, true, false},
        InputCase{"/t", WM_ACTIVATEAPP, FALSE, 1, true, false},
        // Suspending ends the run without a password module.
        InputCase{"/t", WM_POWERBROADCAST, kSuspend, 1, true, true},
        InputCase{"/s", WM_POWERBROADCAST, 7, 1, true, false},
        // System commands end full screen when they are one of the four.
        InputCase{"/s", WM_SYSCOMMAND, SC_SCREENSAVE, 1, true, true},
        InputCase{"/s", WM_SYSCOMMAND, SC_NEXTWINDOW, 1, true, true},
        InputCase{"/s", WM_SYSCOMMAND, SC_PREVWINDOW, 1, true, true},
        InputCase{"/s", WM_SYSCOMMAND, SC_CLOSE, 1, true, true}),
    [](const testing::TestParamInfo<InputCase>& info) {
      const InputCase& c = info.param;
      // GoogleTest accepts only letters, digits and underscores here, so the slash is skipped and
      // the switch's letter picks the word. The index keeps names unique. The fifth row, 100 moves
      // with the mouse off, becomes Full_msg512_w0_x100_mouseOff_4.
      return std::string(c.saverSwitch[1] == 's' ? "Full" : "Test") + "_msg" + std::to_string(c.message) + "_w" +
             std::to_string(c.wParam) + "_x" + std::to_string(c.count) + (c.exitOnMouseMove ? "" : "_mouseOff") +
             "_" + std::to_string(info.index);
    });

TEST(SaverWindowTest, CloseStopsTheLoopButKeepsTheWindow) {
  TestSaver saver;
  saver.CreateFor("/t");
  ASSERT_NE(saver.MainWindow(), nullptr);
  PostMessageA(saver.MainWindow(), WM_CLOSE, 0, 0);
  PumpMessages();
  // The quit flag is up but the Direct3D object still exists, which is why WasShutDown is false.
  // Shutting down and destroying the window fall to the TestSaver destructor here.
  EXPECT_TRUE(saver.QuitRequested());
  EXPECT_FALSE(saver.WasShutDown());
  EXPECT_TRUE(IsWindow(saver.MainWindow()));
}

TEST(SaverWindowTest, TestWindowHasTheClassTitleAndClientArea) {
  TestSaver saver;
  saver.CreateFor("/t");
  ASSERT_NE(saver.MainWindow(), nullptr);
  char title[64] = {};
  GetWindowTextA(saver.MainWindow(), title, sizeof title);
  EXPECT_STREQ(title, "D3D SS");
  EXPECT_EQ(FindWindowA("XW D3D SS", nullptr), saver.MainWindow());
  RECT client{};
  GetClientRect(saver.MainWindow(), &client);
  EXPECT_EQ(client.right - client.left, 600);
  EXPECT_EQ(client.bottom - client.top, 400);
}

TEST(SaverWindowTest, FrameRateTickCopiesTheCount) {
  TestSaver saver;
  saver.CreateFor("/t");
  EXPECT_EQ(saver.FramesPerSecond(), 0);  // until the first tick
  saver.framesCounted = 42;
  // Posted by hand, so the test need not wait for a real timer. The tick moves 42 to the reported
  // rate and puts the counter back to 0, so the next tick counts afresh.
  PostMessageA(saver.MainWindow(), WM_TIMER, kFrameRateTimerId, 0);
  PumpMessages();
  EXPECT_EQ(saver.FramesPerSecond(), 42);
  EXPECT_EQ(saver.framesCounted, 0);
}

// Windows 9x asks the system for the saver password before the saver may end.
// A refused password keeps the run going and the very next mouse move asks again.
int g_answers = 0;
// The password hook is a plain function pointer and can carry no state, so its answer and call
// count live in globals, which the test sets before use.
BOOL g_accept = FALSE;
BOOL WINAPI AnswerPassword(HWND) {
  ++g_answers;
  return g_accept;
}

TEST(SaverPasswordTest, RefusedPasswordKeepsRunningAndAsksAgainOnTheNextMove) {
  TestSaver saver;
  saver.CreateFor("/s");
  ASSERT_NE(saver.MainWindow(), nullptr);
  saver.windows9x = true;
  saver.verifyPassword = AnswerPassword;
  g_answers = 0;
  g_accept = FALSE;

  PostMessageA(saver.MainWindow(), WM_KEYDOWN, 'A', 0);
  PumpMessages();
  EXPECT_EQ(g_answers, 1);
  EXPECT_FALSE(saver.WasShutDown());
  // The refusal uses up the whole allowance of moves, so the one move below asks again at once
  // instead of being absorbed like the first thirty of a fresh run.
  EXPECT_EQ(saver.MouseMovesLeft(), 0);
  EXPECT_EQ(saver.presentedFrameParity, 1);

  g_accept = TRUE;
  PostMessageA(saver.MainWindow(), WM_MOUSEMOVE, 0, 0);
  PumpMessages();
  EXPECT_EQ(g_answers, 2);
  EXPECT_TRUE(saver.WasShutDown());
  saver.verifyPassword = nullptr;
}

TEST(SaverCreateTest, SecondInstanceDoesNotRun) {
  TestSaver first;
  first.CreateFor("/t");
  ASSERT_TRUE(first.CanRun());
  TestSaver second;
  second.CreateFor("/s");
  EXPECT_FALSE(second.CanRun());
  EXPECT_EQ(second.MainWindow(), nullptr);
}

TEST(SaverCreateTest, PreviewWithoutParentDoesNotRun) {
  TestSaver saver;
  saver.CreateFor("/p");
  EXPECT_FALSE(saver.CanRun());
  // Run may still be called on a saver that cannot run, and returns 0.
  EXPECT_EQ(saver.Run(), 0);
}

TEST(SaverCreateTest, FullScreenCoversEveryMonitor) {
  platform::win32::DisplayInfo left;
  left.deviceName = "\\\\.\\DISPLAY1";
  left.description = "left";
  left.bounds = RECT{0, 0, 800, 600};
  left.primary = true;
  left.current = platform::win32::DisplayMode{800, 600, 60, 32};
  left.modes = {left.current};
  platform::win32::DisplayInfo right = left;
  right.deviceName = "\\\\.\\DISPLAY2";
  right.description = "right";
  // Starts where the left monitor ends: 800 + 1024 gives the right edge 1824. The differing
  // heights show that each monitor keeps its own bounds.
  right.bounds = RECT{800, 0, 1824, 768};
  right.primary = false;
  right.current = platform::win32::DisplayMode{1024, 768, 60, 32};
  right.modes = {right.current};
  platform::win32::InjectDisplaysForTest({left, right});

  TestSaver saver;
  saver.CreateFor("/s");
  // Put back before the first assertion, because a failed ASSERT leaves the function and would
  // pass the two made-up displays on to later tests. The saver still reports two monitors, having
  // recorded them during creation.
  platform::win32::InjectDisplaysForTest({});
  ASSERT_EQ(saver.MonitorCount(), 2);
  const RECT expected[] = {{0, 0, 800, 600}, {800, 0, 1824, 768}};
  for (int i = 0; i < 2; ++i) {
    const MonitorInfo& m = saver.Monitor(i);
    EXPECT_NE(m.window, nullptr) << i;
    EXPECT_EQ(m.rectangle.left, expected[i].left) << i;
    EXPECT_EQ(m.rectangle.right, expected[i].right) << i;
    EXPECT_EQ(m.rectangle.bottom, expected[i].bottom) << i;
  }
  EXPECT_EQ(saver.MainWindow(), saver.Monitor(0).window);
  EXPECT_NE(saver.Monitor(1).window, saver.Monitor(0).window);
}

}  // namespace
