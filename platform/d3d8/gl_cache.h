// The one place that changes OpenGL state. Every setter compares with what it
// last gave GL and calls GL only on a change, so the device above can push its
// wanted state freely. SetDefaults puts GL and the cache into the same state
// right after the context is made.
#pragma once

#include <array>

#include "platform/d3d8/gl.h"
#include "platform/d3d8_stats.h"

namespace platform::d3d8 {

// What a sampler object samples with; the cache sets only the parameters that change.
struct SamplerParameters {
  GLint wrapS = GL_REPEAT, wrapT = GL_REPEAT;
  std::array<float, 4> border{};
  GLint magFilter = GL_LINEAR, minFilter = GL_NEAREST_MIPMAP_LINEAR;
  float lodBias = 0, minLod = -1000, anisotropy = 1;
  bool operator==(const SamplerParameters&) const = default;
};

enum class GlCap { kBlend, kDepthTest, kCullFace, kAlphaTest, kScissorTest, kStencilTest, kDither, kMultisample, kCount };

inline constexpr int kMaxTextureUnits = 8;
inline constexpr int kMaxVertexAttribs = 8;

class GlCache {
 public:
  void SetDefaults();

  void Enable(GlCap cap, bool on);
  void BlendFunc(GLenum src, GLenum dst);
  void BlendEquation(GLenum mode);
  void DepthFunc(GLenum func);
  void DepthMask(bool write);
  void ColorMask(unsigned rgbaBits);  // bit 0 red … bit 3 alpha
  void CullFace(GLenum face);
  void PolygonMode(GLenum mode);
  void AlphaFunc(GLenum func, float ref);
  void StencilFunc(GLenum func, GLint ref, GLuint mask);
  void StencilOp(GLenum fail, GLenum zfail, GLenum zpass);
  void StencilMask(GLuint mask);
  void Viewport(GLint x, GLint y, GLsizei w, GLsizei h);
  void Scissor(GLint x, GLint y, GLsizei w, GLsizei h);
  void DepthRange(float zNear, float zFar);
  void ClearColor(float r, float g, float b, float a);
  void ClearDepth(float depth);
  void ClearStencil(GLint stencil);
  void PointSize(float size);
  void PackRowLength(GLint pixels);
  void UnpackRowLength(GLint pixels);

  void BindDrawFramebuffer(GLuint fbo);
  void BindReadFramebuffer(GLuint fbo);
  void UseProgram(GLuint program);
  void BindTexture(int unit, GLuint texture);
  // Binds a texture on unit 0 and makes that unit active, for the calls that fill or
  // configure "the bound texture": after a draw another unit may be the active one.
  void BindTextureToEdit(GLuint texture);
  void BindSampler(int unit, GLuint sampler);
  // Parameters of the sampler object of a unit (the one bound there with BindSampler).
  void SetSamplerParameters(int unit, GLuint sampler, const SamplerParameters& wanted);
  void BindArrayBuffer(GLuint buffer);
  void BindElementBuffer(GLuint buffer);
  void BindRenderbuffer(GLuint renderbuffer);

  // A vertex attribute fed from an array (buffer 0: client memory) or, when
  // disabled, the constant value.
  void AttribArray(int index, GLuint buffer, GLint size, GLenum type, bool normalized, GLsizei stride,
                   const void* pointer);
  void AttribConstant(int index, float x, float y, float z, float w);

  // Forget what is bound when GL deletes an object under the cache.
  void ForgetTexture(GLuint texture);
  void ForgetBuffer(GLuint buffer);

  DrawCounters counters;  // since the last Present; the device counts the draws

 private:
  struct Attrib {
    bool enabled = false;
    GLuint buffer = 0;
    GLint size = 0;
    GLenum type = 0;
    bool normalized = false;
    GLsizei stride = 0;
    const void* pointer = nullptr;
    std::array<float, 4> constant{0, 0, 0, 1};
  };
  void ActiveTexture(int unit);
  void Changed() { ++counters.stateChanges; }

  std::array<bool, static_cast<int>(GlCap::kCount)> m_caps{};
  GLenum m_blendSrc = GL_ONE, m_blendDst = GL_ZERO, m_blendEquation = GL_FUNC_ADD;
  GLenum m_depthFunc = GL_LESS;
  bool m_depthMask = true;
  unsigned m_colorMask = 0xf;
  GLenum m_cullFace = GL_BACK;
  GLenum m_polygonMode = GL_FILL;
  GLenum m_alphaFunc = GL_ALWAYS;
  float m_alphaRef = 0;
  GLenum m_stencilFunc = GL_ALWAYS;
  GLint m_stencilRef = 0;
  GLuint m_stencilValueMask = ~0u, m_stencilWriteMask = ~0u;
  GLenum m_stencilFail = GL_KEEP, m_stencilZFail = GL_KEEP, m_stencilZPass = GL_KEEP;
  std::array<GLint, 4> m_viewport{}, m_scissor{};
  float m_depthNear = 0, m_depthFar = 1;
  std::array<float, 4> m_clearColor{};
  float m_clearDepth = 1;
  GLint m_clearStencil = 0;
  float m_pointSize = 1;
  GLint m_packRowLength = 0, m_unpackRowLength = 0;
  GLuint m_drawFbo = 0, m_readFbo = 0, m_program = 0, m_arrayBuffer = 0, m_elementBuffer = 0, m_renderbuffer = 0;
  int m_activeUnit = 0;
  std::array<GLuint, kMaxTextureUnits> m_textures{}, m_samplers{};
  // Per unit: the sampler whose parameters are known, and those parameters.
  std::array<GLuint, kMaxTextureUnits> m_samplerKnown{};
  std::array<SamplerParameters, kMaxTextureUnits> m_samplerParameters{};
  std::array<Attrib, kMaxVertexAttribs> m_attribs{};
};

}  // namespace platform::d3d8
