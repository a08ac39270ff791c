// MessageBoxA: an SDL message box on a display; standard error without one.
#include <SDL.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "platform/win32/message_box.h"
#include "platform/win32/window_internal.h"

namespace {

// Shows a message box with the buttons its type asks for and returns the id of the chosen one.
// MessageBoxA builds the button list, picks the default and tries SDL; without a display, or when
// SDL fails, it prints the text and answers with the default button.
struct Button {
  int id;
  const char* text;
};

// The order matters, because the default button is chosen by its position. An unknown type gets a
// single OK.
std::vector<Button> ButtonsFor(UINT type) {
  switch (type & MB_TYPEMASK) {
    case MB_OKCANCEL: return {{IDOK, "OK"}, {IDCANCEL, "Cancel"}};
    case MB_ABORTRETRYIGNORE: return {{IDABORT, "Abort"}, {IDRETRY, "Retry"}, {IDIGNORE, "Ignore"}};
    case MB_YESNOCANCEL: return {{IDYES, "Yes"}, {IDNO, "No"}, {IDCANCEL, "Cancel"}};
    case MB_YESNO: return {{IDYES, "Yes"}, {IDNO, "No"}};
    case MB_RETRYCANCEL: return {{IDRETRY, "Retry"}, {IDCANCEL, "Cancel"}};
    default: return {{IDOK, "OK"}};
  }
}

// A display is there when SDL runs on a driver that shows windows to a person.
bool HaveDisplay() {
  if (const char* forced = std::getenv("VELMORA_MESSAGEBOX"); forced && std::strcmp(forced, "stderr") == 0)
    return false;
  if (!platform::win32::EnsureSdlVideo()) return false;
  const char* driver = SDL_GetCurrentVideoDriver();
  return driver && std::strcmp(driver, "offscreen") != 0 && std::strcmp(driver, "dummy") != 0;
}

}  // namespace

int WINAPI MessageBoxA(HWND hWnd, LPCSTR lpText, LPCSTR lpCaption, UINT uType) {
  const char* text = lpText ? lpText : "";
  const char* caption = lpCaption ? lpCaption : "Error";
  std::vector<Button> buttons = ButtonsFor(uType);
  // Bits 8 and up hold the default's position. A request for the third button (2) in a two-button
  // box is lowered to 1, the last one.
  size_t defaultIndex = std::min<size_t>((uType & MB_DEFMASK) >> 8, buttons.size() - 1);
  if (HaveDisplay()) {
    std::vector<SDL_MessageBoxButtonData> data;
    for (size_t i = 0; i < buttons.size(); ++i) {
      Uint32 flags = 0;
      if (i == defaultIndex) flags |= SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT;
      // Escape answers Cancel, or the only button. Yes/No and Abort/Retry/Ignore boxes give it no
      // button.
      if (buttons[i].id == IDCANCEL || buttons.size() == 1) flags |= SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT;
      data.push_back(SDL_MessageBoxButtonData{flags, buttons[i].id, buttons[i].text});
    }
    Uint32 icon = SDL_MESSAGEBOX_INFORMATION;
    UINT kind = uType & MB_ICONMASK;
    if (kind == MB_ICONERROR) icon = SDL_MESSAGEBOX_ERROR;
    if (kind == MB_ICONWARNING) icon = SDL_MESSAGEBOX_WARNING;
    SDL_MessageBoxData box{icon, platform::win32::SdlWindowOf(hWnd), caption, text,
                           static_cast<int>(data.size()), data.data(), nullptr};
    int pressed = 0;
    // SDL reports -1 when the box is closed without a button, which counts as the default. A
    // failed call falls through to standard error.
    if (SDL_ShowMessageBox(&box, &pressed) == 0) return pressed > 0 ? pressed : buttons[defaultIndex].id;
  }
  std::fprintf(stderr, "%s: %s\n", caption, text);
  std::fflush(stderr);
  return buttons[defaultIndex].id;
}
