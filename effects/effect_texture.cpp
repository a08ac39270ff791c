/*
 * Passes the request to the caller's loader or to D3DX and hands the result back unchanged.
 */
#include "effects/effect_texture.h"

#include "platform/d3dx8.h"

HRESULT LoadEffectTexture(TextureLoader loader, IDirect3DDevice8* device, const char* fileName,
                          IDirect3DTexture8** texture) {
  if (loader) return loader(device, fileName, texture);
  // D3DFMT_UNKNOWN takes the pixel format from the file; managed textures survive a device reset.
  return D3DXCreateTextureFromFileExA(device, fileName, D3DX_DEFAULT, D3DX_DEFAULT, D3DX_DEFAULT, 0, D3DFMT_UNKNOWN,
                                      D3DPOOL_MANAGED, D3DX_FILTER_TRIANGLE | D3DX_FILTER_MIRROR,
                                      D3DX_FILTER_TRIANGLE | D3DX_FILTER_MIRROR, 0, nullptr, nullptr, texture);
}
