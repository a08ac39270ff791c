// The resource table the resource compiler (tools/rc) generates from a resource script and
// links into an executable, and the dialog templates it keeps as data for the dialog layer.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/win32/types.h"

namespace platform::win32 {

// A resource is named and typed by a number, or by an upper-case string when the number is 0.
struct ResourceEntry {
  uint16_t typeId;
  const char* typeName;
  uint16_t id;
  const char* name;
  const unsigned char* data;  // BITMAP data starts at the BITMAPINFOHEADER, as on Windows
  uint32_t size;
};

struct DialogControl {
  const char* className;  // "BUTTON", "EDIT", "STATIC", "LISTBOX", "SCROLLBAR", "COMBOBOX" or as written
  const char* text;       // null when the text is a resource number
  int textId;             // the resource number (an SS_BITMAP picture's bitmap), or -1
  int id;
  DWORD style;
  DWORD exStyle;
  short x, y, cx, cy;  // dialog units
};

struct DialogTemplate {
  uint16_t id;
  const char* name;  // null for a numbered dialog
  bool extended;     // DIALOGEX rather than DIALOG
  DWORD style;
  DWORD exStyle;
  short x, y, cx, cy;
  const char* caption;
  const char* fontFace;  // null without a FONT statement
  short pointSize;
  uint16_t weight;
  bool italic;
  const DialogControl* controls;
  size_t controlCount;
};

struct StringEntry {
  uint32_t id;
  const char* text;
};

struct ResourceTable {
  const ResourceEntry* entries;
  size_t entryCount;
  const DialogTemplate* dialogs;
  size_t dialogCount;
  const StringEntry* strings;
  size_t stringCount;
};

// The dialog template of the executable's resources by number (MAKEINTRESOURCEA) or name.
const DialogTemplate* FindDialogTemplate(HINSTANCE instance, LPCSTR name);

}  // namespace platform::win32

// Defined by the generated resource source; absent (null) in executables without one.
extern "C" const platform::win32::ResourceTable velmora_resource_table;
