// The Win32 subset the saver calls. On Windows this would be <windows.h>.
#pragma once

#include "platform/win32/types.h"
#include "platform/win32/time.h"
