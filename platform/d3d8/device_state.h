// The device's recorded state: everything the program set, exactly as it set
// it (Get* returns these values), plus dirty bits naming the groups that the
// next draw must push to GL.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "platform/d3d8/com.h"

namespace platform::d3d8 {

class D3D8Texture;
class D3D8VertexBuffer;
class D3D8IndexBuffer;

inline constexpr int kMaxStages = 8;
inline constexpr int kShaderStages = 2;  // stages the generated pipeline implements
inline constexpr int kMaxStreams = 16;
inline constexpr int kRenderStateCount = 256;
inline constexpr int kStageStateCount = 32;
inline constexpr int kMaxActiveLights = 8;
inline constexpr int kMaxBlendMatrices = 4;

// Groups of state that are pushed to GL together.
enum DirtyBits : uint32_t {
  kDirtyWorldView = 1u << 0,     // world, view and the world matrices of blending
  kDirtyProjection = 1u << 1,    // projection and viewport-dependent terms
  kDirtyTexMatrix = 1u << 2,
  kDirtyLights = 1u << 3,
  kDirtyMaterial = 1u << 4,
  kDirtyVertexKey = 1u << 5,     // states that choose the generated vertex program
  kDirtyFragmentKey = 1u << 6,   // stage operations: the fragment program
  kDirtyBlend = 1u << 7,
  kDirtyDepth = 1u << 8,
  kDirtyRaster = 1u << 9,        // cull, fill, colour mask, dither, multisample
  kDirtyAlphaTest = 1u << 10,
  kDirtyStencil = 1u << 11,
  kDirtySamplers = 1u << 12,
  kDirtyViewport = 1u << 14,
  kDirtyTextureFactor = 1u << 15,
  kDirtyAll = 0xffffffffu
};

struct LightSlot {
  D3DLIGHT8 light{};
  bool enabled = false;
};

struct StreamSource {
  PrivateRef<D3D8VertexBuffer> buffer;
  UINT stride = 0;
};

struct DeviceState {
  std::array<DWORD, kRenderStateCount> renderStates{};
  std::array<std::array<DWORD, kStageStateCount>, kMaxStages> stageStates{};
  D3DMATRIX view{}, projection{};
  std::array<D3DMATRIX, 256> world{};
  std::array<D3DMATRIX, kMaxStages> texture{};
  std::vector<LightSlot> lights;     // grows to the highest index set
  std::vector<bool> lightDefined;
  D3DMATERIAL8 material{};
  D3DVIEWPORT8 viewport{};
  std::array<std::array<float, 4>, 32> clipPlanes{};
  DWORD vertexShader = 0;  // an FVF code
  std::array<PrivateRef<D3D8Texture>, kMaxStages> textures;
  std::array<StreamSource, kMaxStreams> streams;
  PrivateRef<D3D8IndexBuffer> indices;
  UINT baseVertexIndex = 0;
  uint32_t dirty = kDirtyAll;

  // Direct3D's defaults. zEnable follows EnableAutoDepthStencil; software says
  // whether the device was made with software vertex processing.
  void SetDefaults(bool zEnable, bool software, const D3DVIEWPORT8& fullViewport);
};

D3DMATRIX IdentityMatrix();
D3DMATRIX Multiply(const D3DMATRIX& a, const D3DMATRIX& b);

}  // namespace platform::d3d8
