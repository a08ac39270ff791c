/*
 * Fills the recorded state with Direct3D's starting values and supplies the two matrix helpers.
 * SetDefaults overwrites every group, drops the references to bound textures and buffers, and
 * marks everything dirty, so the next draw sends the whole state to GL.
 */
#include "platform/d3d8/device_state.h"

#include "platform/d3d8/buffer.h"
#include "platform/d3d8/texture.h"

#include <bit>
#include <cstring>

namespace platform::d3d8 {

D3DMATRIX IdentityMatrix() {
  D3DMATRIX m{};
  m._11 = m._22 = m._33 = m._44 = 1.0f;
  return m;
}

// With Direct3D's row vectors the product applies a first and then b. If a moves x by 1 and b
// scales by 2, then r._41 = 1 * 2 = 2, and the origin ends at x = 2. The result is built in r, so
// a and b may be the same matrix.
D3DMATRIX Multiply(const D3DMATRIX& a, const D3DMATRIX& b) {
  D3DMATRIX r{};
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 4; ++j) {
      float sum = 0;
      for (int k = 0; k < 4; ++k) sum += a.m[i][k] * b.m[k][j];
      r.m[i][j] = sum;
    }
  return r;
}

void DeviceState::SetDefaults(bool zEnable, bool software, const D3DVIEWPORT8& fullViewport) {
  // Render states are DWORDs, and float states are stored as their bit pattern: 1.0f becomes
  // 0x3f800000, not 1.
  auto f = [](float v) { return std::bit_cast<DWORD>(v); };
  // Every state that is not named below therefore starts as 0, which is FALSE for switches such as
  // alpha blending and fog.
  renderStates.fill(0);
  auto& rs = renderStates;
  rs[D3DRS_ZENABLE] = zEnable ? D3DZB_TRUE : D3DZB_FALSE;
  rs[D3DRS_FILLMODE] = D3DFILL_SOLID;
  rs[D3DRS_SHADEMODE] = D3DSHADE_GOURAUD;
  rs[D3DRS_ZWRITEENABLE] = TRUE;
  rs[D3DRS_LASTPIXEL] = TRUE;
  rs[D3DRS_SRCBLEND] = D3DBLEND_ONE;
  rs[D3DRS_DESTBLEND] = D3DBLEND_ZERO;
  rs[D3DRS_CULLMODE] = D3DCULL_CCW;
  rs[D3DRS_ZFUNC] = D3DCMP_LESSEQUAL;
  rs[D3DRS_ALPHAFUNC] = D3DCMP_ALWAYS;
  rs[D3DRS_FOGEND] = f(1.0f);
  rs[D3DRS_FOGDENSITY] = f(1.0f);
  rs[D3DRS_STENCILFAIL] = D3DSTENCILOP_KEEP;
  rs[D3DRS_STENCILZFAIL] = D3DSTENCILOP_KEEP;
  rs[D3DRS_STENCILPASS] = D3DSTENCILOP_KEEP;
  rs[D3DRS_STENCILFUNC] = D3DCMP_ALWAYS;
  rs[D3DRS_STENCILMASK] = 0xffffffffu;
  rs[D3DRS_STENCILWRITEMASK] = 0xffffffffu;
  rs[D3DRS_TEXTUREFACTOR] = 0xffffffffu;
  rs[D3DRS_CLIPPING] = TRUE;
  rs[D3DRS_LIGHTING] = TRUE;
  rs[D3DRS_COLORVERTEX] = TRUE;
  rs[D3DRS_LOCALVIEWER] = TRUE;
  rs[D3DRS_DIFFUSEMATERIALSOURCE] = D3DMCS_COLOR1;
  rs[D3DRS_SPECULARMATERIALSOURCE] = D3DMCS_COLOR2;
  rs[D3DRS_AMBIENTMATERIALSOURCE] = D3DMCS_MATERIAL;
  rs[D3DRS_EMISSIVEMATERIALSOURCE] = D3DMCS_MATERIAL;
  rs[D3DRS_SOFTWAREVERTEXPROCESSING] = software ? TRUE : FALSE;
  rs[D3DRS_POINTSIZE] = f(1.0f);
  rs[D3DRS_POINTSCALE_A] = f(1.0f);
  rs[D3DRS_MULTISAMPLEANTIALIAS] = TRUE;
  rs[D3DRS_MULTISAMPLEMASK] = 0xffffffffu;
  rs[D3DRS_POINTSIZE_MAX] = f(64.0f);
  // One bit each for red, green, blue and alpha, so all four channels are written.
  rs[D3DRS_COLORWRITEENABLE] = 0xf;
  rs[D3DRS_BLENDOP] = D3DBLENDOP_ADD;
  rs[D3DRS_POSITIONORDER] = 3;  // cubic patches
  rs[D3DRS_NORMALORDER] = 1;    // linear patches

  for (int s = 0; s < kMaxStages; ++s) {
    auto& ts = stageStates[static_cast<size_t>(s)];
    ts.fill(0);
    // Only stage 0 is active: a disabled colour operation ends the chain, so later stages have no
    // effect until the program enables them.
    ts[D3DTSS_COLOROP] = s == 0 ? D3DTOP_MODULATE : D3DTOP_DISABLE;
    ts[D3DTSS_COLORARG1] = D3DTA_TEXTURE;
    ts[D3DTSS_COLORARG2] = D3DTA_CURRENT;
    ts[D3DTSS_ALPHAOP] = s == 0 ? D3DTOP_SELECTARG1 : D3DTOP_DISABLE;
    ts[D3DTSS_ALPHAARG1] = D3DTA_TEXTURE;
    ts[D3DTSS_ALPHAARG2] = D3DTA_CURRENT;
    // Stage n reads texture coordinate set n.
    ts[D3DTSS_TEXCOORDINDEX] = static_cast<DWORD>(s);
    ts[D3DTSS_ADDRESSU] = D3DTADDRESS_WRAP;
    ts[D3DTSS_ADDRESSV] = D3DTADDRESS_WRAP;
    ts[D3DTSS_ADDRESSW] = D3DTADDRESS_WRAP;
    ts[D3DTSS_MAGFILTER] = D3DTEXF_POINT;
    ts[D3DTSS_MINFILTER] = D3DTEXF_POINT;
    ts[D3DTSS_MIPFILTER] = D3DTEXF_NONE;
    ts[D3DTSS_MAXANISOTROPY] = 1;
    ts[D3DTSS_COLORARG0] = D3DTA_CURRENT;
    ts[D3DTSS_ALPHAARG0] = D3DTA_CURRENT;
    ts[D3DTSS_RESULTARG] = D3DTA_CURRENT;
    // Gives up the private reference, so a texture the program has already released does not stay
    // alive through this slot.
    textures[static_cast<size_t>(s)].Reset(nullptr);
    texture[static_cast<size_t>(s)] = IdentityMatrix();
  }
  view = projection = IdentityMatrix();
  world.fill(IdentityMatrix());
  // Both light vectors are cleared together because they share their indices.
  lights.clear();
  lightDefined.clear();
  material = {};
  viewport = fullViewport;
  for (auto& plane : clipPlanes) plane.fill(0);
  vertexShader = 0;
  for (auto& stream : streams) {
    stream.buffer.Reset(nullptr);
    stream.stride = 0;
  }
  indices.Reset(nullptr);
  baseVertexIndex = 0;
  // Needed because the fields above were written directly, without marking their own groups.
  dirty = kDirtyAll;
}

}  // namespace platform::d3d8
