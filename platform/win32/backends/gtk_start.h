// What the GTK back ends (the dialogs, the message boxes) share. Internal to
// platform/win32/backends.
#pragma once

namespace platform::win32 {

// GTK, started on first use with the dialogs' style; false without a display it can open.
bool StartGtk();

}  // namespace platform::win32
