// Messages for the person at the screen: a message box in the ordinary runs; a line on
// standard error where nobody could answer a box (inside a screen-saver host's window,
// where the host owns the input, and in the headless runs).
#pragma once

#include "platform/win32.h"

// Process-wide; off (boxes) until the run says otherwise.
void SetMessagesToStandardError(bool on);
bool MessagesToStandardError();

// MessageBoxA, or "velmora3d: <caption>: <text>" on one line of standard error, answered
// with OK (the saver's boxes have no other button).
int SaverMessageBox(HWND owner, const char* text, const char* caption, UINT type);
