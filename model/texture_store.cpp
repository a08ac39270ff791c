/*
 * Keeps loaded textures in a flat array and hands out positions in it, which BindTexture later
 * turns back into Direct3D textures. Loading, binding and releasing go through `current`, which
 * starts at the static process store and is never null. InitTextureStore has to supply a device
 * first, since LoadTexture and BindTexture return early without one. No locks are taken, so calls
 * must not overlap between threads.
 */
#include "model/texture_store.h"

#include <cstring>

#include "app/saver_message.h"
#include "platform/d3dx8.h"

namespace {

constexpr int kCapacity = 1000;
constexpr size_t kNameLength = 128;  // 127 characters and the terminator

struct Entry {
  IDirect3DTexture8* texture;
  char name[kNameLength];
  char folder[kNameLength];
  BYTE loaded;
  BYTE inUse;
};

}  // namespace

struct TextureStore {
  D3DFORMAT fallbackFormat;
  UINT maxWidth;
  int count;
  Entry entries[kCapacity];
  HWND window;
  // Borrowed: no reference is added or released here, so the device must outlive its use by the
  // store.
  IDirect3DDevice8* device;
  BYTE warned;
  TextureStoreLog log;
  void* logContext;
};

namespace {

TextureStore processStore;  // zeroed at program start, like every static object
TextureStore* current = &processStore;

void CopyName(char (&out)[kNameLength], const char* in) {
  // Clearing the whole buffer and copying at most 127 characters guarantees a terminator. A null
  // input gives an empty name.
  std::memset(out, 0, sizeof out);
  if (in) std::strncpy(out, in, kNameLength - 1);
}

void Log(const std::string& line) {
  if (current->log) current->log(current->logContext, line);
}

}  // namespace

TextureStore* NewTextureStore() {
  // The braces zero every field, so the new store has no device and no entries until it is
  // selected and initialised.
  TextureStore* made = new TextureStore{};
  made->log = processStore.log;
  made->logContext = processStore.logContext;
  return made;
}

void DeleteTextureStore(TextureStore* table) {
  // Reselecting before the delete keeps `current` from dangling.
  if (table == current) current = &processStore;
  delete table;
}

void SelectTextureStore(TextureStore* table) { current = table != nullptr ? table : &processStore; }

void ClearTextureStore() {
  // The textures themselves are not released, and ReleaseTextures walks only up to count, so it
  // has to run before this.
  current->count = 0;
  current->device = nullptr;
  current->warned = 0;
}

void InitTextureStore(IDirect3D8* d3d, IDirect3DDevice8* device, D3DFORMAT backBufferFormat, HWND window) {
  if (!device) return;
  current->window = window;
  current->device = device;
  D3DCAPS8 caps{};
  current->maxWidth = SUCCEEDED(device->GetDeviceCaps(&caps)) ? caps.MaxTextureWidth : 0;
  const bool a1r5g5b5 = d3d && SUCCEEDED(d3d->CheckDeviceFormat(0, D3DDEVTYPE_HAL, backBufferFormat, 0,
                                                                D3DRTYPE_TEXTURE, D3DFMT_A1R5G5B5));
  current->fallbackFormat = a1r5g5b5 ? D3DFMT_A1R5G5B5 : D3DFMT_R5G6B5;
}

void SetTextureStoreLog(TextureStoreLog log, void* context) {
  current->log = log;
  current->logContext = context;
}

TextureRecord LoadTexture(const void* bytes, UINT size, const char* name, const char* folder) {
  TextureRecord record{};
  CopyName(record.name, name);
  record.index = -1;
  if (!current->device) return record;
  char wantName[kNameLength], wantFolder[kNameLength];
  CopyName(wantName, name);
  CopyName(wantFolder, folder);
  for (int i = 0; i < current->count; ++i) {
    // Both sides were cut by CopyName, so an overlong name still finds its own entry; names that
    // agree in their first 127 characters count as equal.
    if (std::strcmp(current->entries[i].name, wantName) == 0 && std::strcmp(current->entries[i].folder, wantFolder) == 0) {
      record.index = i;
      return record;
    }
  }
  if (current->count >= kCapacity) return record;

  // The entry is claimed before decoding and kept on failure. A later call for the same pair finds
  // it above and neither decodes nor warns again.
  Entry& entry = current->entries[current->count++];
  entry.texture = nullptr;
  std::memcpy(entry.name, wantName, kNameLength);
  std::memcpy(entry.folder, wantFolder, kNameLength);
  entry.inUse = 1;

  HRESULT hr = D3DXCreateTextureFromFileInMemoryEx(current->device, bytes, size, 0, 0, 0, 0, D3DFMT_UNKNOWN,
                                                   D3DPOOL_MANAGED, D3DX_DEFAULT, D3DX_DEFAULT, 0, nullptr, nullptr,
                                                   &entry.texture);
  if (FAILED(hr)) {
    // The smaller of the device limit and 256: a limit of 2048 gives 256, a limit of 128 gives
    // 128.
    const UINT side = current->maxWidth < 256 ? current->maxWidth : 256;
    hr = D3DXCreateTextureFromFileInMemoryEx(current->device, bytes, size, side, side, 0, 0, current->fallbackFormat,
                                             D3DPOOL_MANAGED, D3DX_DEFAULT, D3DX_DEFAULT, 0, nullptr, nullptr,
                                             &entry.texture);
  }
  if (SUCCEEDED(hr)) {
    entry.loaded = 1;
    Log(std::string("Texture ") + entry.name + " was Loaded.");
    Log("");
  } else {
    entry.loaded = 0;
    entry.texture = nullptr;
    // The flag belongs to the store, so further failures stay silent until ClearTextureStore
    // resets it.
    if (!current->warned) {
      current->warned = 1;
      const char* text = hr == D3DERR_OUTOFVIDEOMEMORY
                             ? "Not enought video memory. There why some objects will be white color."
                             : "Some textures was not loaded. There why some objects will be white color.";
      SaverMessageBox(current->window, text, "Warning!", MB_ICONWARNING);
      ShowCursor(FALSE);
    }
  }
  record.index = current->count - 1;
  return record;
}

void BindTexture(DWORD stage, const TextureRecord& record) {
  if (!current->device) return;
  if (record.index == -1) {
    current->device->SetTexture(stage, nullptr);
    return;
  }
  // An entry whose load failed holds a null texture, so binding it empties the stage and the
  // object is drawn untextured.
  if (record.index >= 0 && record.index < current->count && stage < 8)
    current->device->SetTexture(stage, current->entries[record.index].texture);
}

void ReleaseTextures() {
  for (int i = 0; i < current->count; ++i) {
    Entry& entry = current->entries[i];
    // Resetting both fields makes a second call find nothing to release.
    if (entry.texture || entry.loaded) {
      if (entry.texture) entry.texture->Release();
      entry.texture = nullptr;
      entry.loaded = 0;
    }
  }
}
