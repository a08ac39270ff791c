// IDirect3DTexture8: a 2D texture with its mip chain. Levels live in CPU
// memory (lockable) and in one GL texture; render-target textures live in GL
// only. The level surfaces are made once and kept.
#pragma once

#include <memory>
#include <vector>

#include "platform/d3d8/device_child.h"
#include "platform/d3d8/formats.h"
#include "platform/d3d8/surface.h"

namespace platform::d3d8 {

class D3D8Texture final : public Resource<IDirect3DTexture8, D3DRTYPE_TEXTURE> {
 public:
  D3D8Texture(D3D8Device* device, UINT width, UINT height, UINT levels, DWORD usage, const FormatInfo& info,
              D3DPOOL pool);
  ~D3D8Texture() override;
  // Makes the GL texture; false when GL refuses.
  bool Create();

  DWORD STDMETHODCALLTYPE SetLOD(DWORD lod) override;
  DWORD STDMETHODCALLTYPE GetLOD() override { return m_lod; }
  DWORD STDMETHODCALLTYPE GetLevelCount() override { return static_cast<DWORD>(m_levels.size()); }
  HRESULT STDMETHODCALLTYPE GetLevelDesc(UINT Level, D3DSURFACE_DESC* pDesc) override;
  HRESULT STDMETHODCALLTYPE GetSurfaceLevel(UINT Level, IDirect3DSurface8** ppSurfaceLevel) override;
  HRESULT STDMETHODCALLTYPE LockRect(UINT Level, D3DLOCKED_RECT* pLockedRect, const RECT* pRect, DWORD Flags) override;
  HRESULT STDMETHODCALLTYPE UnlockRect(UINT Level) override;
  HRESULT STDMETHODCALLTYPE AddDirtyRect(const RECT*) override { return D3D_OK; }

  GLuint GlTexture() const { return m_texture; }
  bool RenderTarget() const { return (m_usage & D3DUSAGE_RENDERTARGET) != 0; }
  // Sends a level's CPU copy to GL.
  void UploadLevel(UINT level);
  // A managed texture's pixels live in GL: a level's CPU copy goes once it has been written
  // and sent to GL, and the rest once the texture is drawn with, as GL (the software
  // renderer among them) keeps its own. They come back for good, read from GL, when a
  // level is locked or copied into or out of again.
  void LevelWritten(UINT level);
  void DropCpuCopies();
  void KeepCpuCopies();
  // A level's pixels from GL, in the level's memory layout.
  void FetchLevel(UINT level, uint8_t* into);

 private:
  bool MayDropCopies() const;

  DWORD m_usage;
  const FormatInfo& m_info;
  DWORD m_lod = 0;
  GLuint m_texture = 0;
  bool m_decodeOnCpu = false;  // compressed data decoded for GL without S3TC
  bool m_copiesDropped = false;
  bool m_keepCopies = false;   // locked or copied after its copies were dropped
  std::vector<std::unique_ptr<D3D8Surface>> m_levels;
};

}  // namespace platform::d3d8
