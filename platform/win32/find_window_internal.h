// Making our top-level windows findable by other processes. Internal to platform/win32.
#pragma once

#include <string>

#include "platform/win32/types.h"

namespace platform::win32 {

struct WindowRecord;

// Records a top-level window's class and title where other processes look (the X11
// properties of its window, and a small record in the per-user runtime directory).
void PublishWindow(const WindowRecord& window);
void UnpublishWindow(const WindowRecord& window);

// The per-user runtime directory holding the records ($XDG_RUNTIME_DIR/velmora3d or
// /tmp/velmora3d-<uid>, mode 0700), created on demand; empty when it cannot be used safely.
std::string WindowRecordDirectory();

}  // namespace platform::win32
