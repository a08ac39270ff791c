// The requests to end that a Unix session sends a program: SIGTERM (the screen-saver host,
// a session manager, kill), SIGINT (Ctrl+C) and SIGHUP (the terminal went away). They play
// the part of a Windows logoff or end task: the saver must shut down in order, not die.
//
// The handlers only record the signal. Every thread's message queue then delivers WM_QUIT
// once (so a GetMessageA or PeekMessageA loop ends the way PostQuitMessage ends it), and
// long start-up steps ask EndRequested() between their parts.
#pragma once

namespace platform::win32 {

// Installs the three handlers. Called before anything else runs; later calls do nothing.
void CatchEndSignals();

// True once one of the three signals has arrived.
bool EndRequested();

}  // namespace platform::win32
