// The recorded state into the GL cache, one dirty group at a time.
#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>

#include "platform/d3d8/device.h"
#include "platform/d3d8/log.h"

namespace platform::d3d8 {
namespace {

// Both APIs number the eight comparisons in the same order, from never to always, so an offset is
// enough: D3DCMP_LESSEQUAL is 4 and gives GL_NEVER + 3, which is GL_LEQUAL. A value outside 1 to
// 8, such as an unset 0, passes everything.
GLenum CompareFunc(DWORD cmp) {
  return cmp >= D3DCMP_NEVER && cmp <= D3DCMP_ALWAYS ? static_cast<GLenum>(GL_NEVER + (cmp - D3DCMP_NEVER))
                                                      : GL_ALWAYS;
}

// The two BOTH* source modes have no case here and would fall to GL_ONE; FlushState resolves them
// into a factor pair before it calls this.
GLenum BlendFactor(DWORD blend) {
  switch (blend) {
    case D3DBLEND_ZERO: return GL_ZERO;
    case D3DBLEND_ONE: return GL_ONE;
    case D3DBLEND_SRCCOLOR: return GL_SRC_COLOR;
    case D3DBLEND_INVSRCCOLOR: return GL_ONE_MINUS_SRC_COLOR;
    case D3DBLEND_SRCALPHA: return GL_SRC_ALPHA;
    case D3DBLEND_INVSRCALPHA: return GL_ONE_MINUS_SRC_ALPHA;
    case D3DBLEND_DESTALPHA: return GL_DST_ALPHA;
    case D3DBLEND_INVDESTALPHA: return GL_ONE_MINUS_DST_ALPHA;
    case D3DBLEND_DESTCOLOR: return GL_DST_COLOR;
    case D3DBLEND_INVDESTCOLOR: return GL_ONE_MINUS_DST_COLOR;
    case D3DBLEND_SRCALPHASAT: return GL_SRC_ALPHA_SATURATE;
    default: return GL_ONE;
  }
}

GLenum BlendEquation(DWORD op) {
  switch (op) {
    case D3DBLENDOP_SUBTRACT: return GL_FUNC_SUBTRACT;
    case D3DBLENDOP_REVSUBTRACT: return GL_FUNC_REVERSE_SUBTRACT;
    case D3DBLENDOP_MIN: return GL_MIN;
    case D3DBLENDOP_MAX: return GL_MAX;
    default: return GL_FUNC_ADD;
  }
}

// Direct3D's saturating steps are GL's plain GL_INCR and GL_DECR, which clamp; its plain INCR and
// DECR wrap and need the _WRAP forms. Swapping the pairs would change what happens at 0 and at the
// maximum.
GLenum StencilOperation(DWORD op) {
  switch (op) {
    case D3DSTENCILOP_ZERO: return GL_ZERO;
    case D3DSTENCILOP_REPLACE: return GL_REPLACE;
    case D3DSTENCILOP_INCRSAT: return GL_INCR;
    case D3DSTENCILOP_DECRSAT: return GL_DECR;
    case D3DSTENCILOP_INVERT: return GL_INVERT;
    case D3DSTENCILOP_INCR: return GL_INCR_WRAP;
    case D3DSTENCILOP_DECR: return GL_DECR_WRAP;
    default: return GL_KEEP;
  }
}

GLint Address(DWORD mode) {
  switch (mode) {
    case D3DTADDRESS_MIRROR: return GL_MIRRORED_REPEAT;
    case D3DTADDRESS_CLAMP: return GL_CLAMP_TO_EDGE;
    case D3DTADDRESS_BORDER: return GL_CLAMP_TO_BORDER;
    case D3DTADDRESS_MIRRORONCE: return GL_MIRROR_CLAMP_TO_EDGE;
    default: return GL_REPEAT;
  }
}

// GL folds both filters into one enum. Anything from D3DTEXF_LINEAR up, anisotropic included,
// counts as linear within a level. With D3DTEXF_NONE the result has no mipmap part, so only one
// level is sampled.
GLint MinFilter(DWORD minFilter, DWORD mipFilter) {
  const bool linear = minFilter >= D3DTEXF_LINEAR;
  switch (mipFilter) {
    case D3DTEXF_NONE: return linear ? GL_LINEAR : GL_NEAREST;
    case D3DTEXF_POINT: return linear ? GL_LINEAR_MIPMAP_NEAREST : GL_NEAREST_MIPMAP_NEAREST;
    default: return linear ? GL_LINEAR_MIPMAP_LINEAR : GL_NEAREST_MIPMAP_LINEAR;
  }
}

// D3DCOLOR packs alpha, red, green, blue from the top byte down, while the output is in RGBA
// order: 0x80FF0000 becomes 1, 0, 0, 0.502.
void ColourToFloats(D3DCOLOR c, float out[4]) {
  out[0] = ((c >> 16) & 0xff) / 255.0f;
  out[1] = ((c >> 8) & 0xff) / 255.0f;
  out[2] = (c & 0xff) / 255.0f;
  out[3] = ((c >> 24) & 0xff) / 255.0f;
}

void CopyColour(const D3DCOLORVALUE& c, float out[4]) {
  out[0] = c.r;
  out[1] = c.g;
  out[2] = c.b;
  out[3] = c.a;
}

// The matrix applied after Direct3D's projection: y flipped (surfaces are drawn
// with row 0 on top), half a pixel moved so pixel centres sit on integer
// coordinates as in Direct3D, and z taken from 0..w to GL's -w..w.
D3DMATRIX ClipAdjust(float width, float height) {
  D3DMATRIX c{};
  c._11 = 1;
  c._22 = -1;
  c._33 = 2;
  c._44 = 1;
  // Row vectors are used, so the fourth row is scaled by w and the shift survives the perspective
  // divide. Clip space is 2 units wide, so half a pixel is 1 / width: at 640 pixels, 1/640.
  c._41 = 1.0f / width;
  c._42 = 1.0f / height;
  // With _33 this gives z' = 2z - w, so z = 0 lands on -w and z = w on w.
  c._43 = -1;
  return c;
}

}  // namespace

// Gathers what selects a shader pipeline, as opposed to the values UpdateUniforms uploads. It
// reads the recorded state directly and not the dirty bits, so FlushState may clear those first.
PipelineKey D3D8Device::MakeKey(const VertexLayout& layout) const {
  const auto& rs = m_state.renderStates;
  PipelineKey k;
  k.pretransformed = layout.pretransformed;
  k.lighting = !layout.pretransformed && rs[D3DRS_LIGHTING];
  k.hasNormal = layout.normal >= 0;
  k.hasDiffuse = layout.diffuse >= 0;
  k.hasSpecular = layout.specular >= 0;
  k.normalizeNormals = rs[D3DRS_NORMALIZENORMALS] != 0;
  k.localViewer = rs[D3DRS_LOCALVIEWER] != 0;
  k.specular = rs[D3DRS_SPECULARENABLE] != 0;
  auto source = [&](DWORD state) -> uint8_t {
    DWORD v = rs[state];
    // Zero means the colour comes from the material. It is also the answer when vertex colours are
    // switched off or the recorded source is out of range.
    return rs[D3DRS_COLORVERTEX] && v <= D3DMCS_COLOR2 ? static_cast<uint8_t>(v) : 0;
  };
  k.diffuseSource = source(D3DRS_DIFFUSEMATERIALSOURCE);
  k.ambientSource = source(D3DRS_AMBIENTMATERIALSOURCE);
  k.specularSource = source(D3DRS_SPECULARMATERIALSOURCE);
  k.emissiveSource = source(D3DRS_EMISSIVEMATERIALSOURCE);
  if (k.lighting) {
    for (const auto& slot : m_state.lights) {
      // Enabled lights are packed without gaps, in slot order. UpdateUniforms walks the slots with
      // the same test and the same limit, so lightTypes[n] describes the light in lightPos[n];
      // change both loops together.
      if (!slot.enabled) continue;
      if (k.lightCount == kMaxActiveLights) {
        WarnOnce("enabled lights beyond", kMaxActiveLights, "are not drawn");
        break;
      }
      k.lightTypes[k.lightCount++] = static_cast<uint8_t>(slot.light.Type);
    }
  }
  for (int s = 0; s < kShaderStages; ++s) {
    const auto& ts = m_state.stageStates[static_cast<size_t>(s)];
    // The first disabled stage ends the cascade, as in Direct3D. Later stages are not written to
    // the key, so settings left behind in them do not lead to a different pipeline.
    if (ts[D3DTSS_COLOROP] == D3DTOP_DISABLE) break;
    auto& st = k.stages[static_cast<size_t>(s)];
    const DWORD index = ts[D3DTSS_TEXCOORDINDEX];
    // The index packs two things: the upper half selects generated coordinates, the lower half a
    // vertex coordinate set.
    st.texgen = static_cast<uint8_t>((index >> 16) & 3);
    const int set = static_cast<int>(index & 0xffff);
    // Zero marks a stage that takes no coordinates from the vertex, either because they are
    // generated or because the layout lacks that set. With texCount 1, for example, index 1 gives
    // 0 and texSize is not read past the sets the layout has.
    st.coordSize = static_cast<uint8_t>(st.texgen == 0 && set < layout.texCount ? layout.texSize[static_cast<size_t>(set)] : 0);
    const DWORD flags = ts[D3DTSS_TEXTURETRANSFORMFLAGS];
    // The low byte is the component count and the projected flag lies above it, so the two are
    // split: flags 0x103 give a count of 3 with projection.
    st.transformCount = static_cast<uint8_t>(std::min<DWORD>(flags & 0xff, 4));
    st.projected = (flags & D3DTTFF_PROJECTED) != 0;
    st.textured = m_state.textures[static_cast<size_t>(s)].Get() != nullptr;
    auto byte = [](DWORD v) { return static_cast<uint8_t>(v & 0xff); };
    st.colorOp = byte(ts[D3DTSS_COLOROP]);
    st.colorArg0 = byte(ts[D3DTSS_COLORARG0]);
    st.colorArg1 = byte(ts[D3DTSS_COLORARG1]);
    st.colorArg2 = byte(ts[D3DTSS_COLORARG2]);
    st.alphaOp = byte(ts[D3DTSS_ALPHAOP]);
    st.alphaArg0 = byte(ts[D3DTSS_ALPHAARG0]);
    st.alphaArg1 = byte(ts[D3DTSS_ALPHAARG1]);
    st.alphaArg2 = byte(ts[D3DTSS_ALPHAARG2]);
    ++k.stageCount;
  }
  return k;
}

// Rebuilds only the uniform groups whose dirty bits are set and raises each rebuilt group's
// version. It must run before FlushState clears the dirty mask, since it reads the same bits.
void D3D8Device::UpdateUniforms(bool blendedOnCpu) {
  const uint32_t d = m_state.dirty;
  auto& u = m_uniforms;
  // Switching between CPU-blended and ordinary vertices changes the matrix without setting a dirty
  // bit, so the mode of the last draw is compared as well.
  if ((d & kDirtyWorldView) || blendedOnCpu != m_lastDrawBlended) {
    // Blended vertices arrive in world space.
    const D3DMATRIX wv = blendedOnCpu ? m_state.view : Multiply(m_state.world[0], m_state.view);
    std::memcpy(u.worldView, &wv, sizeof u.worldView);
    // Normals go through the inverse transpose of the upper 3 x 3; for GLSL's column vectors that is
    // the plain inverse, uploaded row by row.
    const float a = wv._11, b = wv._12, c = wv._13, e = wv._21, f = wv._22, g = wv._23, h = wv._31, i = wv._32,
                j = wv._33;
    const float det = a * (f * j - g * i) - b * (e * j - g * h) + c * (e * i - f * h);
    // A matrix that cannot be inverted, such as a world scale of zero on one axis, yields an
    // all-zero normal matrix instead of infinities.
    const float s = std::fabs(det) > 1e-20f ? 1.0f / det : 0.0f;
    const float inverse[9] = {(f * j - g * i) * s, (c * i - b * j) * s, (b * g - c * f) * s,
                              (g * h - e * j) * s, (a * j - c * h) * s, (c * e - a * g) * s,
                              (e * i - f * h) * s, (b * h - a * i) * s, (a * f - b * e) * s};
    std::memcpy(u.normalMatrix, inverse, sizeof inverse);
    m_lastDrawBlended = blendedOnCpu;
    ++u.versions[UniformBlock::kTransform];
  }
  if (d & (kDirtyProjection | kDirtyViewport)) {
    const auto& vp = m_state.viewport;
    const float w = static_cast<float>(vp.Width), h = static_cast<float>(vp.Height);
    // The adjustment comes last because vectors multiply from the left. It depends on the viewport
    // size, which is why a viewport change also rebuilds the projection.
    const D3DMATRIX p = Multiply(m_state.projection, ClipAdjust(w, h));
    std::memcpy(u.projection, &p, sizeof u.projection);
    const float zRange = vp.MaxZ - vp.MinZ;
    // Pre-transformed vertices are drawn through a GL viewport over the whole target
    // (FlushState), so a smaller viewport only clips them: they land on the same pixels
    // with the same interpolation as under a full viewport.
    const D3DVIEWPORT8 whole = FullViewport();
    const float tw = static_cast<float>(whole.Width), th = static_cast<float>(whole.Height);
    // Maps pixel coordinates straight to clip space, with the same half-pixel shift as ClipAdjust.
    // On a target 640 wide, x = 0 becomes 1/640 - 1, the centre of the first pixel.
    u.tlScale[0] = 2.0f / tw;
    u.tlScale[1] = 2.0f / th;
    // Undoes the depth range that FlushState sets, so a pre-transformed z reaches the depth buffer
    // unchanged: MinZ maps to -1 and MaxZ to 1. An empty range has no inverse; everything then
    // goes to -1, which the depth range turns back into MinZ.
    u.tlScale[2] = zRange > 0 ? 2.0f / zRange : 0.0f;
    u.tlOffset[0] = 0.5f * 2.0f / tw - 1.0f;
    u.tlOffset[1] = 0.5f * 2.0f / th - 1.0f;
    u.tlOffset[2] = zRange > 0 ? -2.0f * vp.MinZ / zRange - 1.0f : -1.0f;
    ++u.versions[UniformBlock::kProjection];
  }
  if (d & kDirtyTexMatrix) {
    for (int s = 0; s < kShaderStages; ++s) std::memcpy(u.texMatrix[s], &m_state.texture[static_cast<size_t>(s)], 64);
    ++u.versions[UniformBlock::kTexMatrix];
  }
  if (d & kDirtyLights) {
    ColourToFloats(m_state.renderStates[D3DRS_AMBIENT], u.globalAmbient);
    const D3DMATRIX& v = m_state.view;
    int n = 0;
    for (const auto& slot : m_state.lights) {
      if (!slot.enabled || n == kMaxActiveLights) continue;
      const D3DLIGHT8& l = slot.light;
      for (int c = 0; c < 3; ++c) {
        // Lights are stored in view space, so these values depend on the view matrix as well as on
        // the lights. Positions take its translation row; directions leave it out.
        u.lightPos[n][c] = l.Position.x * v.m[0][c] + l.Position.y * v.m[1][c] + l.Position.z * v.m[2][c] + v.m[3][c];
        u.lightDir[n][c] = l.Direction.x * v.m[0][c] + l.Direction.y * v.m[1][c] + l.Direction.z * v.m[2][c];
      }
      const float len = std::sqrt(u.lightDir[n][0] * u.lightDir[n][0] + u.lightDir[n][1] * u.lightDir[n][1] +
                                  u.lightDir[n][2] * u.lightDir[n][2]);
      // A zero direction stays zero, which avoids a division by zero.
      if (len > 0)
        for (float& c : u.lightDir[n]) c /= len;
      CopyColour(l.Diffuse, u.lightDiffuse[n]);
      CopyColour(l.Specular, u.lightSpecular[n]);
      CopyColour(l.Ambient, u.lightAmbient[n]);
      u.lightAtten[n][0] = l.Attenuation0;
      u.lightAtten[n][1] = l.Attenuation1;
      u.lightAtten[n][2] = l.Attenuation2;
      u.lightAtten[n][3] = l.Range;
      // Theta and Phi are full cone angles, so half of each is measured from the axis. Storing
      // cosines lets the cone test compare against a dot product.
      u.lightSpot[n][0] = std::cos(l.Theta / 2);
      u.lightSpot[n][1] = std::cos(l.Phi / 2);
      u.lightSpot[n][2] = l.Falloff;
      ++n;
    }
    ++u.versions[UniformBlock::kLights];
  }
  if (d & kDirtyMaterial) {
    const D3DMATERIAL8& m = m_state.material;
    CopyColour(m.Diffuse, u.matDiffuse);
    CopyColour(m.Ambient, u.matAmbient);
    CopyColour(m.Specular, u.matSpecular);
    CopyColour(m.Emissive, u.matEmissive);
    u.matPower = m.Power;
    ++u.versions[UniformBlock::kMaterial];
  }
  if (d & kDirtyTextureFactor) {
    ColourToFloats(m_state.renderStates[D3DRS_TEXTUREFACTOR], u.textureFactor);
    ++u.versions[UniformBlock::kFactor];
  }
}

void D3D8Device::FlushSamplers() {
  for (int s = 0; s < kShaderStages; ++s) {
    const auto& ts = m_state.stageStates[static_cast<size_t>(s)];
    SamplerParameters p;
    p.wrapS = Address(ts[D3DTSS_ADDRESSU]);
    p.wrapT = Address(ts[D3DTSS_ADDRESSV]);
    ColourToFloats(ts[D3DTSS_BORDERCOLOR], p.border.data());
    p.magFilter = ts[D3DTSS_MAGFILTER] >= D3DTEXF_LINEAR ? GL_LINEAR : GL_NEAREST;
    p.minFilter = MinFilter(ts[D3DTSS_MINFILTER], ts[D3DTSS_MIPFILTER]);
    // The state slot is a DWORD holding the bits of a float, so it is reinterpreted, not
    // converted: 0xBF000000 is a bias of -0.5.
    p.lodBias = std::bit_cast<float>(ts[D3DTSS_MIPMAPLODBIAS]);
    // Direct3D's "max" level is the most detailed one it may use, which in GL is the lower bound
    // on the level of detail.
    p.minLod = static_cast<float>(ts[D3DTSS_MAXMIPLEVEL]);
    // Without the extension there is no anisotropy parameter to set (0: leave it out).
    p.anisotropy = 0;
    if (m_limits.maxAnisotropy > 1) {
      const bool anisotropic = ts[D3DTSS_MINFILTER] == D3DTEXF_ANISOTROPIC || ts[D3DTSS_MAGFILTER] == D3DTEXF_ANISOTROPIC;
      p.anisotropy = anisotropic ? std::clamp(static_cast<float>(ts[D3DTSS_MAXANISOTROPY]), 1.0f, m_limits.maxAnisotropy)
                                 : 1.0f;
    }
    m_cache.SetSamplerParameters(s, m_samplers[static_cast<size_t>(s)], p);
  }
}

// Runs before a draw and brings GL in line with the recorded state: targets first, then each dirty
// group, then textures, uniforms and the pipeline. The dirty mask is copied after BindTargets, so
// bits raised there would still take part in this flush.
bool D3D8Device::FlushState(const VertexLayout& layout, bool blendedOnCpu) {
  BindTargets();
  const uint32_t d = m_state.dirty;
  const auto& rs = m_state.renderStates;
  // The GL viewport depends on the kind of vertices too, so a switch between pre-transformed and
  // ordinary vertices resets it even when the recorded viewport has not changed.
  if ((d & kDirtyViewport) || layout.pretransformed != m_viewportPretransformed) {
    const auto& vp = m_state.viewport;
    const auto x = static_cast<GLint>(vp.X), y = static_cast<GLint>(vp.Y);
    const auto w = static_cast<GLsizei>(vp.Width), h = static_cast<GLsizei>(vp.Height);
    if (layout.pretransformed) {
      const D3DVIEWPORT8 whole = FullViewport();
      m_cache.Viewport(0, 0, static_cast<GLsizei>(whole.Width), static_cast<GLsizei>(whole.Height));
    } else {
      m_cache.Viewport(x, y, w, h);
    }
    m_viewportPretransformed = layout.pretransformed;
    // Drawing is clipped to the viewport, pre-transformed vertices included.
    m_cache.Enable(GlCap::kScissorTest, true);
    // The scissor uses the recorded viewport in both cases; for pre-transformed vertices it is
    // what limits drawing to that area. Y needs no flip because row 0 is also GL's row 0.
    m_cache.Scissor(x, y, w, h);
    m_cache.DepthRange(vp.MinZ, vp.MaxZ);
  }
  if (d & kDirtyDepth) {
    // Without a depth surface both the test and the writes are turned off, whatever the render
    // states say.
    const bool test = rs[D3DRS_ZENABLE] != D3DZB_FALSE && m_depthStencil;
    if (rs[D3DRS_ZENABLE] == D3DZB_USEW) WarnOnce("depth mode", D3DZB_USEW, "(w-buffer) is drawn as a z-buffer");
    m_cache.Enable(GlCap::kDepthTest, test);
    m_cache.DepthFunc(CompareFunc(rs[D3DRS_ZFUNC]));
    m_cache.DepthMask(test && rs[D3DRS_ZWRITEENABLE]);
  }
  if (d & kDirtyBlend) {
    m_cache.Enable(GlCap::kBlend, rs[D3DRS_ALPHABLENDENABLE] != 0);
    DWORD src = rs[D3DRS_SRCBLEND], dst = rs[D3DRS_DESTBLEND];
    // These two source modes set both factors and override D3DRS_DESTBLEND, so they are resolved
    // before the translation.
    if (src == D3DBLEND_BOTHSRCALPHA) {
      src = D3DBLEND_SRCALPHA;
      dst = D3DBLEND_INVSRCALPHA;
    } else if (src == D3DBLEND_BOTHINVSRCALPHA) {
      src = D3DBLEND_INVSRCALPHA;
      dst = D3DBLEND_SRCALPHA;
    }
    m_cache.BlendFunc(BlendFactor(src), BlendFactor(dst));
    m_cache.BlendEquation(BlendEquation(rs[D3DRS_BLENDOP]));
  }
  if (d & kDirtyAlphaTest) {
    m_cache.Enable(GlCap::kAlphaTest, rs[D3DRS_ALPHATESTENABLE] != 0);
    // Only the low byte of the reference counts; it is scaled to GL's 0 to 1 range, so 128 becomes
    // about 0.502.
    m_cache.AlphaFunc(CompareFunc(rs[D3DRS_ALPHAFUNC]), static_cast<float>(rs[D3DRS_ALPHAREF] & 0xff) / 255.0f);
  }
  if (d & kDirtyRaster) {
    // Window coordinates have Direct3D's rows, so Direct3D's clockwise is GL's counter-clockwise (the front).
    const DWORD cull = rs[D3DRS_CULLMODE];
    m_cache.Enable(GlCap::kCullFace, cull == D3DCULL_CW || cull == D3DCULL_CCW);
    // With culling off the face chosen here has no effect, as the capability is disabled above.
    m_cache.CullFace(cull == D3DCULL_CW ? GL_FRONT : GL_BACK);
    const DWORD fill = rs[D3DRS_FILLMODE];
    m_cache.PolygonMode(fill == D3DFILL_POINT ? GL_POINT : fill == D3DFILL_WIREFRAME ? GL_LINE : GL_FILL);
    m_cache.ColorMask(rs[D3DRS_COLORWRITEENABLE]);
    m_cache.Enable(GlCap::kDither, rs[D3DRS_DITHERENABLE] != 0);
    m_cache.Enable(GlCap::kMultisample, rs[D3DRS_MULTISAMPLEANTIALIAS] != 0);
    // The size is also stored as float bits; sizes below one pixel are raised to 1.
    m_cache.PointSize(std::max(1.0f, std::bit_cast<float>(rs[D3DRS_POINTSIZE])));
  }
  if (d & kDirtyStencil) {
    // The bound surface must exist and its format must have stencil bits.
    const bool stencil = rs[D3DRS_STENCILENABLE] && m_depthStencil && m_depthStencil->Info().stencil;
    m_cache.Enable(GlCap::kStencilTest, stencil);
    m_cache.StencilFunc(CompareFunc(rs[D3DRS_STENCILFUNC]), static_cast<GLint>(rs[D3DRS_STENCILREF]),
                        rs[D3DRS_STENCILMASK]);
    m_cache.StencilOp(StencilOperation(rs[D3DRS_STENCILFAIL]), StencilOperation(rs[D3DRS_STENCILZFAIL]),
                      StencilOperation(rs[D3DRS_STENCILPASS]));
    m_cache.StencilMask(rs[D3DRS_STENCILWRITEMASK]);
  }
  // Textures are pushed every draw (the cache drops repeats): uploads between draws rebind unit 0.
  for (int s = 0; s < kShaderStages; ++s) {
    D3D8Texture* texture = m_state.textures[static_cast<size_t>(s)].Get();
    // An empty stage gets the white texture, so every unit has something bound.
    m_cache.BindTexture(s, texture ? texture->GlTexture() : m_whiteTexture);
    m_cache.BindSampler(s, m_samplers[static_cast<size_t>(s)]);
  }
  if (d & kDirtySamplers) FlushSamplers();
  UpdateUniforms(blendedOnCpu);
  // Cleared only now, after the samplers and uniforms have used the mask. State recorded from here
  // on belongs to the next flush.
  m_state.dirty = 0;
  return m_fixedFunction->Use(m_cache, MakeKey(layout), m_uniforms);
}

}  // namespace platform::d3d8
