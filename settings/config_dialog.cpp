// The configuration dialog: the settings and the catalogue's video modes and antialiasing
// levels on the controls of dialog 2003, stored on OK, left alone on Cancel.
#include "settings/config_dialog.h"

#include <cstdio>
#include <string>

#include "app/saver_app.h"
#include "platform/host.h"

namespace {

constexpr SettingControl kSettingControls[] = {
    {"ShowFPS", SettingControlKind::CheckBox, kShowFpsId, 0},
    {"ExitOnMouseMove", SettingControlKind::CheckBox, kExitOnMouseMoveId, 0},
    {"ShowTime", SettingControlKind::CheckBox, kShowTimeId, 0},
    {"Music", SettingControlKind::CheckBox, kMusicId, 0},
    {"SFX", SettingControlKind::CheckBox, kSfxId, 0},
    {"MusicVolume", SettingControlKind::Trackbar, kVolumeSliderId, 0},
    {"Width", SettingControlKind::ModeList, kModeListId, 0},
    {"Height", SettingControlKind::ModeList, kModeListId, 0},
    {"BitCount", SettingControlKind::ModeList, kModeListId, 0},
    {"FSAA", SettingControlKind::SampleList, kSampleListId, 0},
    {"UseDesktopSettings", SettingControlKind::CheckBox, kUseDesktopId, 0},
    {"DigClock_24H", SettingControlKind::RadioPair, kClock24HId, kClock12HId},
    {"GmCntrl", SettingControlKind::Trackbar, kGammaSliderId, 0},
    {"AllMonitors", SettingControlKind::CheckBox, kAllMonitorsId, 0},
};

// Where "Visit..." goes: the product's address when the build names one, else the README.
#ifndef VELMORA_PRODUCT_URL
#define VELMORA_PRODUCT_URL ""
#endif
#ifndef VELMORA_README
#define VELMORA_README ""
#endif

const char* VisitAddress() { return VELMORA_PRODUCT_URL[0] != '\0' ? VELMORA_PRODUCT_URL : VELMORA_README; }

// The name must be a row of the settings table: FindSettingRow returns null for an unknown one,
// and the result is dereferenced without a test.
const SettingRow& Row(const char* name) { return *FindSettingRow(name); }

UINT Checked(int on) { return on ? BST_CHECKED : BST_UNCHECKED; }

// The trackbar's range and page, its range taken from the setting's row.
void SetUpTrackbar(HWND dialog, int id, const char* setting, int position, int page) {
  // The range goes in before the position because a trackbar clamps its position to the range it
  // has at that moment. For GmCntrl the row gives 10 to 200, so a position of 150 set first would
  // be cut to the control's default maximum of 100.
  const SettingRow& row = Row(setting);
  SendDlgItemMessageA(dialog, id, TBM_SETRANGE, TRUE, MAKELPARAM(row.minimum, row.maximum));
  SendDlgItemMessageA(dialog, id, TBM_SETPOS, TRUE, position);
  SendDlgItemMessageA(dialog, id, TBM_SETPAGESIZE, 0, page);
}

// A gamma of 100 shows as "Gamma Control: 100%"; the percent sign is joined on afterwards, which
// keeps it out of the format string.
void ShowGamma(HWND dialog, int gamma) {
  char text[64];
  std::snprintf(text, sizeof text, "Gamma Control: %i", gamma);
  SetDlgItemTextA(dialog, kGammaLabelId, (std::string(text) + "%").c_str());
}

// The volume slider and its label are usable while either music or sound effects are on, so this
// has to run again after a change to either flag.
void EnableVolume(HWND dialog, const SaverSettings& settings) {
  const BOOL on = settings.music || settings.sfx;
  EnableWindow(GetDlgItem(dialog, kVolumeSliderId), on);
  EnableWindow(GetDlgItem(dialog, kVolumeLabelId), on);
}

// The 24 and 12 hour buttons are greyed while the time is not shown; the stored choice itself
// stays as it is.
void EnableClockStyle(HWND dialog, const SaverSettings& settings) {
  EnableWindow(GetDlgItem(dialog, kClock24HId), settings.showTime);
  EnableWindow(GetDlgItem(dialog, kClock12HId), settings.showTime);
}

// Copies the catalogue's current selection into the video fields of the settings.
void TakeSelection(SaverSettings& settings, const CurrentSelection& selected) {
  // The settings take what the catalogue reports as selected, not what was asked of it, so OK
  // stores values that agree with the lists on screen.
  settings.width = static_cast<int>(selected.width);
  settings.height = static_cast<int>(selected.height);
  settings.bitCount = BitClassOf(selected.backBufferFormat);
  settings.fsaa = selected.multiSampleType;
}

// Windows calls a plain function, so the message reaches the member procedure through the global
// application object. Without that object FALSE is returned, which leaves the message to the
// default dialog handling.
INT_PTR CALLBACK ConfigDialogTrampoline(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  return g_saverApp ? g_saverApp->ConfigDialogProc(dialog, message, wParam, lParam) : FALSE;
}

}  // namespace

// The span refers to a table with static lifetime, so callers may keep it.
std::span<const SettingControl> SettingControls() { return kSettingControls; }

// Esc and the close box arrive as IDCANCEL, so they end the box just as OK does. TRUE for
// WM_INITDIALOG lets the dialog manager set the initial focus.
INT_PTR CALLBACK AboutDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
  if (message == WM_INITDIALOG) return TRUE;
  if (message == WM_COMMAND && (LOWORD(wParam) == IDOK || LOWORD(wParam) == IDCANCEL)) {
    EndDialog(dialog, LOWORD(wParam));
    return TRUE;
  }
  return FALSE;
}

void CSaverApp::ShowConfigDialog() {
  const INT_PTR result =
      DialogBoxParamA(instance, MAKEINTRESOURCEA(kConfigDialogId), mainWindow, ConfigDialogTrampoline, 0);
  mainWindow = nullptr;
  if (result != -1) return;
  const std::string file = platform::host::UserSettingsLocation();
  if (GetLastError() == ERROR_REQUIRES_INTERACTIVE_WINDOWSTATION)
    std::fprintf(stderr, "velmora3d: the configuration dialog needs a desktop session; the settings are in %s\n",
                 file.c_str());
  else
    std::fprintf(stderr, "velmora3d: the configuration dialog could not be opened (error %u); the settings are in %s\n",
                 static_cast<unsigned>(GetLastError()), file.c_str());
}

// Rebuilds both lists from the current adapter. The adapter's selected mode and multisample type
// must be set beforehand, since they decide which items are shown as chosen. Emptying the lists
// first lets Restore Defaults call this again without doubling the items.
void CSaverApp::FillVideoModeControls(HWND dialog) {
  AdapterInfo& adapter = enumeration.CurrentAdapter();

  SendDlgItemMessageA(dialog, kSampleListId, CB_RESETCONTENT, 0, 0);
  // Each item carries its position among the supported types, not its table index k. With k = 0, 1
  // and 3 supported, the items "None", "2 samples" and "4 samples" carry 0, 1 and 2.
  // ConfigDialogProc counts through the supported types in the same way to get back to k.
  int listed = 0;
  for (int k = 0; k < kMultiSampleTableSize; ++k) {
    if (!adapter.multiSampleSupported[k]) continue;
    char text[32];
    if (k == 0)
      std::snprintf(text, sizeof text, "None");
    else
      std::snprintf(text, sizeof text, "%i samples", k + 1);
    // CB_ADDSTRING returns the index where the text landed, and the data and selection are set
    // through that index, so they stay with their text even if the control sorts its items.
    const LRESULT item = SendDlgItemMessageA(dialog, kSampleListId, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text));
    SendDlgItemMessageA(dialog, kSampleListId, CB_SETITEMDATA, item, listed);
    if (MultiSampleTypeAt(k) == adapter.selectedMultiSample)
      SendDlgItemMessageA(dialog, kSampleListId, CB_SETCURSEL, item, 0);
    ++listed;
  }

  SendDlgItemMessageA(dialog, kModeListId, CB_RESETCONTENT, 0, 0);
  for (UINT i = 0; i < adapter.modeCount; ++i) {
    const ModeEntry& mode = adapter.modes[i];
    char text[64];
    std::snprintf(text, sizeof text, "%ld x %ld ", static_cast<long>(mode.width), static_cast<long>(mode.height));
    const std::string line = std::string(text) + (BitClassOf(mode.format) == 32 ? "32 bits" : "16 bits");
    const LRESULT item =
        SendDlgItemMessageA(dialog, kModeListId, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(line.c_str()));
    // The item data is the index into adapter.modes; the selection handler copies it straight into
    // selectedMode. An 800 by 600 mode of the 32-bit class reads "800 x 600 32 bits".
    SendDlgItemMessageA(dialog, kModeListId, CB_SETITEMDATA, item, static_cast<LPARAM>(i));
  }
  SendDlgItemMessageA(dialog, kModeListId, CB_SETCURSEL, adapter.selectedMode, 0);

  enumeration.SyncSelection();
}

// Carries the settings to the controls, both when the dialog opens and after Restore Defaults, so
// it must set every state afresh instead of relying on what the controls showed before.
void CSaverApp::InitDialogControls(HWND dialog) {
  // The sound effects box is left out here and handled below, together with the test that may hide
  // it.
  for (const SettingControl& c : kSettingControls)
    if (c.kind == SettingControlKind::CheckBox && c.controlId != kSfxId)
      CheckDlgButton(dialog, c.controlId, Checked(GetSetting(settings, Row(c.setting))));

  CheckDlgButton(dialog, kClock24HId, Checked(settings.digClock24H));
  CheckDlgButton(dialog, kClock12HId, Checked(!settings.digClock24H));
  EnableClockStyle(dialog, settings);

  SetUpTrackbar(dialog, kGammaSliderId, "GmCntrl", settings.gmCntrl, 1);
  ShowGamma(dialog, settings.gmCntrl);

  CheckDlgButton(dialog, kSfxId, Checked(settings.sfx));
  // When the option is not offered, the flag is cleared as well as the box hidden. The volume
  // slider then depends on music alone, and OK stores SFX as off.
  if (sfxOptionShown == 0) {
    settings.sfx = 0;
    ShowWindow(GetDlgItem(dialog, kSfxId), SW_HIDE);
  }

  // With the desktop's settings in use the mode list is greyed; the sample list stays usable.
  EnableWindow(GetDlgItem(dialog, kModeListId), !settings.useDesktopSettings);

  SetUpTrackbar(dialog, kVolumeSliderId, "MusicVolume", settings.musicVolume, 10);
  // This comes after the sound effects block because that block may have cleared settings.sfx.
  EnableVolume(dialog, settings);
}

INT_PTR CSaverApp::ConfigDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_INITDIALOG:
      mainWindow = dialog;
      SetWindowTextA(dialog, kConfigDialogTitle);
      ReadSettings(settings);
      SetExtraDefaults();
      ReadExtraSettings();
      log.Write("Read settings from reg complete.");
      enumeration.SelectMode(static_cast<UINT>(settings.width), static_cast<UINT>(settings.height),
                             settings.bitCount, static_cast<D3DMULTISAMPLE_TYPE>(settings.fsaa));
      TakeSelection(settings, enumeration.Selection());
      FillVideoModeControls(dialog);
      log.Write("Video mode controls init complete.");
      InitExtraDialogControls(dialog);
      log.Write("Dialog controls init complete.");
      InitDialogControls(dialog);
      log.Write("Def Dialog controls init complete.");
      log.Write("Create Config Window complete.");
      break;

    case WM_HSCROLL:
      // Every position change counts, whatever moved the thumb: a drag, a click in the
      // channel, the arrow keys, Page Up/Down, Home and End. The label always shows what
      // is stored.
      settings.musicVolume = static_cast<int>(SendDlgItemMessageA(dialog, kVolumeSliderId, TBM_GETPOS, 0, 0));
      settings.gmCntrl = static_cast<BYTE>(SendDlgItemMessageA(dialog, kGammaSliderId, TBM_GETPOS, 0, 0));
      ShowGamma(dialog, settings.gmCntrl);
      break;

    case WM_COMMAND: {
      const int id = LOWORD(wParam);
      const WORD code = HIWORD(wParam);
      if (code == CBN_SELENDOK && (id == kModeListId || id == kSampleListId)) {
        HWND list = reinterpret_cast<HWND>(lParam);
        const LRESULT item = SendMessageA(list, CB_GETCURSEL, 0, 0);
        if (item == CB_ERR) return TRUE;
        const LRESULT data = SendMessageA(list, CB_GETITEMDATA, static_cast<WPARAM>(item), 0);
        AdapterInfo& adapter = enumeration.CurrentAdapter();
        if (id == kModeListId) {
          adapter.selectedMode = static_cast<UINT>(data);
          enumeration.SyncSelection();
          const CurrentSelection& selected = enumeration.Selection();
          settings.width = static_cast<int>(selected.width);
          settings.height = static_cast<int>(selected.height);
          settings.bitCount = BitClassOf(selected.backBufferFormat);
        } else {
          int position = 0;
          for (int k = 0; k < kMultiSampleTableSize; ++k) {
            if (!adapter.multiSampleSupported[k]) continue;
            if (position++ == data) {
              adapter.selectedMultiSample = MultiSampleTypeAt(k);
              break;
            }
          }
          enumeration.SyncSelection();
          settings.fsaa = enumeration.Selection().multiSampleType;
        }
        break;
      }
      if (code != BN_CLICKED) break;
      switch (id) {
        case kShowFpsId:
          settings.showFPS = !settings.showFPS;
          CheckDlgButton(dialog, id, Checked(settings.showFPS));
          break;
        case kShowTimeId:
          settings.showTime = !settings.showTime;
          CheckDlgButton(dialog, id, Checked(settings.showTime));
          EnableClockStyle(dialog, settings);
          break;
        case kClock24HId:
        case kClock12HId:
          settings.digClock24H = id == kClock24HId;
          CheckDlgButton(dialog, kClock24HId, Checked(settings.digClock24H));
          CheckDlgButton(dialog, kClock12HId, Checked(!settings.digClock24H));
          break;
        case kExitOnMouseMoveId:
          settings.exitOnMouseMove = !settings.exitOnMouseMove;
          break;
        case kSfxId:
          settings.sfx = !settings.sfx;
          EnableVolume(dialog, settings);
          break;
        case kMusicId:
          settings.music = !settings.music;
          EnableVolume(dialog, settings);
          break;
        case kAllMonitorsId:
          settings.allMonitors = !settings.allMonitors;
          break;
        case kUseDesktopId:
          settings.useDesktopSettings = !settings.useDesktopSettings;
          EnableWindow(GetDlgItem(dialog, kModeListId), !settings.useDesktopSettings);
          break;
        case kAboutId:
          DialogBoxParamA(instance, MAKEINTRESOURCEA(kAboutDialogId), dialog, AboutDialogProc, 0);
          break;
        case kRestoreDefaultsId: {
          SetExtraDefaults();
          const ArchiveKeys keys = settings.archiveKeys;  // not a dialog value: kept as read
          settings = DefaultSettings();
          settings.archiveKeys = keys;
          enumeration.SelectMode(static_cast<UINT>(settings.width), static_cast<UINT>(settings.height),
                                 settings.bitCount, static_cast<D3DMULTISAMPLE_TYPE>(settings.fsaa));
          TakeSelection(settings, enumeration.Selection());
          FillVideoModeControls(dialog);
          InitExtraDialogControls(dialog);
          InitDialogControls(dialog);
          break;
        }
        case kVisitId:
          ShellExecuteA(dialog, "open", VisitAddress(), nullptr, nullptr, SW_SHOWNORMAL);
          break;
        case IDOK:
          WriteSettings(settings);
          WriteExtraSettings();
          log.Write("Write settings to reg complete.");
          log.Close();
          EndDialog(dialog, IDOK);
          return TRUE;
        case IDCANCEL:
          log.Close();
          EndDialog(dialog, IDCANCEL);
          return TRUE;
        default:
          break;
      }
      break;
    }

    default:
      break;
  }
  return ExtraDialogCommand(dialog, message, wParam, lParam);
}
