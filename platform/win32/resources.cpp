// Resource lookups in the table the resource compiler linked into the executable.
#include <strings.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "platform/win32/errors.h"
#include "platform/win32/gdi_internal.h"
#include "platform/win32/module_internal.h"
#include "platform/win32/resource_table.h"
#include "platform/win32/resources.h"

// Weak: an executable that links no resources still links, and finds none.
extern "C" const platform::win32::ResourceTable velmora_resource_table __attribute__((weak));

namespace platform::win32 {
namespace {

// The symbol is weak, so its address is null when no table is linked; callers must test the
// pointer before using it.
const ResourceTable* Table() { return &velmora_resource_table; }

// A number, "#123", or a name compared without case.
bool SameName(LPCSTR wanted, uint16_t id, const char* name) {
  // This test has to come first: a numeric name is a small integer in a pointer's place, and
  // reading wanted[0] from it would crash.
  if (IS_INTRESOURCE(wanted)) return !name && id == static_cast<uint16_t>(reinterpret_cast<uintptr_t>(wanted));
  // "#300" matches the entry with id 300, but only if that entry has no name.
  if (wanted[0] == '#') return !name && id == static_cast<uint16_t>(std::strtoul(wanted + 1, nullptr, 10));
  return name && strcasecmp(name, wanted) == 0;
}

// Scans the table in order and returns the first entry whose type and name both match. The result
// points into the table itself, so nobody frees it.
const ResourceEntry* Find(HMODULE module, LPCSTR name, LPCSTR type) {
  const ResourceTable* table = Table();
  if (!IsExecutableModule(module) || !table || !name || !type) {
    SetLastError(ERROR_RESOURCE_DATA_NOT_FOUND);
    return nullptr;
  }
  bool typeSeen = false;
  for (size_t i = 0; i < table->entryCount; ++i) {
    const ResourceEntry& e = table->entries[i];
    if (!SameName(type, e.typeId, e.typeName)) continue;
    // Remembered so that a failure can tell an unknown type from a known type without this name.
    typeSeen = true;
    if (SameName(name, e.id, e.name)) return &e;
  }
  SetLastError(typeSeen ? ERROR_RESOURCE_NAME_NOT_FOUND : ERROR_RESOURCE_TYPE_NOT_FOUND);
  return nullptr;
}

}  // namespace

// Unlike Find, this leaves the last-error value alone when nothing matches.
const DialogTemplate* FindDialogTemplate(HINSTANCE instance, LPCSTR name) {
  const ResourceTable* table = Table();
  if (!IsExecutableModule(instance) || !table || !name) return nullptr;
  for (size_t i = 0; i < table->dialogCount; ++i)
    if (SameName(name, table->dialogs[i].id, table->dialogs[i].name)) return &table->dialogs[i];
  return nullptr;
}

}  // namespace platform::win32

using namespace platform::win32;

// The handle is the address of the table entry; the other resource calls cast it back.
HRSRC WINAPI FindResourceA(HMODULE hModule, LPCSTR lpName, LPCSTR lpType) {
  return reinterpret_cast<HRSRC>(const_cast<ResourceEntry*>(Find(hModule, lpName, lpType)));
}

// Nothing needs loading, as the data is already in the executable: the same entry pointer goes on
// under another handle type.
HGLOBAL WINAPI LoadResource(HMODULE, HRSRC hResInfo) { return reinterpret_cast<HGLOBAL>(hResInfo); }

LPVOID WINAPI LockResource(HGLOBAL hResData) {
  if (!hResData) return nullptr;
  // The const is dropped only to fit the Win32 signature; the bytes belong to the table.
  return const_cast<unsigned char*>(static_cast<const ResourceEntry*>(hResData)->data);
}

DWORD WINAPI SizeofResource(HMODULE, HRSRC hResInfo) {
  return hResInfo ? reinterpret_cast<const ResourceEntry*>(hResInfo)->size : 0;
}

HBITMAP WINAPI LoadBitmapA(HINSTANCE hInstance, LPCSTR lpBitmapName) {
  const ResourceEntry* e = Find(hInstance, lpBitmapName, RT_BITMAP);
  // Find has already set the last error here; ERROR_INVALID_DATA below marks a bitmap that was
  // found but could not be converted.
  if (!e) return nullptr;
  HBITMAP bitmap = CreateBitmapFromDib(e->data, e->size);
  if (!bitmap) SetLastError(ERROR_INVALID_DATA);
  return bitmap;
}

namespace {
int g_standardIcon;  // the system's icons: only their identity matters
}  // namespace

HICON WINAPI LoadIconA(HINSTANCE hInstance, LPCSTR lpIconName) {
  // Without an instance the name is ignored: each such call returns the same handle.
  if (!hInstance) return reinterpret_cast<HICON>(&g_standardIcon);
  return reinterpret_cast<HICON>(const_cast<ResourceEntry*>(Find(hInstance, lpIconName, RT_GROUP_ICON)));
}

int WINAPI LoadStringA(HINSTANCE hInstance, UINT uID, LPSTR lpBuffer, int cchBufferMax) {
  const ResourceTable* table = Table();
  if (!lpBuffer || cchBufferMax <= 0) return 0;
  // Emptied before the lookup, so a failed one leaves the caller an empty string.
  lpBuffer[0] = '\0';
  if (!IsExecutableModule(hInstance) || !table) return 0;
  for (size_t i = 0; i < table->stringCount; ++i) {
    if (table->strings[i].id != uID) continue;
    // Room is kept for the terminator: "Hello" with a buffer of 4 is cut to "Hel" and returns 3.
    size_t n = std::min<size_t>(std::strlen(table->strings[i].text), static_cast<size_t>(cchBufferMax - 1));
    std::memcpy(lpBuffer, table->strings[i].text, n);
    lpBuffer[n] = '\0';
    return static_cast<int>(n);
  }
  SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
  return 0;
}

namespace platform::win32 {

// Compares the handle with the address of each table entry before reading through it, because
// LoadIconA may also return the address of g_standardIcon, which is a plain int and not a
// ResourceEntry.
bool IconImage(HICON icon, int size, DibImage* out) {
  const ResourceTable* table = Table();
  bool ours = false;
  for (size_t i = 0; table && i < table->entryCount; ++i)
    ours = ours || reinterpret_cast<HICON>(const_cast<ResourceEntry*>(&table->entries[i])) == icon;
  if (!ours) return false;
  const auto* e = reinterpret_cast<const ResourceEntry*>(icon);
  return DecodeIconFile(e->data, e->size, size, out);
}

}  // namespace platform::win32
