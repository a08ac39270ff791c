// MessageBoxA's box on a display, drawn by GTK. Its modal loop keeps dispatching the
// thread's messages as Windows' own does, and a WM_QUIT (which an end signal delivers)
// closes the box and stays queued for the loop outside: SIGTERM ends a run also while a
// box is up. (SDL's box waits in a child process that no signal reaches.)
#include <SDL.h>
#include <gtk/gtk.h>

#include <cstring>

#include "platform/win32/backends.h"
#include "platform/win32/backends/gtk_start.h"
#include "platform/win32/backends/sdl_video.h"
#include "platform/win32/message_box.h"
#include "platform/win32/messages.h"

namespace platform::win32 {
namespace {

// A display is there when SDL runs on a driver that shows windows to a person.
bool HaveDisplay() {
  if (!EnsureSdlVideo()) return false;
  const char* driver = SDL_GetCurrentVideoDriver();
  return driver && std::strcmp(driver, "offscreen") != 0 && std::strcmp(driver, "dummy") != 0;
}

struct BoxState {
  int answer = 0;  // GTK's response: a button id, or negative when the box was closed
  bool done = false;
};

void OnResponse(GtkDialog*, gint response, gpointer state) {
  static_cast<BoxState*>(state)->answer = response;
  static_cast<BoxState*>(state)->done = true;
}

gboolean Wake(gpointer) { return G_SOURCE_CONTINUE; }

GtkMessageType KindOf(UINT type) {
  switch (type & MB_ICONMASK) {
    case MB_ICONERROR: return GTK_MESSAGE_ERROR;
    case MB_ICONWARNING: return GTK_MESSAGE_WARNING;
    case MB_ICONQUESTION: return GTK_MESSAGE_QUESTION;
    default: return GTK_MESSAGE_INFO;
  }
}

}  // namespace

bool ShowMessageBox(HWND, const char* caption, const char* text, UINT type,
                    const std::vector<MessageBoxButton>& buttons, size_t defaultIndex, int* pressed) {
  if (!HaveDisplay() || !StartGtk()) return false;
  GtkWidget* box = gtk_message_dialog_new(nullptr, GTK_DIALOG_MODAL, KindOf(type), GTK_BUTTONS_NONE, "%s", text);
  gtk_window_set_title(GTK_WINDOW(box), caption);
  // Over the saver's windows, which stay on top of everything else.
  gtk_window_set_keep_above(GTK_WINDOW(box), TRUE);
  for (const MessageBoxButton& button : buttons) gtk_dialog_add_button(GTK_DIALOG(box), button.text, button.id);
  gtk_dialog_set_default_response(GTK_DIALOG(box), buttons[defaultIndex].id);
  BoxState state;
  g_signal_connect(box, "response", G_CALLBACK(OnResponse), &state);
  gtk_widget_show_all(box);

  const guint tick = g_timeout_add(50, Wake, nullptr);
  while (!state.done) {
    MSG message;
    while (!state.done && PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
      if (message.message == WM_QUIT) {
        PostQuitMessage(static_cast<int>(message.wParam));
        state.done = true;
        break;
      }
      TranslateMessage(&message);
      DispatchMessageA(&message);
    }
    if (!state.done) g_main_context_iteration(nullptr, TRUE);
  }
  g_source_remove(tick);
  gtk_widget_destroy(box);
  while (g_main_context_pending(nullptr)) g_main_context_iteration(nullptr, FALSE);

  *pressed = state.answer > 0 ? state.answer : 0;
  // Escape or the close button: Cancel where there is one, as on Windows, or the only button.
  if (*pressed == 0)
    for (const MessageBoxButton& button : buttons)
      if (button.id == IDCANCEL || buttons.size() == 1) *pressed = button.id;
  return true;
}

}  // namespace platform::win32
