// Window classes, creation and destruction, geometry and per-window data.
#include <algorithm>

#include "platform/win32/backends.h"
#include "platform/win32/errors.h"
#include "platform/win32/find_window_internal.h"
#include "platform/win32/gdi.h"
#include "platform/win32/input.h"
#include "platform/win32/resources.h"
#include "platform/win32/timer_internal.h"
#include "platform/win32/window_table.h"

namespace platform::win32 {
namespace {

// Frame metrics of the classic theme: caption 19, sizing frame 4, dialog frame 3, border 1.
constexpr LONG kCaption = 19;
constexpr LONG kSizingFrame = 4;
constexpr LONG kDialogFrame = 3;
constexpr LONG kBorder = 1;

// Computes how far the client area lies inside the window rectangle on each side. One base frame
// is chosen, the thickest style winning, and the extended edges add to it. WS_OVERLAPPEDWINDOW
// gives 4 on the left, right and bottom, and 4 + 19 = 23 on top.
RECT FrameInsets(DWORD style, DWORD exStyle) {
  LONG frame = 0;
  if (style & WS_THICKFRAME)
    frame = kSizingFrame;
  else if ((style & WS_DLGFRAME) || (exStyle & WS_EX_DLGMODALFRAME))
    frame = kDialogFrame;
  else if (style & WS_BORDER)
    frame = kBorder;
  if (exStyle & WS_EX_CLIENTEDGE) frame += 2;
  if (exStyle & WS_EX_STATICEDGE) frame += 1;
  RECT r{frame, frame, frame, frame};
  // WS_CAPTION is WS_BORDER and WS_DLGFRAME together, so both bits must be set; a plain nonzero
  // test would give a caption to a window with just a border.
  if ((style & WS_CAPTION) == WS_CAPTION) r.top += kCaption;
  return r;
}

// Tears down a window and everything it owns or contains. The order matters: the procedure hears
// WM_DESTROY while the native window still exists, and the record leaves the table last so that
// the handle is still listed during WM_NCDESTROY.
void DestroyRecursive(const std::shared_ptr<WindowRecord>& w) {
  if (w->destroyed) return;
  // Set before any message goes out, so a procedure that calls DestroyWindow again from WM_DESTROY
  // returns at the check above instead of recursing.
  w->destroyed = true;
  // Owned windows and children go first; each gets WM_DESTROY before its native window goes.
  for (const auto& other : AllWindows())
    if (other != w && (other->owner == w->handle || other->parent == w->handle)) DestroyRecursive(other);
  SendToWindow(w->handle, WM_DESTROY, 0, 0);
  // Timers go before the record does, so no WM_TIMER is made later for a dead handle.
  if (w->queue) KillTimersOfWindow(*w->queue, w->handle);
  if (w->backend) w->backend->destroy(*w);
  UnpublishWindow(*w);
  SendToWindow(w->handle, WM_NCDESTROY, 0, 0);
  RemoveWindowRecord(w->handle);
}

}  // namespace

void DestroyWindowFromBackend(HWND hwnd) {
  // The local shared pointer keeps the record alive while DestroyRecursive takes it out of the
  // table. A handle that is already gone is ignored.
  if (auto w = FindWindowRecord(hwnd)) {
    w->backend = nullptr;  // the native window is already gone
    DestroyRecursive(w);
  }
}

}  // namespace platform::win32

using namespace platform::win32;

ATOM WINAPI RegisterClassA(const WNDCLASSA* lpWndClass) {
  // The name must be a string, not an atom.
  if (!lpWndClass || !lpWndClass->lpszClassName || IS_INTRESOURCE(lpWndClass->lpszClassName) ||
      !lpWndClass->lpfnWndProc) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  const ATOM atom = AddClassRecord(*lpWndClass);
  if (!atom) SetLastError(ERROR_CLASS_ALREADY_EXISTS);
  return atom;
}

// Builds the record, makes the native window, enters the record into the table and only then talks
// to the window procedure: WM_NCCREATE, WM_CREATE, WM_SIZE, WM_MOVE, and WM_SHOWWINDOW if the
// window starts visible. Failures before the table entry just drop the record; later ones need
// DestroyRecursive.
HWND WINAPI CreateWindowExA(DWORD dwExStyle, LPCSTR lpClassName, LPCSTR lpWindowName, DWORD dwStyle, int X, int Y,
                            int nWidth, int nHeight, HWND hWndParent, HMENU hMenu, HINSTANCE hInstance,
                            LPVOID lpParam) {
  auto w = std::make_shared<WindowRecord>();
  ClassRecord c;
  if (!FindClassRecord(lpClassName, &c)) {
    SetLastError(ERROR_CANNOT_FIND_WND_CLASS);
    return nullptr;
  }
  // Class settings are copied into the window, so replacing the procedure through GWLP_WNDPROC
  // affects this window alone.
  w->className = c.name;
  w->classStyle = c.wc.style;
  w->classCursor = c.wc.hCursor;
  w->classIcon = c.wc.hIcon;
  w->classBackground = c.wc.hbrBackground;
  w->proc = c.wc.lpfnWndProc;
  const bool child = (dwStyle & WS_CHILD) != 0;
  if (child && !hWndParent) {
    SetLastError(ERROR_TLW_WITH_WSCHILD);
    return nullptr;
  }
  // A parent may be one of our own live windows or a foreign X window id. A null parent passes
  // this check and the next.
  if (hWndParent && IsOwnHandle(hWndParent) && !FindWindowRecord(hWndParent)) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return nullptr;
  }
  if (hWndParent && !IsOwnHandle(hWndParent) && !IsForeignHandle(hWndParent)) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return nullptr;
  }
  // The default marker in X overrides Y as well, and in nWidth overrides nHeight; a marker in Y or
  // nHeight alone is not looked at.
  if (X == CW_USEDEFAULT) X = Y = 100;
  if (nWidth == CW_USEDEFAULT) {
    nWidth = 640;
    nHeight = 480;
  }
  w->title = lpWindowName ? lpWindowName : "";
  w->style = dwStyle;
  w->exStyle = dwExStyle;
  w->instance = hInstance;
  if (child) {
    w->parent = hWndParent;
    // For a child, the menu argument carries the control id instead of a menu.
    w->controlId = static_cast<LONG_PTR>(reinterpret_cast<uintptr_t>(hMenu));
  } else {
    w->owner = hWndParent;
  }
  // Negative sizes count as 0, so right and bottom never fall below left and top.
  w->windowRect = RECT{X, Y, X + std::max(nWidth, 0), Y + std::max(nHeight, 0)};
  w->insets = FrameInsets(dwStyle, dwExStyle);
  // The window belongs to the creating thread: its timers and messages use this queue.
  w->queue = CurrentQueue();
  w->handle = NewWindowHandle();

  // A child of one of our own windows matches neither case and keeps a null back end, which is why
  // later code tests `backend` before each call.
  if (!child)
    w->backend = &kSdlBackend;
  else if (IsForeignHandle(hWndParent))
    w->backend = &kX11ChildBackend;
  if (w->backend && !w->backend->create(*w)) return nullptr;  // the back end set the error
  InsertWindowRecord(w);

  // The initialiser is positional and the structure lists height before width and y before x, the
  // reverse of the parameters.
  CREATESTRUCTA cs{lpParam, hInstance, hMenu, hWndParent, nHeight, nWidth, Y, X, static_cast<LONG>(dwStyle),
                   lpWindowName, lpClassName, dwExStyle};
  // Points to a local structure, so a window procedure may use it only while handling the two
  // creation messages.
  LPARAM csParam = reinterpret_cast<LPARAM>(&cs);
  // The procedure can refuse twice: with 0 from WM_NCCREATE, in which case WM_CREATE is not sent,
  // or with -1 from WM_CREATE. Either way the window still receives WM_DESTROY and WM_NCDESTROY.
  if (!SendToWindow(w->handle, WM_NCCREATE, 0, csParam) || SendToWindow(w->handle, WM_CREATE, 0, csParam) == -1) {
    DestroyRecursive(w);
    return nullptr;
  }
  if (!child) PublishWindow(*w);
  RECT client;
  GetClientRect(w->handle, &client);
  SendToWindow(w->handle, WM_SIZE, SIZE_RESTORED, MAKELPARAM(client.right, client.bottom));
  // Reports the client area's corner, not the frame's: a WS_OVERLAPPEDWINDOW at (100, 100) sends
  // (104, 123).
  SendToWindow(w->handle, WM_MOVE, 0, MAKELPARAM(w->windowRect.left + w->insets.left, w->windowRect.top + w->insets.top));
  if (dwStyle & WS_VISIBLE) {
    // Cleared so that the style reads as hidden until ShowWindow has sent WM_SHOWWINDOW and sets
    // the bit itself.
    w->style &= ~WS_VISIBLE;
    ShowWindow(w->handle, SW_SHOW);
  }
  return w->handle;
}

BOOL WINAPI DestroyWindow(HWND hWnd) {
  auto w = FindWindowRecord(hWnd);
  if (!w) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return FALSE;
  }
  DestroyRecursive(w);
  return TRUE;
}

LRESULT WINAPI DefWindowProcA(HWND hWnd, UINT Msg, WPARAM wParam, LPARAM lParam) {
  switch (Msg) {
    case WM_NCCREATE:
      // Zero here would make CreateWindowExA give up, so procedures that pass this message on
      // depend on TRUE.
      return TRUE;
    case WM_CLOSE:
      DestroyWindow(hWnd);
      return 0;
    case WM_PAINT:
      // Clears the paint request; a window that leaves WM_PAINT to this default would otherwise
      // stay marked as needing paint.
      ValidateRect(hWnd, nullptr);
      return 0;
    case WM_ERASEBKGND:
      // wParam holds the device context to fill. Without a class brush nothing is drawn.
      if (auto w = FindWindowRecord(hWnd); w && w->classBackground) {
        RECT client;
        GetClientRect(hWnd, &client);
        FillRect(reinterpret_cast<HDC>(wParam), &client, w->classBackground);
      }
      return 1;
    case WM_SYSCOMMAND:
      // The low four bits are not part of the command, so 0xF063 still means SC_CLOSE (0xF060).
      // Closing passes through WM_SYSCOMMAND, WM_CLOSE and DestroyWindow, and as the first two are
      // messages, the program can step in at either one.
      if ((wParam & 0xFFF0) == SC_CLOSE) SendMessageA(hWnd, WM_CLOSE, 0, 0);
      if ((wParam & 0xFFF0) == SC_MINIMIZE) ShowWindow(hWnd, SW_MINIMIZE);
      if ((wParam & 0xFFF0) == SC_RESTORE) ShowWindow(hWnd, SW_RESTORE);
      return 0;
    case WM_SYSKEYDOWN:
      // Alt+F4 closes the window, as the system menu's accelerator does.
      if (wParam == 0x73 /* VK_F4 */) SendMessageA(hWnd, WM_SYSCOMMAND, SC_CLOSE, 0);
      return 0;
    case WM_SETCURSOR:
      // TRUE means the cursor has been set; outside the client area, or without a class cursor,
      // the answer is FALSE.
      if (auto w = FindWindowRecord(hWnd); w && LOWORD(lParam) == 1 /* HTCLIENT */ && w->classCursor) {
        SetCursor(w->classCursor);
        return TRUE;
      }
      return FALSE;
    case WM_MOUSEACTIVATE:
      return 1;  // MA_ACTIVATE
    default:
      return 0;
  }
}

// Grows a client rectangle to the window rectangle around it, using the same insets as
// CreateWindowExA. For WS_OVERLAPPEDWINDOW, (0, 0, 640, 480) becomes (-4, -23, 644, 484); a menu
// moves the top on to -42.
BOOL WINAPI AdjustWindowRectEx(LPRECT lpRect, DWORD dwStyle, BOOL bMenu, DWORD dwExStyle) {
  if (!lpRect) return FALSE;
  RECT in = FrameInsets(dwStyle, dwExStyle);
  lpRect->left -= in.left;
  lpRect->top -= in.top;
  lpRect->right += in.right;
  lpRect->bottom += in.bottom;
  if (bMenu) lpRect->top -= 19;
  return TRUE;
}

BOOL WINAPI AdjustWindowRect(LPRECT lpRect, DWORD dwStyle, BOOL bMenu) {
  return AdjustWindowRectEx(lpRect, dwStyle, bMenu, 0);
}

BOOL WINAPI GetClientRect(HWND hWnd, LPRECT lpRect) {
  if (!lpRect) return FALSE;
  // Foreign windows have no record, so they must be handled before the table lookup, which would
  // reject them.
  if (IsForeignHandle(hWnd)) {
    int width = 0, height = 0;
    if (!ForeignWindowSize(ForeignWindowId(hWnd), &width, &height)) {
      SetLastError(ERROR_INVALID_WINDOW_HANDLE);
      return FALSE;
    }
    *lpRect = RECT{0, 0, width, height};
    return TRUE;
  }
  auto w = FindWindowRecord(hWnd);
  if (!w) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return FALSE;
  }
  *lpRect = ClientRect(*w);
  return TRUE;
}

BOOL WINAPI GetWindowRect(HWND hWnd, LPRECT lpRect) {
  auto w = FindWindowRecord(hWnd);
  if (!w || !lpRect) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return FALSE;
  }
  *lpRect = w->windowRect;
  // A child's rectangle is kept relative to its parent; report it in screen terms.
  if (w->parent && IsOwnHandle(w->parent)) {
    // The recursion brings the parent into screen terms first, so nested children add up. A parent
    // at (100, 100) with insets 4 and 23 puts a child stored at (10, 10) at (114, 133).
    RECT pr;
    if (GetWindowRect(w->parent, &pr)) {
      auto p = FindWindowRecord(w->parent);
      LONG dx = pr.left + (p ? p->insets.left : 0), dy = pr.top + (p ? p->insets.top : 0);
      lpRect->left += dx;
      lpRect->right += dx;
      lpRect->top += dy;
      lpRect->bottom += dy;
    }
  }
  return TRUE;
}

// Returns whether the window was visible before.
BOOL WINAPI ShowWindow(HWND hWnd, int nCmdShow) {
  auto w = FindWindowRecord(hWnd);
  if (!w) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return FALSE;
  }
  const bool wasVisible = w->visible;
  // Every command except SW_HIDE counts as showing, the minimising ones included.
  const bool show = nCmdShow != SW_HIDE;
  if (show != wasVisible) {
    // Sent only on a real change and before `visible` is updated, so the procedure still sees the
    // old state.
    SendToWindow(hWnd, WM_SHOWWINDOW, show, 0);
    w->visible = show;
    if (show)
      w->style |= WS_VISIBLE;
    else
      w->style &= ~WS_VISIBLE;
    if (w->backend) w->backend->show(*w, show);
    if (show) w->needsPaint = true;
  }
  const bool minimize = nCmdShow == SW_MINIMIZE || nCmdShow == SW_SHOWMINIMIZED || nCmdShow == SW_SHOWMINNOACTIVE;
  // Hiding leaves the minimised state alone. Any show command outside the three above restores a
  // minimised window, SW_SHOW included.
  if (minimize != w->minimized && show) {
    w->minimized = minimize;
    if (minimize) ++w->deactivations;
    if (w->backend) w->backend->setGeometry(*w);
    RECT client;
    GetClientRect(hWnd, &client);
    SendToWindow(hWnd, WM_SIZE, minimize ? SIZE_MINIMIZED : SIZE_RESTORED, MAKELPARAM(client.right, client.bottom));
  }
  return wasVisible;
}

BOOL WINAPI ValidateRect(HWND hWnd, const RECT*) {
  auto w = FindWindowRecord(hWnd);
  if (!w) return FALSE;
  // The rectangle is ignored: there is one flag for the whole window, so validating a part
  // validates everything.
  w->needsPaint = false;
  return TRUE;
}

BOOL WINAPI EnableWindow(HWND hWnd, BOOL bEnable) {
  auto w = FindWindowRecord(hWnd);
  if (!w) return FALSE;
  BOOL wasDisabled = !w->enabled;
  w->enabled = bEnable != FALSE;
  if (bEnable)
    w->style &= ~WS_DISABLED;
  else
    w->style |= WS_DISABLED;
  // Equality here means the state flipped: disabled before (1) and enabled now (1), or enabled
  // before (0) and disabled now (0). Repeating the current state sends nothing.
  if (wasDisabled == w->enabled) SendToWindow(hWnd, WM_ENABLE, w->enabled, 0);
  return wasDisabled;
}

BOOL WINAPI IsWindowEnabled(HWND hWnd) {
  auto w = FindWindowRecord(hWnd);
  return w && w->enabled;
}

HWND WINAPI GetParent(HWND hWnd) {
  auto w = FindWindowRecord(hWnd);
  if (!w) return nullptr;
  // The current style bit decides which link is reported, not how the window was created.
  return (w->style & WS_CHILD) ? w->parent : w->owner;
}

HWND WINAPI GetWindow(HWND hWnd, UINT uCmd) {
  auto w = FindWindowRecord(hWnd);
  if (!w) return nullptr;
  if (uCmd == GW_OWNER) return w->owner;
  if (uCmd == GW_CHILD)
    for (const auto& other : AllWindows())
      if (other->parent == hWnd) return other->handle;
  return nullptr;
}

BOOL WINAPI IsWindow(HWND hWnd) {
  if (IsForeignHandle(hWnd)) {
    int width, height;
    // Existence is the only question here, so the size that comes back is thrown away.
    return ForeignWindowSize(ForeignWindowId(hWnd), &width, &height);
  }
  return FindWindowRecord(hWnd) != nullptr;
}

BOOL WINAPI IsChild(HWND hWndParent, HWND hWnd) { return IsDescendant(hWndParent, hWnd); }

BOOL WINAPI IsWindowVisible(HWND hWnd) { return IsShown(hWnd); }

BOOL WINAPI IsIconic(HWND hWnd) {
  auto w = FindWindowRecord(hWnd);
  return w && w->minimized;
}

// Swaps one per-window value and returns the previous one. GWLP_HWNDPARENT can be read but not
// set, so it ends in the default case.
LONG_PTR WINAPI SetWindowLongPtrA(HWND hWnd, int nIndex, LONG_PTR dwNewLong) {
  auto w = FindWindowRecord(hWnd);
  if (!w) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return 0;
  }
  LONG_PTR old = 0;
  switch (nIndex) {
    case GWLP_USERDATA:
      old = w->userData;
      w->userData = dwNewLong;
      break;
    case GWLP_WNDPROC:
      old = reinterpret_cast<LONG_PTR>(w->proc);
      w->proc = reinterpret_cast<WNDPROC>(dwNewLong);
      break;
    case GWLP_ID:
      old = w->controlId;
      w->controlId = dwNewLong;
      break;
    case GWLP_HINSTANCE:
      old = reinterpret_cast<LONG_PTR>(w->instance);
      w->instance = reinterpret_cast<HINSTANCE>(dwNewLong);
      break;
    case GWL_STYLE:
      old = static_cast<LONG_PTR>(w->style);
      w->style = static_cast<DWORD>(dwNewLong);
      break;
    case GWL_EXSTYLE:
      old = static_cast<LONG_PTR>(w->exStyle);
      w->exStyle = static_cast<DWORD>(dwNewLong);
      break;
    default:
      SetLastError(ERROR_INVALID_PARAMETER);
      return 0;
  }
  // The old value may itself be 0, so the cleared error code is what tells success from failure.
  SetLastError(ERROR_SUCCESS);
  return old;
}

LONG_PTR WINAPI GetWindowLongPtrA(HWND hWnd, int nIndex) {
  auto w = FindWindowRecord(hWnd);
  if (!w) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return 0;
  }
  switch (nIndex) {
    case GWLP_USERDATA: return w->userData;
    case GWLP_WNDPROC: return reinterpret_cast<LONG_PTR>(w->proc);
    case GWLP_ID: return w->controlId;
    case GWLP_HINSTANCE: return reinterpret_cast<LONG_PTR>(w->instance);
    case GWLP_HWNDPARENT: return reinterpret_cast<LONG_PTR>(GetParent(hWnd));
    case GWL_STYLE: return static_cast<LONG_PTR>(w->style);
    case GWL_EXSTYLE: return static_cast<LONG_PTR>(w->exStyle);
    default:
      SetLastError(ERROR_INVALID_PARAMETER);
      return 0;
  }
}

BOOL WINAPI SetWindowTextA(HWND hWnd, LPCSTR lpString) {
  auto w = FindWindowRecord(hWnd);
  if (!w) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return FALSE;
  }
  w->title = lpString ? lpString : "";
  if (w->backend) w->backend->setTitle(*w);
  // Top-level windows were published at creation, so a new title has to be published again;
  // children never were.
  if (!(w->style & WS_CHILD)) PublishWindow(*w);
  return TRUE;
}

int WINAPI GetWindowTextA(HWND hWnd, LPSTR lpString, int nMaxCount) {
  auto w = FindWindowRecord(hWnd);
  if (!w || !lpString || nMaxCount <= 0) return 0;
  // One place is kept for the terminator, which string::copy does not write. With nMaxCount 4, the
  // title "Editor" yields "Edi" and the result 3.
  int n = std::min<int>(static_cast<int>(w->title.size()), nMaxCount - 1);
  w->title.copy(lpString, static_cast<size_t>(n));
  lpString[n] = '\0';
  return n;
}
