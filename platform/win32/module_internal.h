// The executable's own module handle. Internal to platform/win32.
#pragma once

#include "platform/win32/types.h"

namespace platform::win32 {
HMODULE ExecutableModule();
// Null and the executable's handle both name the executable, whose resources are embedded.
bool IsExecutableModule(HMODULE module);
}  // namespace platform::win32
