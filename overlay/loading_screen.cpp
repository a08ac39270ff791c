// The loading picture: shown as soon as the device exists and left on screen
// while the glyphs, the room, the tracks and the music load.
#include <cstdlib>

#include "d3d/vertex_buffer_pool.h"
#include "media/media.h"
#include "overlay/overlay.h"

namespace {

constexpr char kLoadingPicture[] = "Notification\\Loader.jpg";

// Every vertex starts at the origin; z and rhw stay for the slot's life, later
// quads change only position, colour and texture coordinates.
void WriteQuadVertices(int quadId) {
  VertexBufferPool& pool = VertexBufferPool::Instance();
  auto* vertices = static_cast<ScreenVertex*>(pool.Lock(quadId));
  if (vertices == nullptr) return;
  const float u[4] = {0.0f, 0.0f, 1.0f, 1.0f};
  const float v[4] = {1.0f, 0.0f, 1.0f, 0.0f};
  for (int i = 0; i < 4; ++i) vertices[i] = ScreenVertex{0.0f, 0.0f, 0.99f, 0.5f, 0xFFFFFFFF, u[i], v[i]};
  pool.Unlock(quadId);
}

}  // namespace

IDirect3DTexture8* CreateLoadingTexture(IDirect3DDevice8* device, const BYTE* bytes, DWORD size,
                                        PictureTextureCreator create) {
  IDirect3DTexture8* texture = nullptr;
  if (SUCCEEDED(create(device, bytes, size, 0, 0, 0, 0, D3DFMT_UNKNOWN, D3DPOOL_MANAGED, D3DX_DEFAULT, D3DX_DEFAULT,
                       0, nullptr, nullptr, &texture)))
    return texture;
  texture = nullptr;
  // A device that cannot take the picture as it is may still take a small 16-bit copy.
  if (SUCCEEDED(create(device, bytes, size, 128, 128, 0, 0, D3DFMT_R5G6B5, D3DPOOL_MANAGED, D3DX_DEFAULT,
                       D3DX_DEFAULT, 0, nullptr, nullptr, &texture)))
    return texture;
  return nullptr;
}

void ShowLoadingPicture(IDirect3DDevice8* device, const char* password, int* quadId, int* presentedFrameParity,
                        SaverLog& log, PictureTextureCreator create) {
  VertexBufferPool& pool = VertexBufferPool::Instance();
  *quadId = -1;
  if (pool.Allocate(quadId, kScreenVertexFvf, 4)) WriteQuadVertices(*quadId);

  IDirect3DTexture8* texture = nullptr;
  MediaBlob blob{};
  LoadMediaBlob(&blob, kInterfaceArchiveId);
  BYTE* bytes = nullptr;
  DWORD size = 0;
  if (ExtractMediaFile(&bytes, &size, kLoadingPicture, &blob, password)) {
    texture = CreateLoadingTexture(device, bytes, size, create);
    std::free(bytes);
  }
  log.Write("Load Loading Texture complete.");

  for (int i = 0; i < 2; ++i) {
    device->Clear(0, nullptr, D3DCLEAR_TARGET, 0x00000000, 1.0f, 0);
    device->BeginScene();
    device->SetRenderState(D3DRS_ZENABLE, FALSE);
    if (*quadId >= 0) {
      pool.FillQuad(*quadId, 0.0f, 0.0f, 1.0f, 1.0f, 0xFFFFFFFF, 0.0f, 0.0f, 1.0f, 1.0f);
      pool.Bind(0, *quadId);
      device->SetTexture(0, texture);
      device->DrawPrimitive(D3DPT_TRIANGLESTRIP, 0, 2);
    }
    device->SetRenderState(D3DRS_ZENABLE, TRUE);
    device->EndScene();
    *presentedFrameParity = 1 - *presentedFrameParity;
    device->Present(nullptr, nullptr, nullptr, nullptr);
  }
  log.Write("Draw Loading Screen complete.");

  // The stage must not keep a texture that is about to go.
  device->SetTexture(0, nullptr);
  if (texture != nullptr) texture->Release();
  log.Write("Unload Loading Data complete.");
  log.Write("");
}
