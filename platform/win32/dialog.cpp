// Modal dialogs from the templates of the resource table. The dialog and each control are
// windows of the window table, so GetDlgItem, EnableWindow, ShowWindow, SetWindowTextA
// and SendMessageA work on them as on Windows; the control messages (BM_, CB_, TBM_) are
// answered here from the state each control keeps, and a back end shows that state.
#include <strings.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>

#include "platform/win32/backends.h"
#include "platform/win32/dialog_internal.h"
#include "platform/win32/errors.h"
#include "platform/win32/find_window_internal.h"
#include "platform/win32/message_box.h"
#include "platform/win32/window_table.h"

namespace platform::win32 {
namespace {

constexpr char kDialogClass[] = "#32770";  // the system's dialog class

// The entries point at DialogState objects on the stack of DialogBoxParamA, so each is valid only
// until that call removes it.
std::vector<DialogState*> g_open;  // nested modal dialogs, innermost last

DialogState* FindDialog(HWND hwnd) {
  for (DialogState* d : g_open)
    if (d->hwnd == hwnd) return d;
  return nullptr;
}

// Sets both outputs only when it returns true. The control pointer goes into the dialog's vector,
// so it must not be kept across anything that adds controls; MakeWindows does so while building.
bool FindControl(HWND hwnd, DialogState** dialog, DialogControlState** control) {
  for (DialogState* d : g_open)
    for (DialogControlState& c : d->controls)
      if (c.hwnd == hwnd) {
        *dialog = d;
        *control = &c;
        return true;
      }
  return false;
}

DialogControlState* ControlById(DialogState& dialog, int id) {
  for (DialogControlState& c : dialog.controls)
    if (c.id == id) return &c;
  return nullptr;
}

// The environment variable VELMORA_DIALOG picks a back end by name; otherwise the first
// one that is not demand-only.
const DialogBackend* ChooseBackend() {
  // The name is compared without regard to case. An empty variable counts as unset, and a name
  // that matches neither entry falls through to the GTK back end.
  static const DialogBackend* const kBackends[] = {&kGtkDialogBackend, &kScriptDialogBackend};
  const char* wanted = std::getenv("VELMORA_DIALOG");
  for (const DialogBackend* b : kBackends)
    if (wanted && *wanted ? strcasecmp(wanted, b->name) == 0 : !b->demandOnly) return b;
  return &kGtkDialogBackend;
}

// Packs a notification as Windows does: the control's id in the low word of wParam, the code in
// the high word and the control's window in lParam.
void SendCommand(DialogState& dialog, int id, WORD code, HWND from) {
  SendToWindow(dialog.hwnd, WM_COMMAND, MAKEWPARAM(id, code), reinterpret_cast<LPARAM>(from));
}

// A dialog procedure returns TRUE for what it handled; the rest gets the default dialog
// behaviour: closing the window is Cancel, everything else the default window procedure's.
LRESULT CALLBACK DialogWindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  DialogState* dialog = FindDialog(hwnd);
  if (!dialog) return DefWindowProcA(hwnd, message, wParam, lParam);
  const INT_PTR handled = dialog->proc ? dialog->proc(hwnd, message, wParam, lParam) : FALSE;
  // The answer to WM_INITDIALOG goes back even when it is zero, because DialogBoxParamA reads it
  // to decide who sets the focus.
  if (handled || message == WM_INITDIALOG) return handled;
  if (message == WM_CLOSE) {
    // Closing only sends the Cancel command. The dialog stays open until its procedure calls
    // EndDialog, and the default procedure does not see the message.
    UserPressedEscape(*dialog);
    return 0;
  }
  return DefWindowProcA(hwnd, message, wParam, lParam);
}

// std::clamp requires its lower bound not to exceed the upper one. A range can be inverted for a
// moment while minimum and maximum are set one after the other; with minimum 10 and maximum 5 the
// result is 10.
int Clamp(const DialogControlState& c, LPARAM position) {
  return static_cast<int>(std::clamp<LPARAM>(position, c.rangeMin, std::max(c.rangeMin, c.rangeMax)));
}

// An empty result means the message is not one for buttons, and ControlWindowProc then passes it
// to the default procedure. The same convention holds for ComboMessage and TrackbarMessage.
std::optional<LRESULT> ButtonMessage(DialogState& dialog, DialogControlState& c, UINT message, WPARAM wParam) {
  switch (message) {
    case BM_GETCHECK:
      return c.check;
    case BM_SETCHECK:
      // Sets just this button: the other radio buttons of the group keep their state and the
      // dialog gets no WM_COMMAND.
      c.check = static_cast<UINT>(wParam);
      dialog.backend->sync(dialog, c);
      return 0;
    case BM_CLICK:
      // Takes the same path as a click by the user, so the check state changes and the dialog
      // procedure is notified.
      if (ControlEnabled(c)) UserClicked(dialog, c);
      return 0;
    default:
      return std::nullopt;
  }
}

std::optional<LRESULT> ComboMessage(DialogState& dialog, DialogControlState& c, UINT message, WPARAM wParam, LPARAM lParam) {
  // WPARAM is unsigned, so an index of -1 becomes a huge number and counts as out of range. That
  // is how CB_SETCURSEL with -1 clears the selection.
  const bool inRange = wParam < c.items.size();
  switch (message) {
    case CB_ADDSTRING:
      // A null text adds an empty item, and item data starts at 0. The reply is the new item's
      // index, so the third string added returns 2.
      c.items.emplace_back(lParam ? reinterpret_cast<const char*>(lParam) : "", 0);
      dialog.backend->sync(dialog, c);
      return static_cast<LRESULT>(c.items.size() - 1);
    case CB_RESETCONTENT:
      c.items.clear();
      // The old index would point past the emptied list.
      c.selection = -1;
      dialog.backend->sync(dialog, c);
      return TRUE;
    case CB_GETCOUNT:
      return static_cast<LRESULT>(c.items.size());
    case CB_GETCURSEL:
      return c.selection;
    case CB_SETCURSEL:
      // Out of range clears the selection and reports CB_ERR, as on Windows.
      c.selection = inRange ? static_cast<int>(wParam) : -1;
      dialog.backend->sync(dialog, c);
      return inRange ? static_cast<LRESULT>(wParam) : CB_ERR;
    case CB_GETITEMDATA:
      return inRange ? c.items[wParam].second : CB_ERR;
    case CB_SETITEMDATA:
      if (!inRange) return CB_ERR;
      c.items[wParam].second = lParam;
      return TRUE;
    case CB_GETLBTEXTLEN:
      return inRange ? static_cast<LRESULT>(c.items[wParam].first.size()) : CB_ERR;
    case CB_GETLBTEXT:
      if (!inRange || !lParam) return CB_ERR;
      // The caller's buffer must hold the text and its ending zero, one byte more than
      // CB_GETLBTEXTLEN reports. For "abc" four bytes are written and 3 is returned.
      std::memcpy(reinterpret_cast<char*>(lParam), c.items[wParam].first.c_str(), c.items[wParam].first.size() + 1);
      return static_cast<LRESULT>(c.items[wParam].first.size());
    default:
      return std::nullopt;
  }
}

std::optional<LRESULT> TrackbarMessage(DialogState& dialog, DialogControlState& c, UINT message, LPARAM lParam) {
  // Stays 0 except for the page and line sizes, whose messages return the value they replace.
  LRESULT previous = 0;
  switch (message) {
    case TBM_GETPOS: return c.position;
    case TBM_GETRANGEMIN: return c.rangeMin;
    case TBM_GETRANGEMAX: return c.rangeMax;
    case TBM_GETPAGESIZE: return c.pageSize;
    case TBM_GETLINESIZE: return c.lineSize;
    case TBM_SETPOS:
      c.position = Clamp(c, lParam);
      break;
    case TBM_SETRANGE:
      // Both ends arrive packed in one lParam as signed 16-bit numbers; the cast keeps the sign,
      // so a low word of 0xFFF6 becomes -10.
      c.rangeMin = static_cast<SHORT>(LOWORD(lParam));
      c.rangeMax = static_cast<SHORT>(HIWORD(lParam));
      // A new range pulls the position along: at 80, a change to 0 to 50 leaves it at 50.
      c.position = Clamp(c, c.position);
      break;
    case TBM_SETRANGEMIN:
      c.rangeMin = static_cast<int>(lParam);
      c.position = Clamp(c, c.position);
      break;
    case TBM_SETRANGEMAX:
      c.rangeMax = static_cast<int>(lParam);
      c.position = Clamp(c, c.position);
      break;
    case TBM_SETPAGESIZE:
      previous = c.pageSize;
      c.pageSize = static_cast<int>(lParam);
      break;
    case TBM_SETLINESIZE:
      previous = c.lineSize;
      c.lineSize = static_cast<int>(lParam);
      break;
    default:
      return std::nullopt;
  }
  // Only the setters get here, as the getters return from the switch. Setting a position this way
  // sends no WM_HSCROLL; UserScrolled does that for the user's moves.
  dialog.backend->sync(dialog, c);
  return previous;
}

// The window procedure of every control: its messages act on the kept state.
LRESULT CALLBACK ControlWindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  DialogState* dialog = nullptr;
  DialogControlState* c = nullptr;
  if (!FindControl(hwnd, &dialog, &c)) return DefWindowProcA(hwnd, message, wParam, lParam);
  // The enabled flag lives in the window record, not in the control's state, so the back end only
  // has to be told to look again.
  if (message == WM_ENABLE) {
    dialog->backend->sync(*dialog, *c);
    return 0;
  }
  std::optional<LRESULT> result;  // empty: not a message of this kind of control
  switch (c->kind) {
    case ControlKind::PushButton:
    case ControlKind::CheckBox:
    case ControlKind::RadioButton:
      result = ButtonMessage(*dialog, *c, message, wParam);
      break;
    case ControlKind::ComboBox:
      result = ComboMessage(*dialog, *c, message, wParam, lParam);
      break;
    case ControlKind::Trackbar:
      result = TrackbarMessage(*dialog, *c, message, lParam);
      break;
    default:
      break;
  }
  return result ? *result : DefWindowProcA(hwnd, message, wParam, lParam);
}

// Visibility and title changes of the dialog and its controls reach the back end here.
void RecordShown(WindowRecord& window, bool) {
  // The new visibility is not used from the argument. A handle is tried as a control first and
  // then as a dialog, and one that is neither is ignored.
  DialogState* dialog = nullptr;
  DialogControlState* c = nullptr;
  if (FindControl(window.handle, &dialog, &c))
    dialog->backend->sync(*dialog, *c);
  else if ((dialog = FindDialog(window.handle)))
    dialog->backend->syncWindow(*dialog);
}
void RecordRetitled(WindowRecord& window) { RecordShown(window, window.visible); }
bool RecordCreated(WindowRecord&) { return true; }
void RecordDestroyed(WindowRecord&) {}
void RecordMoved(WindowRecord&) {}
bool RecordPixels(WindowRecord&, int, int, int, int, const uint32_t*, int) { return false; }

// Creation, destruction and moves need no work here, because the dialog's own back end opens and
// closes the whole dialog at once.
const WindowBackend kDialogWindowBackend = {"dialog",       RecordCreated, RecordDestroyed, RecordShown,
                                            RecordRetitled, RecordMoved,   RecordPixels,    nullptr};

std::shared_ptr<WindowRecord> NewRecord(const char* className, const char* title, DWORD style, WNDPROC proc,
                                        HINSTANCE instance) {
  auto w = std::make_shared<WindowRecord>();
  w->className = className;
  w->title = title ? title : "";
  w->style = style;
  w->proc = proc;
  w->instance = instance;
  w->visible = (style & WS_VISIBLE) != 0;
  w->enabled = (style & WS_DISABLED) == 0;
  w->backend = &kDialogWindowBackend;
  return w;
}

// Builds the dialog's and the controls' windows; false when a control is of a kind this
// layer does not build.
bool MakeWindows(DialogState& dialog, HWND owner) {
  const DialogTemplate& t = *dialog.source;
  // WS_VISIBLE is taken off so that the dialog stays hidden while WM_INITDIALOG fills it in;
  // DialogBoxParamA shows it afterwards.
  auto window = NewRecord(kDialogClass, t.caption, t.style & ~WS_VISIBLE, DialogWindowProc, dialog.instance);
  window->owner = owner;
  window->exStyle = t.exStyle;
  dialog.hwnd = AddWindowRecord(window);
  int group = 0;
  for (size_t i = 0; i < t.controlCount; ++i) {
    const DialogControl& source = t.controls[i];
    DialogControlState c;
    // Windows made before this point remain in the window table, and the caller cleans up through
    // its leave step.
    if (!ControlKindOf(source, &c.kind)) {
      SetLastError(ERROR_CANNOT_FIND_WND_CLASS);
      return false;
    }
    // WS_GROUP starts a new group at the control that carries it. For controls with the style set,
    // clear and set, the groups are 0, 0 and 1; the first control is in group 0 either way.
    if (i > 0 && (source.style & WS_GROUP)) ++group;
    c.source = &source;
    c.id = source.id;
    c.group = group;
    auto record = NewRecord(source.className, source.text, source.style, ControlWindowProc, dialog.instance);
    record->parent = dialog.hwnd;
    record->controlId = source.id;
    c.hwnd = AddWindowRecord(record);
    dialog.controls.push_back(std::move(c));
  }
  return true;
}

}  // namespace

// Reads the flag of the control's own window record, and counts a control whose record is gone as
// disabled.
bool ControlEnabled(const DialogControlState& control) {
  auto w = FindWindowRecord(control.hwnd);
  return w && w->enabled;
}

bool ControlVisible(const DialogControlState& control) {
  auto w = FindWindowRecord(control.hwnd);
  return w && w->visible;
}

// The check state and the back end are updated before the notification goes out, so a dialog
// procedure that sends BM_GETCHECK while handling it reads the new value. Buttons that are not
// automatic keep their check, and changing it is left to the procedure.
void UserClicked(DialogState& dialog, DialogControlState& control) {
  if (IsAutomaticButton(*control.source)) {
    if (control.kind == ControlKind::CheckBox) {
      // Anything but checked becomes checked, including the indeterminate state.
      control.check = control.check == BST_CHECKED ? BST_UNCHECKED : BST_CHECKED;
    } else {
      // An automatic radio button checks itself and clears the others of its group.
      for (DialogControlState& other : dialog.controls) {
        if (&other == &control || other.kind != ControlKind::RadioButton || other.group != control.group) continue;
        // Radio buttons that are not automatic are left alone even within the group, and those
        // already clear need no update.
        if (!IsAutomaticButton(*other.source) || other.check == BST_UNCHECKED) continue;
        other.check = BST_UNCHECKED;
        dialog.backend->sync(dialog, other);
      }
      control.check = BST_CHECKED;
    }
  }
  dialog.backend->sync(dialog, control);
  SendCommand(dialog, control.id, BN_CLICKED, control.hwnd);
}

void UserPicked(DialogState& dialog, DialogControlState& control, int index) {
  // An index outside the list becomes -1, no selection, and both notifications are still sent.
  control.selection = index >= 0 && static_cast<size_t>(index) < control.items.size() ? index : -1;
  dialog.backend->sync(dialog, control);
  SendCommand(dialog, control.id, CBN_SELCHANGE, control.hwnd);
  SendCommand(dialog, control.id, CBN_SELENDOK, control.hwnd);
}

void UserScrolled(DialogState& dialog, DialogControlState& control, int position, WORD code) {
  control.position = Clamp(control, position);
  dialog.backend->sync(dialog, control);
  // The high word carries the position just for the two thumb codes. Dragging to 40 sends 5 in the
  // low word and 40 in the high word; for a page or line step the high word is 0 and the procedure
  // asks with TBM_GETPOS.
  const bool thumb = code == TB_THUMBTRACK || code == TB_THUMBPOSITION;
  SendToWindow(dialog.hwnd, WM_HSCROLL, MAKEWPARAM(code, thumb ? control.position : 0),
               reinterpret_cast<LPARAM>(control.hwnd));
}

void UserPressedEscape(DialogState& dialog) {
  DialogControlState* cancel = ControlById(dialog, IDCANCEL);
  // A disabled Cancel button blocks Escape and closing alike. A dialog without one still gets
  // IDCANCEL, with a null window.
  if (cancel && !ControlEnabled(*cancel)) return;
  SendCommand(dialog, IDCANCEL, BN_CLICKED, cancel ? cancel->hwnd : nullptr);
}

// Enter presses the focused push button if it is enabled. Otherwise it goes to the first push
// button marked as default, then to the control with the id IDOK, and finally to a bare IDOK
// command with no window.
void UserPressedEnter(DialogState& dialog, DialogControlState* focused) {
  if (focused && focused->kind == ControlKind::PushButton && ControlEnabled(*focused)) {
    UserClicked(dialog, *focused);
    return;
  }
  DialogControlState* button = nullptr;
  for (DialogControlState& c : dialog.controls)
    if (c.kind == ControlKind::PushButton && IsDefaultPushButton(*c.source)) button = button ? button : &c;
  if (!button) button = ControlById(dialog, IDOK);
  // A disabled default button swallows the key; no other button is tried in its place.
  if (button && !ControlEnabled(*button)) return;
  SendCommand(dialog, button ? button->id : IDOK, BN_CLICKED, button ? button->hwnd : nullptr);
}

// Goes through WM_CLOSE rather than straight to Cancel, so the dialog procedure can handle the
// closing itself.
void UserClosed(DialogState& dialog) { SendToWindow(dialog.hwnd, WM_CLOSE, 0, 0); }

// Walks the controls in template order and wraps around at the ends. When given, the starting
// control must be an element of this dialog's vector, since its index comes from pointer
// arithmetic.
DialogControlState* NextTabStop(DialogState& dialog, const DialogControlState* from, bool backwards) {
  const int count = static_cast<int>(dialog.controls.size());
  if (count == 0) return nullptr;
  // Without a starting control, the start is chosen so that the first step lands on the first
  // control going forwards, or on the last going backwards.
  int start = from ? static_cast<int>(from - dialog.controls.data()) : (backwards ? 0 : count - 1);
  for (int step = 1; step <= count; ++step) {
    // The remainder of a negative number is negative in C++, hence the second one. With 4
    // controls, start 1 and 3 steps back, -2 % 4 is -2, adding 4 gives 2, and control 2 is looked
    // at. The last step returns to the start, so a sole tab stop finds itself.
    DialogControlState& c = dialog.controls[((start + (backwards ? -step : step)) % count + count) % count];
    if ((c.source->style & WS_TABSTOP) && ControlEnabled(c) && ControlVisible(c)) return &c;
  }
  return nullptr;
}

}  // namespace platform::win32

using namespace platform::win32;

INT_PTR WINAPI DialogBoxParamA(HINSTANCE hInstance, LPCSTR lpTemplateName, HWND hWndParent, DLGPROC lpDialogFunc,
                               LPARAM dwInitParam) {
  const DialogTemplate* source = FindDialogTemplate(hInstance, lpTemplateName);
  if (!source) {
    SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
    return -1;
  }
  DialogState dialog;
  dialog.source = source;
  dialog.instance = hInstance;
  dialog.proc = lpDialogFunc;
  dialog.owner = hWndParent;
  // Looked up by handle, so this is null when the owner is an ordinary window or there is none.
  dialog.ownerDialog = FindDialog(hWndParent);
  dialog.backend = ChooseBackend();
  // Registered before its windows exist, because the window procedures find their state through
  // g_open.
  g_open.push_back(&dialog);
  auto leave = [&dialog] {
    // The window goes first, while the dialog is still registered, so messages sent during its
    // destruction can still reach the dialog procedure.
    if (dialog.hwnd) DestroyWindow(dialog.hwnd);
    g_open.erase(std::find(g_open.begin(), g_open.end(), &dialog));
  };
  if (!MakeWindows(dialog, hWndParent) || !dialog.backend->open(dialog)) {
    // Cleaning up may change the last error, so the one that explains the failure is saved and put
    // back.
    const DWORD error = GetLastError();
    leave();
    SetLastError(error);
    return -1;
  }
  // The owner takes no input while its modal dialog is open.
  const bool disableOwner = hWndParent && IsWindowEnabled(hWndParent);
  // An owner that was already disabled is not touched here and is not enabled at the end either.
  if (disableOwner) EnableWindow(hWndParent, FALSE);

  DialogControlState* first = NextTabStop(dialog, nullptr, false);
  // A nonzero answer asks for the default focus, the first tab stop; zero means the procedure has
  // seen to the focus itself. It may also call EndDialog here, in which case the dialog is never
  // shown, its loop does not run and the result is returned directly.
  if (SendToWindow(dialog.hwnd, WM_INITDIALOG, reinterpret_cast<WPARAM>(first ? first->hwnd : nullptr), dwInitParam) &&
      first && !dialog.ended)
    dialog.backend->focus(dialog, *first);
  if (!dialog.ended) {
    PublishWindow(*FindWindowRecord(dialog.hwnd));
    ShowWindow(dialog.hwnd, SW_SHOW);
    dialog.backend->run(dialog);
  }
  dialog.backend->close(dialog);
  if (disableOwner) EnableWindow(hWndParent, TRUE);
  leave();
  return dialog.result;
}

BOOL WINAPI EndDialog(HWND hDlg, INT_PTR nResult) {
  DialogState* dialog = FindDialog(hDlg);
  if (!dialog) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return FALSE;
  }
  // Nothing is freed here. This is normally called from within the dialog procedure, and the state
  // and controls stay usable until DialogBoxParamA unwinds. A second call simply replaces the
  // result.
  dialog->ended = true;
  dialog->result = nResult;
  ShowWindow(hDlg, SW_HIDE);  // gone from the screen at once; destroyed when its loop returns
  return TRUE;
}

// Searches the window table rather than the open dialogs, so it finds children of any window. The
// child must have WS_CHILD among its styles, and the first match wins when an id occurs twice.
HWND WINAPI GetDlgItem(HWND hDlg, int nIDDlgItem) {
  for (const auto& w : AllWindows())
    if (w->parent == hDlg && (w->style & WS_CHILD) && w->controlId == nIDDlgItem) return w->handle;
  // The error tells a missing control from a bad parent handle.
  SetLastError(FindWindowRecord(hDlg) ? ERROR_CONTROL_ID_NOT_FOUND : ERROR_INVALID_WINDOW_HANDLE);
  return nullptr;
}

LRESULT WINAPI SendDlgItemMessageA(HWND hDlg, int nIDDlgItem, UINT Msg, WPARAM wParam, LPARAM lParam) {
  HWND item = GetDlgItem(hDlg, nIDDlgItem);
  // A missing control also gives 0, which can equal a real answer; call GetDlgItem where the
  // difference matters.
  return item ? SendMessageA(item, Msg, wParam, lParam) : 0;
}

BOOL WINAPI SetDlgItemTextA(HWND hDlg, int nIDDlgItem, LPCSTR lpString) {
  HWND item = GetDlgItem(hDlg, nIDDlgItem);
  return item ? SetWindowTextA(item, lpString) : FALSE;
}

BOOL WINAPI CheckDlgButton(HWND hDlg, int nIDButton, UINT uCheck) {
  HWND item = GetDlgItem(hDlg, nIDButton);
  if (!item) return FALSE;
  // Goes through the control's own message, so its state and the back end stay in step. The reply
  // is not looked at: TRUE means that the control exists.
  SendMessageA(item, BM_SETCHECK, uCheck, 0);
  return TRUE;
}
