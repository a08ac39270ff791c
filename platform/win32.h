// The Win32 subset the saver calls: on Windows the SDK's own headers, elsewhere our
// stand-ins with the same names, signatures and values.
#pragma once

#ifdef _WIN32
// std::min and std::max stay usable.
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
#include <commctrl.h>
#include <mmsystem.h>
#include <psapi.h>
#include <shellapi.h>
#else
#include "platform/win32/types.h"
#include "platform/win32/errors.h"
#include "platform/win32/time.h"
#include "platform/win32/messages.h"
#include "platform/win32/timer.h"
#include "platform/win32/window.h"
#include "platform/win32/input.h"
#include "platform/win32/display.h"
#include "platform/win32/message_box.h"
#include "platform/win32/module.h"
#include "platform/win32/process_memory.h"
#include "platform/win32/system.h"
#include "platform/win32/registry.h"
#include "platform/win32/resources.h"
#include "platform/win32/gdi.h"
#include "platform/win32/files.h"
#include "platform/win32/shell.h"
#include "platform/win32/dialog.h"
#endif
