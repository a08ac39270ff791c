// The X side of a run inside a screen-saver host's window (host.h, SetHostWindow): the X
// screen SDL draws on, and the X errors that drawing into another program's window brings.
// Internal to platform/win32/backends.
#pragma once

namespace platform::win32 {

// Before SDL video starts: SDL is to see exactly the X screen the host's window is on.
void UseHostScreen(unsigned long xWindow);
// Once SDL video runs: X errors go to our handler instead of Xlib's, which would print
// them and exit with status 1.
void CatchHostXErrors(unsigned long xWindow);
// As events are pumped: an X error caught since then ends the run, quietly when the host's
// window is gone, else printed and with HostFailed().
void CheckHostXErrors();

}  // namespace platform::win32
