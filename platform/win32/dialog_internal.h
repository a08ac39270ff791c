// The dialog layer's state and its back ends. The core (dialog.cpp) keeps every control's
// state and speaks Win32 to the dialog procedure; a back end shows that state and reports
// what the user does. Internal to platform/win32.
#pragma once

#include <utility>
#include <vector>

#include "platform/win32/dialog.h"
#include "platform/win32/dialog_template.h"
#include "platform/win32/resource_table.h"

namespace platform::win32 {

struct DialogControlState {
  HWND hwnd = nullptr;
  const DialogControl* source = nullptr;  // the template entry
  ControlKind kind = ControlKind::Label;
  int id = -1;
  int group = 0;  // index of the WS_GROUP run it belongs to
  UINT check = BST_UNCHECKED;
  std::vector<std::pair<std::string, LPARAM>> items;  // combo box: text and item data
  int selection = -1;
  int rangeMin = 0, rangeMax = 100, position = 0, pageSize = 20, lineSize = 1;
  void* native = nullptr;  // the back end's widget
};

struct DialogState {
  HWND hwnd = nullptr;
  HWND owner = nullptr;
  DialogState* ownerDialog = nullptr;  // when the owner is a dialog of this layer
  HINSTANCE instance = nullptr;
  const DialogTemplate* source = nullptr;
  DLGPROC proc = nullptr;
  const struct DialogBackend* backend = nullptr;
  std::vector<DialogControlState> controls;
  bool ended = false;
  INT_PTR result = 0;
  void* native = nullptr;  // the back end's window
};

// A back end. `open` builds the window and its widgets from the state and fails (with the
// last error set) when it cannot; `run` loops until the dialog has ended; `close` takes
// the window down. `sync` shows a control's state again after the core changed it;
// `syncWindow` the dialog's title and visibility; `focus` moves the keyboard focus.
struct DialogBackend {
  const char* name;
  bool demandOnly;  // only when VELMORA_DIALOG names it
  bool (*open)(DialogState& dialog);
  void (*run)(DialogState& dialog);
  void (*close)(DialogState& dialog);
  void (*sync)(DialogState& dialog, DialogControlState& control);
  void (*syncWindow)(DialogState& dialog);
  void (*focus)(DialogState& dialog, DialogControlState& control);
};

extern const DialogBackend kGtkDialogBackend;
extern const DialogBackend kScriptDialogBackend;

// What the user did, reported by a back end; each becomes the messages the dialog
// procedure would get on Windows.
void UserClicked(DialogState& dialog, DialogControlState& control);
void UserPicked(DialogState& dialog, DialogControlState& control, int index);
// A trackbar moved to `position` (clamped to its range), reported with a TB_ code.
void UserScrolled(DialogState& dialog, DialogControlState& control, int position, WORD code);
void UserPressedEscape(DialogState& dialog);
// Enter: the focused push button, else the default push button.
void UserPressedEnter(DialogState& dialog, DialogControlState* focused);
void UserClosed(DialogState& dialog);
// The control Tab (or Shift+Tab) moves to from `from` (null: from the start), in template
// order over enabled, visible WS_TABSTOP controls; null when there is none.
DialogControlState* NextTabStop(DialogState& dialog, const DialogControlState* from, bool backwards);

bool ControlEnabled(const DialogControlState& control);
bool ControlVisible(const DialogControlState& control);

}  // namespace platform::win32
