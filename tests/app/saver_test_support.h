// A framework object whose run mode comes from a given command line, with
// its state open to the tests, and helpers to drive the real message queue.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "app/saver_app.h"
#include "platform/host.h"
#include "platform/win32.h"
#include "tests/support/temp_dir.h"

// Saver windows are announced to other processes through the runtime
// directory; tests running side by side each get their own.
inline void UseOwnRuntimeDirectory() {
  namespace fs = std::filesystem;
  const auto* test = testing::UnitTest::GetInstance()->current_test_info();
  // Parameterised tests have slashes in their names; a folder name has none.
  std::string name = std::string("runtime-") + test->test_suite_name() + "." + test->name();
  for (char& c : name)
    if (c == '/') c = '_';
  const fs::path dir = velmora::test::FreshTestDir(name);
  fs::permissions(dir, fs::perms::owner_all, fs::perm_options::replace);
  setenv("XDG_RUNTIME_DIR", dir.c_str(), 1);
}

class TestSaver : public CSaverApp {
 public:
  using CSaverApp::framesCounted;
  using CSaverApp::presentParameters;
  using CSaverApp::presentedFrameParity;
  using CSaverApp::verifyPassword;
  using CSaverApp::windows9x;

  // The build's log switch only picks the default; tests choose for themselves.
  TestSaver() { logSwitch = false; }
  // Turns the run log on (as the build switch would); call before CreateFor.
  void EnableLog() { logSwitch = true; }

  // The hooks around a device reset, recorded in call order.
  void InvalidateDeviceObjects() override { resetHooks += "invalidate "; }
  void RestoreDeviceObjects() override { resetHooks += "restore "; }
  std::string resetHooks;

  // Creates the saver as the given switch would, ready to take messages.
  void CreateFor(const std::string& saverSwitch) {
    UseOwnRuntimeDirectory();
    const char* argv[] = {"velmora3d", saverSwitch.c_str()};
    platform::host::SetCommandLineFromArgv(saverSwitch.empty() ? 1 : 2, argv);
    Create(GetModuleHandleA(nullptr));
  }

  // True once Shutdown has run (the Direct3D object is gone then).
  bool WasShutDown() { return QuitRequested() && Enumeration().Direct3D() == nullptr; }

  // The device goes before its window, as at the end of Run.
  ~TestSaver() override {
    Shutdown();
    if (MainWindow() != nullptr && IsWindow(MainWindow())) DestroyWindow(MainWindow());
  }
};

// Dispatches every message waiting in this thread's queue.
inline void PumpMessages() {
  MSG message{};
  while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
    TranslateMessage(&message);
    DispatchMessageA(&message);
  }
}
