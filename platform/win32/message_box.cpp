// MessageBoxA: a box on a display (the GTK back end); standard error without one.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "platform/win32/backends.h"
#include "platform/win32/message_box.h"

namespace {

using platform::win32::MessageBoxButton;

// Turns the button field of a message box type into an ordered list of buttons and asks the back
// end to show them. If standard error is forced or the back end shows no box, the text is printed
// and the default button is the answer, so a caller gets a usable id either way.
std::vector<MessageBoxButton> ButtonsFor(UINT type) {
  switch (type & MB_TYPEMASK) {
    case MB_OKCANCEL: return {{IDOK, "OK"}, {IDCANCEL, "Cancel"}};
    case MB_ABORTRETRYIGNORE: return {{IDABORT, "Abort"}, {IDRETRY, "Retry"}, {IDIGNORE, "Ignore"}};
    case MB_YESNOCANCEL: return {{IDYES, "Yes"}, {IDNO, "No"}, {IDCANCEL, "Cancel"}};
    case MB_YESNO: return {{IDYES, "Yes"}, {IDNO, "No"}};
    case MB_RETRYCANCEL: return {{IDRETRY, "Retry"}, {IDCANCEL, "Cancel"}};
    default: return {{IDOK, "OK"}};
  }
}

bool StandardErrorForced() {
  const char* forced = std::getenv("VELMORA_MESSAGEBOX");
  return forced && std::strcmp(forced, "stderr") == 0;
}

}  // namespace

int WINAPI MessageBoxA(HWND hWnd, LPCSTR lpText, LPCSTR lpCaption, UINT uType) {
  const char* text = lpText ? lpText : "";
  const char* caption = lpCaption ? lpCaption : "Error";
  std::vector<MessageBoxButton> buttons = ButtonsFor(uType);
  // The default is a position in the list, held to its last entry: MB_YESNO with MB_DEFBUTTON3
  // gives min(2, 1) = 1, which is No.
  size_t defaultIndex = std::min<size_t>((uType & MB_DEFMASK) >> 8, buttons.size() - 1);
  int pressed = 0;
  if (!StandardErrorForced() &&
      platform::win32::ShowMessageBox(hWnd, caption, text, uType, buttons, defaultIndex, &pressed))
    return pressed > 0 ? pressed : buttons[defaultIndex].id;
  std::fprintf(stderr, "%s: %s\n", caption, text);
  std::fflush(stderr);
  return buttons[defaultIndex].id;
}
