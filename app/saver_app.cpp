#include "app/saver_app.h"

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <thread>

#include "app/command_line.h"
#include "app/frame_pacer.h"
#include "app/frame_timer.h"
#include "app/harness/frame_capture.h"
#include "app/saver_message.h"
#include "effects/random.h"
#include "d3d/gamma.h"
#include "model/texture_store.h"
#include "platform/d3dx8.h"
#include "platform/host.h"

CSaverApp* g_saverApp = nullptr;

namespace {

constexpr D3DCOLOR kBaseFrameColour = 0xFF0000FF;
constexpr std::chrono::milliseconds kPaceNap(4);
constexpr std::chrono::milliseconds kSleepStep(1);

}  // namespace

namespace {

bool EndRequested() { return platform::host::EndRequested(); }

void WriteToLog(void* log, const std::string& line) { static_cast<SaverLog*>(log)->Write(line); }

}  // namespace

CSaverApp::CSaverApp() : settings(DefaultSettings()), enumeration(&log) {
  g_saverApp = this;
  // From the first moment on, SIGTERM, SIGINT and SIGHUP end the run through Shutdown.
  platform::host::CatchEndSignals();
  SetTextureStoreLog(WriteToLog, &log);
  for (TextureRecord& glyph : glyphTextures) glyph.index = -1;
}

CSaverApp::~CSaverApp() {
  if (g_saverApp == this) g_saverApp = nullptr;
}

SaverMode CSaverApp::ParseCommandLine(const char* commandLine) {
  return ::ParseCommandLine(commandLine, &parentWindow);
}

void CSaverApp::Create(HINSTANCE moduleInstance) {
  PreCreate();
  if (runOptions.seed) crt::srand(*runOptions.seed);
  SetMessagesToStandardError(runOptions.messagesToStandardError);
  InitCommonControls();
  instance = moduleInstance;
  mode = ParseCommandLine(GetCommandLineA());

  log.SetEnabled(logSwitch);
  if (mode == Preview || mode == Test || mode == Full) log.Open("Saver_Log.txt");
  if (mode == Config) log.Open("Config_Log.txt");

  if (EndRequested()) return;
  canRun = enumeration.Init() == 0;
  startFailed = !canRun;
  // One saver at a time, and none while the configuration dialog is open; a host runs one
  // saver per monitor itself. The check and the saver's own windows are one step for
  // other processes, so two savers started at the same moment cannot both pass it. A
  // hosted run neither checks nor shows a window others could find: it takes no lock, and
  // so leaves no lock file behind.
  if (!runOptions.hosted) platform::host::LockWindowRecords();
  if (!runOptions.hosted &&
      (FindWindowA(kSaverWindowClass, nullptr) != nullptr || FindWindowA(nullptr, kConfigDialogTitle) != nullptr)) {
    canRun = false;
    anotherInstance = true;
  }
  if (canRun && !EndRequested()) {
    ProbeDevice();
    EnumerateMonitors();
  }
  if (canRun && !EndRequested() && (mode == Preview || mode == Test || mode == Full)) {
    if (FAILED(CreateSaverWindows())) log.Write("Cannot create Saver Window!");
    log.Write("Create Saver Window complete");
  }
  if (!runOptions.hosted) platform::host::UnlockWindowRecords();
  if (!canRun || EndRequested()) return;

  // A preview without its window (no parent handle, or a parent that has
  // gone) has nothing to show and nothing that would ever end it.
  if (mode == Preview && mainWindow == nullptr) canRun = false;

  if (mode == Preview && canRun) {
    // Let the host finish its own initialisation: the window procedure clears
    // the flag 500 ms after WM_USER.
    previewWait = true;
    PostMessageA(mainWindow, WM_USER, 0, 0);
    MSG message{};
    while (previewWait) {
      if (GetMessageA(&message, mainWindow, 0, 0) == 0) {
        PostQuitMessage(0);
        break;
      }
      TranslateMessage(&message);
      DispatchMessageA(&message);
    }
  }
}

int CSaverApp::Run() {
  if (!canRun) return 0;
  switch (mode) {
    case Config:
      ShowConfigDialog();
      break;
    case ChangePassword:
      ChangeSaverPassword();
      break;
    case Preview:
    case Full:
    case Test: {
      // A signal during Create, or while the settings are read, skips to the shutdown.
      if (!EndRequested()) ReadSettings(settings);
      if (!EndRequested()) ReadExtraSettings();
      if (runOptions.hosted) {
        settings.showFPS = runOptions.hostedShowFrameRate ? 1 : 0;
        settings.music = runOptions.hostedMusic ? 1 : 0;
      }
      enumeration.SelectMode(static_cast<UINT>(settings.width), static_cast<UINT>(settings.height),
                             settings.bitCount, static_cast<D3DMULTISAMPLE_TYPE>(settings.fsaa));
      const CurrentSelection& selected = enumeration.Selection();
      settings.width = static_cast<int>(selected.width);
      settings.height = static_cast<int>(selected.height);
      settings.bitCount = BitClassOf(selected.backBufferFormat);
      settings.fsaa = selected.multiSampleType;
      if (!EndRequested()) RunSaver();
      // A loop ended by WM_CLOSE or WM_QUIT has not shut down: release the
      // device, gamma and log before their window goes.
      if (mode != Preview) Shutdown();
      if (mainWindow != nullptr) DestroyWindow(mainWindow);
      mainWindow = nullptr;
      break;
    }
  }
  return 0;
}

int CSaverApp::RunSaver() {
  OSVERSIONINFOA version{};
  version.dwOSVersionInfoSize = sizeof version;
  windows9x = GetVersionExA(&version) && version.dwPlatformId == VER_PLATFORM_WIN32_WINDOWS;
  if (mode == Full && windows9x) LoadPasswordVerifier();

  if (mode != Preview) {
    if (EndRequested()) return 0;
    const DeviceCreation created = CreateD3DDevice(mainWindow);
    if (created != DeviceCreation::Created) {
      // Told to end meanwhile (a host that took its window back does so): nothing to report.
      if (EndRequested()) return 0;
      startFailed = true;
      SaverMessageBox(mainWindow,
                      created == DeviceCreation::NoDesktopMode ? "Cant get Desktop DisplayMode."
                                                               : "Could not find any compatible Direct3D\ndevices.",
                      "Error!", MB_ICONERROR);
      return 0;
    }
    // A signal during loading skips the rest: the loop below then quits at once.
    if (!EndRequested()) LoadGlyphTextures(device);
    if (!EndRequested()) LoadScene(device);
    if (!EndRequested()) PostLoad(device);
    if (!EndRequested()) LoadSound();
    log.Write("All Data Was Loaded.");
  }

  SetTimer(mainWindow, kFrameRateTimerId, 1000, nullptr);
  quit = false;
  lastFrameTime = static_cast<float>(timeGetTime());

  FramePacer pacer{std::chrono::microseconds(runOptions.frameDelayMicroseconds)};
  // Windows sleeps in steps of about 15.6 ms unless asked for finer ones: a frame that
  // waits a moment for its turn would miss the display's refresh.
  const bool paced = runOptions.frameDelayMicroseconds > 0 && mode != Preview;
  if (paced) timeBeginPeriod(1);
  MSG message{};
  while (message.message != WM_QUIT && !quit) {
    if (mode == Preview) {
      // Nothing is drawn between messages in preview: wait for them instead of polling.
      if (GetMessageA(&message, nullptr, 0, 0) <= 0) break;
      TranslateMessage(&message);
      DispatchMessageA(&message);
    } else if (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
      TranslateMessage(&message);
      DispatchMessageA(&message);
    } else if (const auto wait = pacer.Remaining(FramePacer::Clock::now()); wait > wait.zero()) {
      // In short naps, so that messages arriving meanwhile wait little; less than the
      // sleeps' step is yielded away rather than overslept.
      if (wait < kSleepStep)
        std::this_thread::yield();
      else
        std::this_thread::sleep_for(std::min<FramePacer::Clock::duration>(wait, kPaceNap));
    } else {
      pacer.FrameStarted(FramePacer::Clock::now());
      Step();
    }
  }
  if (paced) timeEndPeriod(1);
  return 0;
}

HRESULT CSaverApp::Step() {
  if (device == nullptr) return E_FAIL;
  float elapsed = static_cast<float>(timeGetTime()) - lastFrameTime;
  lastFrameTime = static_cast<float>(timeGetTime());
  if (elapsed < 0.0f) elapsed = 0.0f;

  const HRESULT level = device->TestCooperativeLevel();
  if (FAILED(level)) {
    HandleLostDevice(level);
    return level;
  }
  FrameMove(device, elapsed);
  Render(device);
  presentedFrameParity = 1 - presentedFrameParity;
  ++framesCounted;

  if (runOptions.capture != nullptr && runOptions.capture->Finished()) Shutdown();
  return 0;
}

void CSaverApp::Shutdown() {
  UnloadSound();
  if (device != nullptr) {
    D3DGAMMARAMP identity;
    FillIdentityRamp(&identity);
    device->SetGammaRamp(D3DSGR_CALIBRATE, &identity);
  }
  ReleaseTextures();
  FinalCleanup();
  if (device != nullptr) device->Release();
  device = nullptr;
  enumeration.Release();
  if (mainWindow != nullptr) KillTimer(mainWindow, kFrameRateTimerId);
  if (passwordModule != nullptr) FreeLibrary(passwordModule);
  passwordModule = nullptr;
  verifyPassword = nullptr;
  quit = true;
  log.Close();
}

void CSaverApp::PresentFrame(IDirect3DDevice8* target) {
  if (runOptions.capture != nullptr) runOptions.capture->CaptureFrame(target);
  target->Present(nullptr, nullptr, nullptr, nullptr);
}

LRESULT CSaverApp::DefaultWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  return DefWindowProcA(window, message, wParam, lParam);
}

HRESULT CSaverApp::FrameMove(IDirect3DDevice8* target, float) {
  const D3DXVECTOR3 eye(0.0f, 0.0f, -1.0f);
  const D3DXVECTOR3 at(0.0f, 0.0f, 0.0f);
  const D3DXVECTOR3 up(0.0f, 1.0f, 0.0f);
  D3DXMATRIX view;
  D3DXMatrixLookAtLH(&view, &eye, &at, &up);
  target->SetTransform(D3DTS_VIEW, &view);
  return 0;
}

HRESULT CSaverApp::Render(IDirect3DDevice8* target) {
  target->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, kBaseFrameColour, 1.0f, 0);
  target->BeginScene();
  DrawOverlay(target);
  target->EndScene();
  PresentFrame(target);
  return 0;
}
