// SDL events pushed under the offscreen driver come out as the messages Windows would send.
#include <SDL.h>
#include <gtest/gtest.h>

#include <vector>

#include "platform/win32.h"
#include "platform/win32/backends/sdl_bridge.h"

namespace {

// What InputProc has seen, in order of arrival. The Input tests do not dispatch what Next()
// returns, so an entry added after SetUp was sent straight to the procedure.
std::vector<MSG> g_sent;

LRESULT CALLBACK InputProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg == WM_ACTIVATEAPP || msg == WM_SYSCOMMAND || msg == WM_CLOSE)
    g_sent.push_back(MSG{hwnd, msg, wParam, lParam, 0, {}});
  // Default handling would destroy the window. WM_SYSCOMMAND is recorded but still goes on to
  // DefWindowProcA, which turns SC_CLOSE into WM_CLOSE.
  if (msg == WM_CLOSE) return 1;
  return DefWindowProcA(hwnd, msg, wParam, lParam);
}

class Input : public ::testing::Test {
 protected:
  void SetUp() override {
    // The fixture is built anew for each test, but a class name can be registered only once per
    // process.
    static bool registered = false;
    if (!registered) {
      WNDCLASSA wc{};
      // Without this style a second click arrives as another WM_LBUTTONDOWN and not as
      // WM_LBUTTONDBLCLK.
      wc.style = CS_DBLCLKS;
      wc.lpfnWndProc = InputProc;
      wc.lpszClassName = "InputTest";
      ASSERT_NE(RegisterClassA(&wc), 0);
      registered = true;
    }
    hwnd_ = CreateWindowExA(0, "InputTest", "in", WS_POPUP | WS_VISIBLE, 0, 0, 200, 100, nullptr, nullptr, nullptr,
                            nullptr);
    ASSERT_NE(hwnd_, nullptr);
    // SDL events name their window by this id, so each pushed event must carry it to reach hwnd_.
    id_ = SDL_GetWindowID(platform::win32::SdlWindowFromHwnd(hwnd_));
    MSG m;
    while (PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&m);
    // Creating and showing the window may already have produced messages; the queue is drained
    // first and the record cleared after, so a test sees only its own.
    g_sent.clear();
  }
  void TearDown() override { DestroyWindow(hwnd_); }

  // The next input message for our window, skipping paint requests.
  MSG Next() {
    MSG m{};
    while (PeekMessageA(&m, hwnd_, 0, 0, PM_REMOVE))
      if (m.message != WM_PAINT) return m;
    // An empty queue gives an all-zero message, whose number is WM_NULL. Some tests ignore the
    // result and call Next() only to have their pushed events processed.
    return MSG{};
  }

  // SDL_PushEvent returns 1 when the event is queued, 0 when a filter drops it and a negative
  // value on error.
  void Push(SDL_Event e) { ASSERT_EQ(SDL_PushEvent(&e), 1); }

  HWND hwnd_ = nullptr;
  Uint32 id_ = 0;
};

TEST_F(Input, MouseMessagesCarryClientCoordinatesAndKeyFlags) {
  SDL_Event e{};
  e.type = SDL_MOUSEBUTTONDOWN;
  // The fields are type, timestamp, window, mouse, button, state, clicks, padding, x and y: a
  // single press at (12, 34). SDL_Event is a union whose members all begin with the type, so
  // setting e.type before or after this makes no difference.
  e.button = SDL_MouseButtonEvent{SDL_MOUSEBUTTONDOWN, 0, id_, 0, SDL_BUTTON_LEFT, SDL_PRESSED, 1, 0, 12, 34};
  Push(e);
  e.type = SDL_MOUSEMOTION;
  e.motion = SDL_MouseMotionEvent{SDL_MOUSEMOTION, 0, id_, 0, SDL_BUTTON_LMASK, 15, 36, 3, 2};
  Push(e);
  e.button = SDL_MouseButtonEvent{SDL_MOUSEBUTTONUP, 0, id_, 0, SDL_BUTTON_LEFT, SDL_RELEASED, 1, 0, 15, 36};
  e.type = SDL_MOUSEBUTTONUP;
  Push(e);
  e.button = SDL_MouseButtonEvent{SDL_MOUSEBUTTONDOWN, 0, id_, 0, SDL_BUTTON_RIGHT, SDL_PRESSED, 1, 0, 1, 2};
  e.type = SDL_MOUSEBUTTONDOWN;
  Push(e);
  e.button = SDL_MouseButtonEvent{SDL_MOUSEBUTTONDOWN, 0, id_, 0, SDL_BUTTON_MIDDLE, SDL_PRESSED, 1, 0, 3, 4};
  Push(e);
  // A click count of 2 marks a double click. The right and middle buttons were never released, so
  // their flags must still be set.
  e.button = SDL_MouseButtonEvent{SDL_MOUSEBUTTONDOWN, 0, id_, 0, SDL_BUTTON_LEFT, SDL_PRESSED, 2, 0, 5, 6};
  Push(e);

  // The flags give the buttons held after the event: a press includes its own button, while the
  // release at (15, 36) leaves none.
  const struct {
    UINT message;
    WPARAM flags;
    int x, y;
  } expected[] = {
      {WM_LBUTTONDOWN, MK_LBUTTON, 12, 34},
      {WM_MOUSEMOVE, MK_LBUTTON, 15, 36},
      {WM_LBUTTONUP, 0, 15, 36},
      {WM_RBUTTONDOWN, MK_RBUTTON, 1, 2},
      {WM_MBUTTONDOWN, MK_RBUTTON | MK_MBUTTON, 3, 4},
      {WM_LBUTTONDBLCLK, MK_LBUTTON | MK_RBUTTON | MK_MBUTTON, 5, 6},
  };
  for (const auto& x : expected) {
    MSG m = Next();
    EXPECT_EQ(m.message, x.message);
    EXPECT_EQ(m.hwnd, hwnd_);
    // The mask drops MK_SHIFT and MK_CONTROL, which this test does not control.
    EXPECT_EQ(m.wParam & (MK_LBUTTON | MK_RBUTTON | MK_MBUTTON), x.flags) << m.message;
    EXPECT_EQ(GET_X_LPARAM(m.lParam), x.x);
    EXPECT_EQ(GET_Y_LPARAM(m.lParam), x.y);
  }
}

TEST_F(Input, KeysBecomeVirtualKeyCodes) {
  // The left arrow shares scan code 0x4B with the keypad's 4, and only the extended bit tells them
  // apart. Alt turns Tab into a system key; F10 is one even without a modifier.
  const struct {
    SDL_Scancode scancode;
    Uint16 mod;
    UINT message;
    WPARAM vk;
    unsigned scan;
    bool extended;
  } cases[] = {
      {SDL_SCANCODE_ESCAPE, KMOD_NONE, WM_KEYDOWN, VK_ESCAPE, 0x01, false},
      {SDL_SCANCODE_A, KMOD_NONE, WM_KEYDOWN, 'A', 0x1E, false},
      {SDL_SCANCODE_7, KMOD_NONE, WM_KEYDOWN, '7', 0x08, false},
      {SDL_SCANCODE_SPACE, KMOD_NONE, WM_KEYDOWN, VK_SPACE, 0x39, false},
      {SDL_SCANCODE_RETURN, KMOD_NONE, WM_KEYDOWN, VK_RETURN, 0x1C, false},
      {SDL_SCANCODE_LEFT, KMOD_NONE, WM_KEYDOWN, VK_LEFT, 0x4B, true},
      {SDL_SCANCODE_F1, KMOD_NONE, WM_KEYDOWN, VK_F1, 0x3B, false},
      {SDL_SCANCODE_LSHIFT, KMOD_LSHIFT, WM_KEYDOWN, VK_SHIFT, 0x2A, false},
      {SDL_SCANCODE_TAB, KMOD_LALT, WM_SYSKEYDOWN, VK_TAB, 0x0F, false},
      {SDL_SCANCODE_F10, KMOD_NONE, WM_SYSKEYDOWN, VK_F10, 0x44, false},
  };
  for (const auto& c : cases) {
    SDL_Event e{};
    e.type = SDL_KEYDOWN;
    e.key.type = SDL_KEYDOWN;
    e.key.windowID = id_;
    e.key.state = SDL_PRESSED;
    e.key.keysym.scancode = c.scancode;
    e.key.keysym.sym = SDL_GetKeyFromScancode(c.scancode);
    e.key.keysym.mod = c.mod;
    Push(e);
    MSG m = Next();
    EXPECT_EQ(m.message, c.message) << SDL_GetScancodeName(c.scancode);
    EXPECT_EQ(m.wParam, c.vk) << SDL_GetScancodeName(c.scancode);
    // lParam packs the repeat count in bits 0-15, the scan code in 16-23, the extended flag in 24,
    // the previous state in 30 and the release flag in 31. A first press of the left arrow is thus
    // 0x014B0001.
    EXPECT_EQ(m.lParam & 0xFFFF, 1);
    EXPECT_EQ((m.lParam >> 16) & 0xFF, static_cast<LPARAM>(c.scan));
    EXPECT_EQ(((m.lParam >> 24) & 1) != 0, c.extended);
    EXPECT_EQ((m.lParam >> 30) & 3, 0);  // a first press
  }
  SDL_Event up{};
  up.type = SDL_KEYUP;
  up.key = SDL_KeyboardEvent{SDL_KEYUP, 0, id_, SDL_RELEASED, 0, 0, 0, {SDL_SCANCODE_A, SDLK_a, KMOD_NONE, 0}};
  Push(up);
  MSG m = Next();
  EXPECT_EQ(m.message, WM_KEYUP);
  EXPECT_EQ(m.wParam, static_cast<WPARAM>('A'));
  // A release has both top bits set: the key was down and is now going up. LPARAM is signed, so
  // the cast keeps bit 31 from being extended into the shifted value.
  EXPECT_EQ(static_cast<uint32_t>(m.lParam) >> 30, 3u);
}

TEST_F(Input, TranslateMessagePostsCharacters) {
  // Virtual key codes for letters are the capitals; with no Shift held, 'Q' must come out as the
  // character 'q'. It is posted to the queue, where Next() finds it.
  MSG key{hwnd_, WM_KEYDOWN, 'Q', 1, 0, {}};
  EXPECT_TRUE(TranslateMessage(&key));
  MSG m = Next();
  EXPECT_EQ(m.message, WM_CHAR);
  EXPECT_EQ(m.wParam, static_cast<WPARAM>('q'));
  MSG other{hwnd_, WM_USER, 0, 0, 0, {}};
  EXPECT_FALSE(TranslateMessage(&other));
}

TEST_F(Input, FocusLossDeactivatesTheApplicationOnce) {
  SDL_Event e{};
  e.type = SDL_WINDOWEVENT;
  e.window.windowID = id_;
  e.window.event = SDL_WINDOWEVENT_FOCUS_GAINED;
  Push(e);
  // Called for its side effect: peeking processes the pushed event, and the activation is sent to
  // InputProc during that call.
  Next();
  ASSERT_FALSE(g_sent.empty());
  EXPECT_EQ(g_sent.back().message, WM_ACTIVATEAPP);
  EXPECT_EQ(g_sent.back().wParam, static_cast<WPARAM>(TRUE));
  // The counter is compared with this snapshot, so deactivations counted earlier do not matter.
  auto before = platform::win32::GetWindowActivity(hwnd_);
  EXPECT_TRUE(before.focused);
  g_sent.clear();

  e.window.event = SDL_WINDOWEVENT_FOCUS_LOST;
  Push(e);
  Next();
  // Exactly one entry: a repeated WM_ACTIVATEAPP for a single loss of focus would fail here.
  ASSERT_EQ(g_sent.size(), 1u);
  EXPECT_EQ(g_sent[0].message, WM_ACTIVATEAPP);
  EXPECT_EQ(g_sent[0].wParam, static_cast<WPARAM>(FALSE));
  auto after = platform::win32::GetWindowActivity(hwnd_);
  EXPECT_FALSE(after.focused);
  EXPECT_FALSE(after.appActive);
  EXPECT_EQ(after.deactivations, before.deactivations + 1);
}

TEST_F(Input, CloseBoxIsASystemCommandThatBecomesWmClose) {
  SDL_Event e{};
  e.type = SDL_WINDOWEVENT;
  e.window.windowID = id_;
  e.window.event = SDL_WINDOWEVENT_CLOSE;
  Push(e);
  Next();
  // The order matters: the system command comes first, and its default handling sends WM_CLOSE.
  ASSERT_EQ(g_sent.size(), 2u);
  EXPECT_EQ(g_sent[0].message, WM_SYSCOMMAND);
  EXPECT_EQ(g_sent[0].wParam, SC_CLOSE);
  EXPECT_EQ(g_sent[1].message, WM_CLOSE);
  EXPECT_TRUE(IsWindow(hwnd_));  // the procedure refused WM_CLOSE
}

}  // namespace

namespace {

// Set by the test before each round and read by CursorProc while messages are processed.
bool g_keepHidden = false;
LRESULT CALLBACK CursorProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  // TRUE ends the handling of WM_SETCURSOR, so DefWindowProcA does not get to put the class cursor
  // back.
  if (msg == WM_SETCURSOR && g_keepHidden) return TRUE;
  return DefWindowProcA(hwnd, msg, wParam, lParam);
}

// A hidden pointer comes back over a window whose class has a cursor, unless the window
// procedure answers WM_SETCURSOR itself, as the full-screen saver does.
TEST(Cursor, ClassCursorReturnsUnlessTheWindowKeepsItHidden) {
  WNDCLASSA wc{};
  wc.lpfnWndProc = CursorProc;
  wc.lpszClassName = "CursorTest";
  wc.hCursor = LoadCursorA(nullptr, IDC_ARROW);
  ASSERT_NE(RegisterClassA(&wc), 0);
  HWND hwnd = CreateWindowExA(0, "CursorTest", "c", WS_POPUP | WS_VISIBLE, 0, 0, 50, 50, nullptr, nullptr, nullptr,
                              nullptr);
  ASSERT_NE(hwnd, nullptr);
  const Uint32 id = SDL_GetWindowID(platform::win32::SdlWindowFromHwnd(hwnd));
  for (bool keepHidden : {true, false}) {
    g_keepHidden = keepHidden;
    // Each round hides the pointer again, so its outcome does not depend on the round before.
    // SDL_QUERY below reads the state without changing it.
    SetCursor(nullptr);
    EXPECT_EQ(SDL_ShowCursor(SDL_QUERY), SDL_DISABLE);
    SDL_Event e{};
    e.type = SDL_MOUSEMOTION;
    // Motion over the window is what prompts WM_SETCURSOR; the loop below processes it before the
    // pointer is checked.
    e.motion = SDL_MouseMotionEvent{SDL_MOUSEMOTION, 0, id, 0, 0, 5, 5, 1, 1};
    SDL_PushEvent(&e);
    MSG m;
    while (PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&m);
    EXPECT_EQ(SDL_ShowCursor(SDL_QUERY), keepHidden ? SDL_DISABLE : SDL_ENABLE);
  }
  DestroyWindow(hwnd);
}

}  // namespace
