// The application framework: one object owns the run mode, the windows, the
// settings, the Direct3D objects and the run log, and drives a saver run
// through a fixed sequence of virtual operations that the concrete saver
// overrides. The loop itself is not virtual.
#pragma once

#include "app/harness/run_options.h"
#include "app/saver_log.h"
#include "app/saver_mode.h"
#include "d3d/enumeration.h"
#include "model/texture_store.h"
#include "overlay/overlay.h"
#include "platform/d3d8.h"
#include "platform/win32.h"
#include "settings/settings.h"

inline constexpr char kSaverWindowClass[] = "XW D3D SS";
inline constexpr char kSaverWindowTitle[] = "D3D SS";
inline constexpr char kConfigDialogTitle[] = "Velmora 3D Screensaver Configuration";

inline constexpr UINT_PTR kPreviewTimerId = 1;
inline constexpr UINT_PTR kFrameRateTimerId = 7;
inline constexpr int kMouseMoveAllowance = 30;
inline constexpr int kPreviewBitmapId = 432;
inline constexpr int kSaverIconId = 224;

inline constexpr int kMaxMonitors = 9;

struct MonitorInfo {
  char adapterDescription[128];
  char monitorDescription[128];
  HMONITOR monitor;  // null when the device is not attached to the desktop
  RECT rectangle;
  HWND window;
};

typedef BOOL(WINAPI* VerifyPasswordFunction)(HWND window);

// What CreateD3DDevice came to.
enum class DeviceCreation : int {
  Created = 0,
  NoDesktopMode = 1,  // the desktop's display mode was unreadable while the desktop settings are on
  NoDevice = 2,       // neither the chosen nor the safe-mode parameters gave a device
};

class CSaverApp {
 public:
  CSaverApp();
  virtual ~CSaverApp();
  CSaverApp(const CSaverApp&) = delete;
  CSaverApp& operator=(const CSaverApp&) = delete;

  // The operations the concrete saver overrides, in slot order.
  virtual void PreCreate() {}
  virtual void ReadExtraSettings() {}
  virtual void WriteExtraSettings() {}
  virtual void SetExtraDefaults() {}
  virtual void InitExtraDialogControls(HWND) {}
  virtual int ExtraDialogCommand(HWND, UINT, WPARAM, LPARAM) { return 0; }
  virtual LRESULT DefaultWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
  virtual void LoadSound() {}
  virtual void UnloadSound() {}
  virtual void ProbeDevice() {}
  virtual HRESULT RestoreDeviceState(IDirect3DDevice8* device);
  virtual void ShowLoadingScreen(IDirect3DDevice8* device);
  virtual HRESULT LoadScene(IDirect3DDevice8*) { return 0; }
  virtual HRESULT PostLoad(IDirect3DDevice8*) { return 0; }
  virtual HRESULT FrameMove(IDirect3DDevice8* device, float elapsedMs);
  virtual HRESULT Render(IDirect3DDevice8* device);
  virtual HRESULT FinalCleanup() { return 0; }
  // Drop and re-create the objects the saver holds in the default pool,
  // around a device reset.
  virtual void InvalidateDeviceObjects() {}
  virtual void RestoreDeviceObjects() {}

  void Create(HINSTANCE instance);
  int Run();
  int RunSaver();
  HRESULT Step();
  void Shutdown();

  // Command line, windows and input.
  SaverMode ParseCommandLine(const char* commandLine);
  void EnumerateMonitors();
  HRESULT CreateSaverWindows();
  LRESULT SaverWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
  int Interrupt();
  void LoadPasswordVerifier();
  void ChangeSaverPassword();

  // The configuration dialog (settings/config_dialog.cpp).
  void ShowConfigDialog();
  INT_PTR ConfigDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
  void InitDialogControls(HWND dialog);
  void FillVideoModeControls(HWND dialog);

  // The device.
  // On `window`, of the adapter whose monitor the window covers (0 for the main window).
  DeviceCreation CreateD3DDevice(HWND window, UINT adapter = 0);
  void HandleLostDevice(HRESULT code);
  // Presents the whole back buffer (after handing it to the capture, if any).
  void PresentFrame(IDirect3DDevice8* device);

  // The overlay: the fifteen glyphs (once per run, after device creation) and
  // the read-outs drawn into the current scene.
  void LoadGlyphTextures(IDirect3DDevice8* device);
  void DrawOverlay(IDirect3DDevice8* device);
  // The clock as "hh:mm:ss", 24-hour, two digits each: the local time, or with a
  // clock start the start plus the frame time stepped so far.
  void ClockText(char text[9]) const;
  // Moves a started clock on by a frame's step.
  void AdvanceClock(double seconds) { clockStepped += seconds; }

  // How the run is driven from outside (hosted or headless), handed over before
  // Create. Each option is read where it acts, so tests may change them between steps.
  void SetRunOptions(const RunOptions& options) { runOptions = options; }

  bool CanRun() const { return canRun; }
  // True when Create found another saver window or the configuration dialog open.
  bool AnotherInstanceFound() const { return anotherInstance; }
  // True when the run could not start: no Direct3D, no display mode or no device.
  bool StartFailed() const { return startFailed; }
  bool QuitRequested() const { return quit; }
  HWND MainWindow() const { return mainWindow; }
  int MonitorCount() const { return monitorCount; }
  const MonitorInfo& Monitor(int index) const { return monitors[index]; }
  SaverSettings& Settings() { return settings; }
  D3DEnumeration& Enumeration() { return enumeration; }
  IDirect3DDevice8* Device() const { return device; }
  const D3DPRESENT_PARAMETERS& PresentParameters() const { return presentParameters; }
  int FramesPerSecond() const { return framesPerSecond; }
  int MouseMovesLeft() const { return mouseMoveAllowance; }

 protected:
  bool quit = false;
  bool canRun = false;
  bool anotherInstance = false;
  bool startFailed = false;
  HWND parentWindow = nullptr;
  SaverMode mode = Config;
  HINSTANCE instance = nullptr;
  HWND mainWindow = nullptr;
  MonitorInfo monitors[kMaxMonitors]{};
  int monitorCount = 0;
  HMODULE passwordModule = nullptr;
  VerifyPasswordFunction verifyPassword = nullptr;
  bool windows9x = false;
  bool previewWait = false;
  SaverSettings settings;
  int sfxOptionShown = 1;
  D3DEnumeration enumeration;
  IDirect3DDevice8* device = nullptr;
  BYTE glyphColour[3] = {255, 255, 255};
  TextureRecord glyphTextures[kGlyphCount]{};
  int overlayQuadId = -1;
  OverlayLayout overlayLayout{0.048f, 0.037f, 1.0f, 0.7f, 0.92f, 0.01f, 0.01f};
  int presentedFrameParity = 0;
  int framesPerSecond = 0;
  int framesCounted = 0;
  float lastFrameTime = 0.0f;
  HBITMAP previewBitmap = nullptr;
  int mouseMoveAllowance = kMouseMoveAllowance;
  D3DPRESENT_PARAMETERS presentParameters{};
  bool logSwitch = VELMORA_RUN_LOG != 0;
  SaverLog log;
  RunOptions runOptions;

 private:
  double clockStepped = 0.0;  // frame time since the clock start
};

// The one application object, for the static window and dialog procedures.
extern CSaverApp* g_saverApp;
