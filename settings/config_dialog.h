// The configuration dialog (resource 2003) and the About box (resource 235): which control
// shows which setting. The dialog procedures themselves are members of the application
// object (app/saver_app.h), whose settings and catalogue they edit.
#pragma once

#include <span>

#include "platform/win32.h"

inline constexpr int kConfigDialogId = 2003;
inline constexpr int kAboutDialogId = 235;

// Controls of the configuration dialog.
inline constexpr int kModeListId = 1011;
inline constexpr int kUseDesktopId = 1012;
inline constexpr int kAllMonitorsId = 1013;
inline constexpr int kVolumeSliderId = 1020;
inline constexpr int kMusicId = 1021;
inline constexpr int kSfxId = 1022;
inline constexpr int kVolumeLabelId = 1023;
inline constexpr int kShowTimeId = 1043;
inline constexpr int kShowFpsId = 1044;
inline constexpr int kExitOnMouseMoveId = 1045;
inline constexpr int kGammaSliderId = 1046;
inline constexpr int kSampleListId = 1047;
inline constexpr int kVisitId = 1061;
inline constexpr int kAboutId = 1062;
inline constexpr int kRestoreDefaultsId = 1063;
inline constexpr int kGammaLabelId = 1106;
inline constexpr int kClock24HId = 1110;
inline constexpr int kClock12HId = 1111;

enum class SettingControlKind {
  CheckBox,    // checked when the flag is on
  RadioPair,   // the first of two radio buttons checked when on, the second when off
  Trackbar,    // the position is the value, over the setting's range
  ModeList,    // a drop-down list of the catalogue's modes
  SampleList,  // a drop-down list of the catalogue's multisample types
};

struct SettingControl {
  const char* setting;  // the name of a row of the settings table
  SettingControlKind kind;
  int controlId;
  int offControlId;  // RadioPair: the button checked when the flag is off
};

// Every row of the settings table, with the control that shows it.
std::span<const SettingControl> SettingControls();

INT_PTR CALLBACK AboutDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
