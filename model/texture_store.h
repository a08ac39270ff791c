// The texture store: a process-wide table of named textures loaded from image bytes, with a
// 16-bit, 256-pixel fallback for devices that cannot take a file as it is, and one warning
// box per run when a texture cannot be loaded at all.
#pragma once

#include <string>

#include "platform/d3d8.h"
#include "platform/win32.h"

// What callers keep of a loaded texture: its name and its entry (-1 for none).
struct TextureRecord {
  char name[128];
  int index;
};

// Receives one line per loaded texture ("Texture <name> was Loaded.", then an empty line).
typedef void (*TextureStoreLog)(void* context, const std::string& line);

// A store serves one device. The process has one from the start, and every call below acts
// on the selected store; a saver drawing on several devices makes one more per device.
struct TextureStore;
// An empty store with the process store's log.
TextureStore* NewTextureStore();
// Forgets the store (release its textures first); the process store is selected again if it
// was the selected one.
void DeleteTextureStore(TextureStore* store);
// The store later calls act on; null selects the process store.
void SelectTextureStore(TextureStore* store);

// Program start: no entries, no device, no warning shown yet.
void ClearTextureStore();
// Keeps the window and the device (a null device changes nothing), reads the device's largest
// texture width and picks the fallback format: A1R5G5B5 when the default adapter's hardware
// device takes it as a texture on the back-buffer format, else R5G6B5.
void InitTextureStore(IDirect3D8* d3d, IDirect3DDevice8* device, D3DFORMAT backBufferFormat, HWND window);
void SetTextureStoreLog(TextureStoreLog log, void* context);
// Loads once per (name, folder) pair, exact and case-sensitive; later calls return the same
// entry. Names and folders keep at most 127 characters. Without a device, or with the table
// full, the record's index is -1.
TextureRecord LoadTexture(const void* bytes, UINT size, const char* name, const char* folder);
// Sets the entry's texture on a stage 0..7; index -1 clears the stage; anything else, or no
// device, does nothing.
void BindTexture(DWORD stage, const TextureRecord& record);
// Releases every texture; the entries and their names stay.
void ReleaseTextures();
