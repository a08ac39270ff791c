// Saver windows, the input rules that end a run, and the Windows 9x saver
// password.
#include <cstring>

#include "app/saver_app.h"

namespace {

// Windows calls a plain function, so messages are passed on to the one application object. Until
// g_saverApp is set they get default handling, and then even WM_CREATE would miss SaverWindowProc.
LRESULT CALLBACK StaticSaverWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (g_saverApp == nullptr) return DefWindowProcA(window, message, wParam, lParam);
  return g_saverApp->SaverWindowProc(window, message, wParam, lParam);
}

// The full DISPLAY_DEVICEA in bytes: 4 for cb, 32 name, 128 string, 4 flags, 128 id and 128 key
// make 424.
constexpr DWORD kDisplayDeviceSize = 424;
constexpr WPARAM kSuspend = 4;  // PBT_APMSUSPEND

typedef DWORD(WINAPI* ChangePasswordFunction)(LPCSTR provider, HWND parent, DWORD reserved1, PVOID reserved2);

// GetProcAddress gives a generic function pointer; going through void (*)()
// states that the cast to the real signature is intended.
template <typename Function>
Function ProcAddress(HMODULE module, const char* name) {
  return reinterpret_cast<Function>(reinterpret_cast<void (*)()>(GetProcAddress(module, name)));
}

// Copies at most 127 characters, so the terminator still fits; a longer description is cut.
void CopyDescription(char (&target)[128], const char* source) {
  const size_t length = strnlen(source, sizeof target - 1);
  std::memcpy(target, source, length);
  target[length] = '\0';
}

}  // namespace

// Rebuilds the monitor table from entry 0. Mirroring drivers use up a device index but no entry,
// so i can run ahead of monitorCount. An adapter that is not part of the desktop still gets an
// entry, with descriptions but an empty rectangle and a null monitor.
void CSaverApp::EnumerateMonitors() {
  monitorCount = 0;
  for (DWORD i = 0; monitorCount < kMaxMonitors; ++i) {
    DISPLAY_DEVICEA adapter{};
    adapter.cb = kDisplayDeviceSize;
    if (!EnumDisplayDevicesA(nullptr, i, &adapter, 0)) break;
    if (adapter.StateFlags & DISPLAY_DEVICE_MIRRORING_DRIVER) continue;

    DISPLAY_DEVICEA monitorDevice{};
    monitorDevice.cb = kDisplayDeviceSize;
    EnumDisplayDevicesA(adapter.DeviceName, 0, &monitorDevice, 0);

    MonitorInfo& entry = monitors[monitorCount];
    entry = MonitorInfo{};
    CopyDescription(entry.adapterDescription, adapter.DeviceString);
    CopyDescription(entry.monitorDescription, monitorDevice.DeviceString);
    if (adapter.StateFlags & DISPLAY_DEVICE_ATTACHED_TO_DESKTOP) {
      DEVMODEA displayMode{};
      displayMode.dmSize = sizeof displayMode;
      EnumDisplaySettingsA(adapter.DeviceName, ENUM_CURRENT_SETTINGS, &displayMode);
      const bool primary = (adapter.StateFlags & DISPLAY_DEVICE_PRIMARY_DEVICE) != 0;
      // The primary monitor defines the origin of the virtual desktop, and the others are placed
      // relative to it. A 1280 pixel wide monitor to its left has dmPosition.x = -1280 and spans
      // -1280 to 0.
      entry.rectangle.left = primary ? 0 : displayMode.dmPosition.x;
      entry.rectangle.top = primary ? 0 : displayMode.dmPosition.y;
      entry.rectangle.right = entry.rectangle.left + static_cast<LONG>(displayMode.dmPelsWidth);
      entry.rectangle.bottom = entry.rectangle.top + static_cast<LONG>(displayMode.dmPelsHeight);
      // Stays null when the rectangle touches no monitor; CreateSaverWindows skips such entries.
      entry.monitor = MonitorFromRect(&entry.rectangle, MONITOR_DEFAULTTONULL);
    }
    ++monitorCount;
  }
}

// Full mode reads the table EnumerateMonitors fills, so that has to run first. WM_CREATE arrives
// while CreateWindowExA is still running, so mode and g_saverApp must be set before this call too.
HRESULT CSaverApp::CreateSaverWindows() {
  WNDCLASSA windowClass{};
  windowClass.style = CS_HREDRAW | CS_VREDRAW;
  windowClass.lpfnWndProc = StaticSaverWindowProc;
  windowClass.hInstance = instance;
  windowClass.hIcon = LoadIconA(instance, MAKEINTRESOURCEA(kSaverIconId));
  windowClass.hCursor = LoadCursorA(nullptr, IDC_ARROW);
  windowClass.hbrBackground = static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH));
  windowClass.lpszClassName = kSaverWindowClass;
  RegisterClassA(&windowClass);

  if (mode == Preview) {
    RECT area{};
    GetClientRect(parentWindow, &area);
    AdjustWindowRect(&area, WS_CHILD | WS_VISIBLE, FALSE);
    mainWindow = CreateWindowExA(0, kSaverWindowClass, kSaverWindowTitle, WS_CHILD | WS_VISIBLE, area.left, area.top,
                                 area.right - area.left, area.bottom - area.top, parentWindow, nullptr, instance,
                                 nullptr);
  } else if (mode == Test) {
    RECT area{50, 50, 50 + runOptions.testClientWidth, 50 + runOptions.testClientHeight};
    const DWORD style = WS_VISIBLE | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX;
    // Grows the rectangle outwards by the frame and caption, so that the client area keeps the
    // requested size. For 800 x 600 the client rectangle is 50, 50, 850, 650, and the window
    // itself starts further left and higher.
    AdjustWindowRect(&area, style, FALSE);
    mainWindow = CreateWindowExA(0, kSaverWindowClass, kSaverWindowTitle, style, area.left, area.top,
                                 area.right - area.left, area.bottom - area.top, nullptr, nullptr, instance, nullptr);
  } else if (mode == Full) {
    mainWindow = nullptr;
    for (int i = 0; i < monitorCount; ++i) {
      MonitorInfo& entry = monitors[i];
      if (entry.monitor == nullptr) continue;
      const RECT& r = entry.rectangle;
      // The first window gets no owner and becomes mainWindow; the later ones are owned by it, so
      // destroying mainWindow destroys them as well.
      entry.window = CreateWindowExA(WS_EX_TOPMOST, kSaverWindowClass, kSaverWindowTitle, WS_POPUP | WS_VISIBLE,
                                     r.left, r.top, r.right - r.left, r.bottom - r.top, mainWindow, nullptr,
                                     instance, nullptr);
      if (entry.window == nullptr) return E_FAIL;
      if (mainWindow == nullptr) mainWindow = entry.window;
    }
  }
  // In full mode this also catches a table without a single usable monitor.
  if (mainWindow == nullptr) return E_FAIL;
  SetCursor(nullptr);
  return S_OK;
}

// A case that breaks goes on to DefaultWindowProc at the end; a case that returns keeps the
// message from it.
LRESULT CSaverApp::SaverWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_CREATE:
      if (mode == Preview) previewBitmap = LoadBitmapA(instance, MAKEINTRESOURCEA(kPreviewBitmapId));
      break;
    case WM_PAINT:
      if (mode == Preview) {
        PAINTSTRUCT paint{};
        HDC target = BeginPaint(window, &paint);
        if (previewBitmap != nullptr) {
          BITMAP size{};
          GetObjectA(previewBitmap, sizeof size, &size);
          HDC memory = CreateCompatibleDC(target);
          HGDIOBJ previous = SelectObject(memory, previewBitmap);
          BitBlt(target, 0, 0, size.bmWidth, size.bmHeight, memory, 0, 0, SRCCOPY);
          // The memory context must let go of previewBitmap before it is deleted, as the bitmap is
          // needed again for the next paint.
          SelectObject(memory, previous);
          DeleteDC(memory);
        }
        EndPaint(window, &paint);
        return 0;
      }
      break;
    case WM_USER:
      // Starts a one-shot delay: the first tick, 500 ms later, clears previewWait and kills the
      // timer.
      SetTimer(window, kPreviewTimerId, 500, nullptr);
      break;
    case WM_TIMER:
      if (wParam == kPreviewTimerId) {
        previewWait = false;
        KillTimer(window, kPreviewTimerId);
      } else if (wParam == kFrameRateTimerId) {
        // The frames counted since the last tick become the figure DrawOverlay shows, and counting
        // starts again.
        framesPerSecond = framesCounted;
        framesCounted = 0;
      }
      break;
    case WM_CLOSE:
    case WM_DESTROY:
      quit = true;
      // The preview loop sleeps in GetMessageA: a child destroyed with its host's window
      // must wake it, or the process would outlive the window for ever.
      if (message == WM_DESTROY && mode == Preview) PostQuitMessage(0);
      return 1;
    case WM_SETCURSOR:
      // The window class has an arrow cursor, which default handling would bring back at the next
      // mouse move.
      if (mode == Full) return 1;
      break;
    case WM_MOUSEMOVE:
      // Counts messages, not distance: the first ones arrive as the windows appear.
      if (mode != Preview && settings.exitOnMouseMove) {
        --mouseMoveAllowance;
        // An allowance of 3 lets three messages pass (2, 1, 0) and the fourth interrupts.
        if (mouseMoveAllowance < 0) return Interrupt();
      }
      break;
    case WM_KEYDOWN:
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN:
    case WM_MBUTTONDOWN:
      if (mode != Test) return Interrupt();
      break;
    case WM_ACTIVATEAPP:
      if (wParam == FALSE && mode != Test) return Interrupt();
      break;
    case WM_POWERBROADCAST:
      // With a password check loaded, a suspend does not interrupt the run, so no prompt comes up
      // for it.
      if (wParam == kSuspend && verifyPassword == nullptr) return Interrupt();
      break;
    case WM_SYSCOMMAND:
      // Interrupt's result is returned even when it is 0, so after a refused password the command
      // is still dropped.
      if (mode == Full &&
          (wParam == SC_CLOSE || wParam == SC_NEXTWINDOW || wParam == SC_PREVWINDOW || wParam == SC_SCREENSAVE))
        return Interrupt();
      break;
    default:
      break;
  }
  return DefaultWindowProc(window, message, wParam, lParam);
}

// Ends the run if it may end: 1 after Shutdown, 0 when the saver goes on. Preview ignores
// interruptions, and test mode ends without a password. Only full screen on Windows 9x with a
// loaded verifier asks first.
int CSaverApp::Interrupt() {
  if (mode != Test && mode != Full) return 0;
  if (windows9x && mode == Full && verifyPassword != nullptr) {
    // An even number of presents since creation or reset leaves the system's
    // password dialog on the surface that is on screen.
    if (presentedFrameParity == 0 && device != nullptr) device->Present(nullptr, nullptr, nullptr, nullptr);
    if (verifyPassword(mainWindow)) {
      Shutdown();
      return 1;
    }
    // The password was refused, so the state is put back for drawing. With the allowance at 0 the
    // very next mouse move asks again. The parity is 1 on both paths: it was 1 already, or the
    // extra present made it odd.
    SetCursor(nullptr);
    mouseMoveAllowance = 0;
    presentedFrameParity = 1;
    // Restarts the frame clock, so the time spent in the dialog does not count as one long frame.
    lastFrameTime = static_cast<float>(timeGetTime());
    return 0;
  }
  Shutdown();
  return 1;
}

// Leaves verifyPassword null unless the setting is on, the library loads and the function is
// found; with null, Interrupt ends the run without asking. The module stays loaded because
// verifyPassword points into it.
void CSaverApp::LoadPasswordVerifier() {
  HKEY key = nullptr;
  DWORD disposition = 0;
  if (RegCreateKeyExA(HKEY_CURRENT_USER, "Control Panel\\Desktop", 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_READ,
                      nullptr, &key, &disposition) != ERROR_SUCCESS)
    return;
  DWORD usePassword = 0;
  DWORD size = sizeof usePassword;
  DWORD type = 0;
  // The size passed in limits the read to four bytes; a longer value makes the query fail and
  // counts as no password.
  if (RegQueryValueExA(key, "ScreenSaveUsePassword", nullptr, &type, reinterpret_cast<BYTE*>(&usePassword), &size) ==
          ERROR_SUCCESS &&
      usePassword != 0) {
    passwordModule = LoadLibraryA("PASSWORD.CPL");
    if (passwordModule != nullptr)
      verifyPassword = ProcAddress<VerifyPasswordFunction>(passwordModule, "VerifyScreenSavePwd");
  }
  RegCloseKey(key);
}

// Does nothing if the library or its function is absent. The library is freed only after change
// returns, because its code runs until then.
void CSaverApp::ChangeSaverPassword() {
  HMODULE module = LoadLibraryA("MPR.DLL");
  if (module == nullptr) return;
  auto change = ProcAddress<ChangePasswordFunction>(module, "PwdChangePasswordA");
  if (change != nullptr) change("SCRSAVE", parentWindow, 0, nullptr);
  FreeLibrary(module);
}
