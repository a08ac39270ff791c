// Texture loading shared by the effects: through the scene's loader when one is given,
// otherwise from a file with a full mip chain in the managed pool.
#pragma once

#include "model/texture_loader.h"
#include "platform/d3d8.h"

// Returns the loader's or D3DX's result; on failure *texture is left as it was.
HRESULT LoadEffectTexture(TextureLoader loader, IDirect3DDevice8* device, const char* fileName,
                          IDirect3DTexture8** texture);
