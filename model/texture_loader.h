// The callback through which models and effects obtain the textures their files name.
#pragma once

#include "platform/d3d8.h"

// (device, texture file name, address of the texture slot) → HRESULT. On success the slot
// holds a new texture whose one reference belongs to the caller; on failure it is untouched.
typedef HRESULT (*TextureLoader)(IDirect3DDevice8* device, const char* fileName, IDirect3DTexture8** texture);
