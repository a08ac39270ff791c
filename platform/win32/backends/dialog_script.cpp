// The scripted back end of the dialogs, for tests without a display (VELMORA_DIALOG=script).
// It shows nothing; its modal loop plays the user's actions from VELMORA_DIALOG_SCRIPT,
// steps separated by ';' or line breaks, shared by nested dialogs in order:
//   click ID          a button (BN_CLICKED; auto check boxes and radio buttons change)
//   pick ID INDEX     a combo box item (CBN_SELCHANGE, CBN_SELENDOK)
//   slide ID POS      a trackbar dragged to POS (TB_THUMBTRACK, TB_THUMBPOSITION, TB_ENDTRACK)
//   key ID KEY        a trackbar key: Left, Right, PageUp, PageDown, Home or End
//   escape | enter | close    the Escape key, the Enter key, the close box
//   show              prints every control with an id on standard output
// Acting on a missing, greyed or hidden control is reported on standard error and ignored,
// as a click on a greyed control is. When the script runs out, the dialog is closed.
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>

#include "platform/win32/dialog_internal.h"
#include "platform/win32/window_table.h"

namespace platform::win32 {
namespace {

std::istringstream& Script() {
  static std::istringstream steps = [] {
    const char* text = std::getenv("VELMORA_DIALOG_SCRIPT");
    std::string s = text ? text : "";
    for (char& ch : s)
      if (ch == ';' || ch == '\n') ch = ' ';
    return std::istringstream(s);
  }();
  return steps;
}

const char* KindName(ControlKind kind) {
  switch (kind) {
    case ControlKind::PushButton: return "button";
    case ControlKind::CheckBox: return "checkbox";
    case ControlKind::RadioButton: return "radio";
    case ControlKind::GroupBox: return "group";
    case ControlKind::ComboBox: return "combo";
    case ControlKind::Trackbar: return "trackbar";
    case ControlKind::Label: return "label";
    case ControlKind::Picture: return "picture";
  }
  return "?";
}

void Show(DialogState& dialog) {
  for (DialogControlState& c : dialog.controls) {
    if (c.id < 0) continue;
    auto record = FindWindowRecord(c.hwnd);
    std::printf("%d %s enabled=%d visible=%d text=\"%s\"", c.id, KindName(c.kind), ControlEnabled(c),
                ControlVisible(c), record ? record->title.c_str() : "");
    if (c.kind == ControlKind::CheckBox || c.kind == ControlKind::RadioButton) std::printf(" check=%u", c.check);
    if (c.kind == ControlKind::ComboBox) {
      std::printf(" selection=%d items=", c.selection);
      for (size_t i = 0; i < c.items.size(); ++i) std::printf("%s\"%s\"", i ? "," : "", c.items[i].first.c_str());
    }
    if (c.kind == ControlKind::Trackbar)
      std::printf(" position=%d range=%d..%d page=%d", c.position, c.rangeMin, c.rangeMax, c.pageSize);
    std::printf("\n");
  }
  std::fflush(stdout);
}

DialogControlState* Usable(DialogState& dialog, int id, const std::string& step) {
  for (DialogControlState& c : dialog.controls) {
    if (c.id != id) continue;
    if (ControlEnabled(c) && ControlVisible(c)) return &c;
    std::fprintf(stderr, "dialog script: %s %d: the control is greyed or hidden\n", step.c_str(), id);
    return nullptr;
  }
  std::fprintf(stderr, "dialog script: %s %d: no such control\n", step.c_str(), id);
  return nullptr;
}

void Key(DialogState& dialog, DialogControlState& c, const std::string& key) {
  struct Move {
    const char* name;
    WORD code;
  };
  static const Move kMoves[] = {{"Left", TB_LINEUP},  {"Right", TB_LINEDOWN}, {"PageUp", TB_PAGEUP},
                                {"PageDown", TB_PAGEDOWN}, {"Home", TB_TOP},  {"End", TB_BOTTOM}};
  for (const Move& m : kMoves) {
    if (key != m.name) continue;
    int position = c.position;
    switch (m.code) {
      case TB_LINEUP: position -= c.lineSize; break;
      case TB_LINEDOWN: position += c.lineSize; break;
      case TB_PAGEUP: position -= c.pageSize; break;
      case TB_PAGEDOWN: position += c.pageSize; break;
      case TB_TOP: position = c.rangeMin; break;
      default: position = c.rangeMax; break;
    }
    UserScrolled(dialog, c, position, m.code);
    UserScrolled(dialog, c, c.position, TB_ENDTRACK);
    return;
  }
  std::fprintf(stderr, "dialog script: key %d %s: not a trackbar key\n", c.id, key.c_str());
}

void Step(DialogState& dialog, const std::string& step) {
  std::istringstream& in = Script();
  if (step == "escape") return UserPressedEscape(dialog);
  if (step == "enter") return UserPressedEnter(dialog, nullptr);
  if (step == "close") return UserClosed(dialog);
  if (step == "show") return Show(dialog);
  int id = 0;
  if ((step == "click" || step == "pick" || step == "slide" || step == "key") && in >> id) {
    std::string argument;
    if (step != "click" && !(in >> argument)) {
      std::fprintf(stderr, "dialog script: %s %d: the step needs one more word\n", step.c_str(), id);
      return;
    }
    DialogControlState* c = Usable(dialog, id, step);
    if (!c) return;
    if (step == "click") return UserClicked(dialog, *c);
    if (step == "pick") return UserPicked(dialog, *c, std::atoi(argument.c_str()));
    if (step == "key") return Key(dialog, *c, argument);
    const int position = std::atoi(argument.c_str());
    UserScrolled(dialog, *c, position, TB_THUMBTRACK);
    UserScrolled(dialog, *c, c->position, TB_THUMBPOSITION);
    UserScrolled(dialog, *c, c->position, TB_ENDTRACK);
    return;
  }
  std::fprintf(stderr, "dialog script: '%s' is not a step\n", step.c_str());
}

bool Open(DialogState&) { return true; }

void Run(DialogState& dialog) {
  std::string step;
  while (!dialog.ended && Script() >> step) Step(dialog, step);
  if (!dialog.ended) UserClosed(dialog);
}

void Close(DialogState&) {}
void Sync(DialogState&, DialogControlState&) {}
void SyncWindow(DialogState&) {}
void Focus(DialogState&, DialogControlState&) {}

}  // namespace

const DialogBackend kScriptDialogBackend = {"script", true, Open, Run, Close, Sync, SyncWindow, Focus};

}  // namespace platform::win32
