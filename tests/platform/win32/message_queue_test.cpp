/*
 * Posts window messages, thread messages and timers to the test thread's own queue and checks the
 * order, filtering and return values with which PeekMessageA and GetMessageA hand them back. The
 * tests share that one queue and the g_seen log, so the fixture makes a fresh hidden window and
 * empties both before a test, then destroys the window and empties the queue again. Fetching a
 * message does not run RecordingProc; a posted one gets there through DispatchMessageA.
 */
#include <gtest/gtest.h>

#include <vector>

#include "platform/win32.h"

namespace {

std::vector<UINT> g_seen;

LRESULT CALLBACK RecordingProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  g_seen.push_back(msg);
  return DefWindowProcA(hwnd, msg, wParam, lParam);
}

class MessageQueue : public ::testing::Test {
 protected:
  void SetUp() override {
    static bool registered = false;
    // A class name can be registered once per process while SetUp runs for each test, so a second
    // RegisterClassA would return 0 and fail the assertion.
    if (!registered) {
      WNDCLASSA wc{};
      wc.lpfnWndProc = RecordingProc;
      wc.lpszClassName = "QueueTest";
      ASSERT_NE(RegisterClassA(&wc), 0);
      registered = true;
    }
    hwnd_ = CreateWindowExA(0, "QueueTest", "q", WS_POPUP, 0, 0, 64, 64, nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(hwnd_, nullptr);
    // Creating the window may itself send or queue messages, so the queue is drained first and the
    // log cleared last.
    Drain();
    g_seen.clear();
  }
  void TearDown() override {
    DestroyWindow(hwnd_);
    // Thread messages and a pending WM_QUIT belong to the thread, not to the window, so they would
    // outlive hwnd_ and turn up in the next test.
    Drain();
  }
  static void Drain() {
    MSG m;
    while (PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE)) {
    }
  }
  HWND hwnd_ = nullptr;
};

TEST_F(MessageQueue, PostedMessagesComeOutInOrderAndNoRemoveLeavesThem) {
  ASSERT_TRUE(PostMessageA(hwnd_, WM_USER + 1, 10, 20));
  ASSERT_TRUE(PostMessageA(hwnd_, WM_USER + 2, 11, 21));
  // A null window posts to the calling thread itself: the message keeps its place in the order but
  // comes back with a null hwnd.
  ASSERT_TRUE(PostMessageA(nullptr, WM_USER + 3, 12, 22));
  MSG m{};
  ASSERT_TRUE(PeekMessageA(&m, nullptr, 0, 0, PM_NOREMOVE));
  EXPECT_EQ(m.message, WM_USER + 1u);
  ASSERT_TRUE(PeekMessageA(&m, nullptr, 0, 0, PM_NOREMOVE));
  EXPECT_EQ(m.message, WM_USER + 1u);  // still there

  const struct {
    UINT message;
    HWND hwnd;
    WPARAM wParam;
  } expected[] = {{WM_USER + 1, hwnd_, 10}, {WM_USER + 2, hwnd_, 11}, {WM_USER + 3, nullptr, 12}};
  for (const auto& e : expected) {
    ASSERT_EQ(GetMessageA(&m, nullptr, 0, 0), TRUE);
    EXPECT_EQ(m.message, e.message);
    EXPECT_EQ(m.hwnd, e.hwnd);
    EXPECT_EQ(m.wParam, e.wParam);
  }
  EXPECT_FALSE(PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE));
}

TEST_F(MessageQueue, FiltersByWindowAndRange) {
  PostMessageA(nullptr, WM_USER + 1, 0, 0);
  PostMessageA(hwnd_, WM_USER + 2, 0, 0);
  PostMessageA(hwnd_, WM_USER + 9, 0, 0);
  MSG m{};
  ASSERT_TRUE(PeekMessageA(&m, hwnd_, 0, 0, PM_REMOVE));  // skips the thread message
  EXPECT_EQ(m.message, WM_USER + 2u);
  // Both ends of the range count: 5 to 10 takes the +9 message and passes over the +1 message,
  // which is still waiting.
  ASSERT_TRUE(PeekMessageA(&m, nullptr, WM_USER + 5, WM_USER + 10, PM_REMOVE));
  EXPECT_EQ(m.message, WM_USER + 9u);
  // A window of -1 selects messages that have no window, which is how the thread message skipped
  // above is fetched.
  ASSERT_TRUE(PeekMessageA(&m, reinterpret_cast<HWND>(-1), 0, 0, PM_REMOVE));
  EXPECT_EQ(m.message, WM_USER + 1u);
}

TEST_F(MessageQueue, QuitComesAfterPostedMessagesAndEndsGetMessage) {
  // Quit is requested first yet fetched last, because WM_QUIT is reported once no posted message
  // is waiting.
  PostQuitMessage(3);
  PostMessageA(hwnd_, WM_USER, 0, 0);
  MSG m{};
  ASSERT_EQ(GetMessageA(&m, nullptr, 0, 0), TRUE);
  EXPECT_EQ(m.message, WM_USER);
  ASSERT_TRUE(PeekMessageA(&m, nullptr, 0, 0, PM_NOREMOVE));
  EXPECT_EQ(m.message, WM_QUIT);
  EXPECT_EQ(GetMessageA(&m, nullptr, 0, 0), FALSE);
  EXPECT_EQ(m.message, WM_QUIT);
  EXPECT_EQ(m.wParam, 3u);
  EXPECT_FALSE(PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE));  // taken once only
}

TEST_F(MessageQueue, DispatchReachesTheWindowProcedure) {
  PostMessageA(hwnd_, WM_USER + 7, 0, 0);
  MSG m{};
  ASSERT_TRUE(GetMessageA(&m, nullptr, 0, 0));
  DispatchMessageA(&m);
  ASSERT_FALSE(g_seen.empty());
  EXPECT_EQ(g_seen.back(), WM_USER + 7u);
}

TEST_F(MessageQueue, TimersFireWithTheirIdsUntilKilled) {
  ASSERT_NE(SetTimer(hwnd_, 7, 20, nullptr), 0u);
  ASSERT_NE(SetTimer(hwnd_, 1, 10, nullptr), 0u);
  std::vector<UINT_PTR> ids;
  MSG m{};
  while (ids.size() < 6 && GetMessageA(&m, nullptr, 0, 0)) {
    if (m.message == WM_TIMER && m.hwnd == hwnd_) ids.push_back(m.wParam);
  }
  EXPECT_NE(std::count(ids.begin(), ids.end(), 7u), 0);
  EXPECT_NE(std::count(ids.begin(), ids.end(), 1u), 0);
  EXPECT_TRUE(KillTimer(hwnd_, 1));
  EXPECT_FALSE(KillTimer(hwnd_, 1));
  ids.clear();
  while (ids.size() < 3 && GetMessageA(&m, nullptr, 0, 0))
    if (m.message == WM_TIMER) ids.push_back(m.wParam);
  EXPECT_EQ(std::count(ids.begin(), ids.end(), 1u), 0);
  EXPECT_TRUE(KillTimer(hwnd_, 7));
  EXPECT_FALSE(KillTimer(nullptr, 12345));
}

TEST_F(MessageQueue, PostedMessagesComeBeforeAnExpiredTimer) {
  SetTimer(hwnd_, 2, 10, nullptr);
  Sleep(30);
  PostMessageA(hwnd_, WM_USER, 0, 0);
  MSG m{};
  ASSERT_TRUE(GetMessageA(&m, nullptr, 0, 0));
  EXPECT_EQ(m.message, WM_USER);
  ASSERT_TRUE(GetMessageA(&m, nullptr, 0, 0));
  EXPECT_EQ(m.message, WM_TIMER);
  EXPECT_EQ(m.wParam, 2u);
  // One expiry makes one message, however long it waited.
  EXPECT_FALSE(PeekMessageA(&m, nullptr, WM_TIMER, WM_TIMER, PM_REMOVE));
  KillTimer(hwnd_, 2);
}

int g_timerProcCalls = 0;
void CALLBACK CountingTimerProc(HWND, UINT, UINT_PTR, DWORD) { ++g_timerProcCalls; }

TEST_F(MessageQueue, TimerProcedureRunsOnDispatch) {
  g_timerProcCalls = 0;
  // Without a window the id passed in is ignored and a new one is chosen, so the returned id is
  // what WM_TIMER carries and what KillTimer needs.
  UINT_PTR id = SetTimer(nullptr, 0, 10, CountingTimerProc);
  ASSERT_NE(id, 0u);
  MSG m{};
  ASSERT_TRUE(GetMessageA(&m, nullptr, 0, 0));
  EXPECT_EQ(m.message, WM_TIMER);
  EXPECT_EQ(m.wParam, id);
  DispatchMessageA(&m);
  EXPECT_EQ(g_timerProcCalls, 1);
  EXPECT_TRUE(KillTimer(nullptr, id));
}

TEST_F(MessageQueue, DestroyingAWindowDropsItsTimers) {
  HWND other = CreateWindowExA(0, "QueueTest", "t", WS_POPUP, 0, 0, 8, 8, nullptr, nullptr, nullptr, nullptr);
  SetTimer(other, 5, 10, nullptr);
  DestroyWindow(other);
  Sleep(20);
  MSG m{};
  EXPECT_FALSE(PeekMessageA(&m, nullptr, WM_TIMER, WM_TIMER, PM_REMOVE));
  // A handle that names no window gives -1, which is neither TRUE nor FALSE; a loop testing only
  // for nonzero would take it for a message.
  EXPECT_EQ(GetMessageA(&m, reinterpret_cast<HWND>(0x10000000000 + 999999), 0, 0), -1);
}

}  // namespace
