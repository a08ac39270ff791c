// MessageBoxA's box on a display, drawn by SDL.
#include <SDL.h>

#include <cstring>

#include "platform/win32/backends.h"
#include "platform/win32/backends/sdl_video.h"
#include "platform/win32/message_box.h"

namespace platform::win32 {
namespace {

// A display is there when SDL runs on a driver that shows windows to a person.
bool HaveDisplay() {
  if (!EnsureSdlVideo()) return false;
  // SDL names no driver until its video runs, so the start above has to come first; the null test
  // below also keeps strcmp off a null name.
  const char* driver = SDL_GetCurrentVideoDriver();
  return driver && std::strcmp(driver, "offscreen") != 0 && std::strcmp(driver, "dummy") != 0;
}

}  // namespace

bool SdlMessageBox(HWND owner, const char* caption, const char* text, UINT type,
                   const std::vector<MessageBoxButton>& buttons, size_t defaultIndex, int* pressed) {
  if (!HaveDisplay()) return false;
  std::vector<SDL_MessageBoxButtonData> data;
  for (size_t i = 0; i < buttons.size(); ++i) {
    Uint32 flags = 0;
    if (i == defaultIndex) flags |= SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT;
    // Escape answers Cancel, or the only button: a lone OK gets both flags, while a Yes/No box
    // gets no Escape button.
    if (buttons[i].id == IDCANCEL || buttons.size() == 1) flags |= SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT;
    data.push_back(SDL_MessageBoxButtonData{flags, buttons[i].id, buttons[i].text});
  }
  Uint32 icon = SDL_MESSAGEBOX_INFORMATION;
  // SDL has no question icon, so MB_ICONQUESTION, like no icon at all, keeps the information one.
  UINT kind = type & MB_ICONMASK;
  if (kind == MB_ICONERROR) icon = SDL_MESSAGEBOX_ERROR;
  if (kind == MB_ICONWARNING) icon = SDL_MESSAGEBOX_WARNING;
  // The box only borrows the button array and the strings, which must live until the call below
  // returns.
  SDL_MessageBoxData box{icon, SdlWindowOf(owner), caption, text, static_cast<int>(data.size()), data.data(), nullptr};
  *pressed = 0;
  return SDL_ShowMessageBox(&box, pressed) == 0;
}

}  // namespace platform::win32
