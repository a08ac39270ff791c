/*
 * Keeps a copy of GL's state and lets a call through only when the wanted value differs from the
 * copy. The copy holds only while nothing else changes that state, so SetDefaults must run on a
 * fresh context, with gl loaded, before the setters are used. Texture and vertex array calls first
 * go through ActiveTexture and BindArrayBuffer, because GL applies them to the current unit or
 * buffer. Deleting a texture or buffer calls for ForgetTexture or ForgetBuffer, as GL may give the
 * same name to a new object.
 */
#include "platform/d3d8/gl_cache.h"

namespace platform::d3d8 {
namespace {

// kCount is listed instead of a default label, so compilers that warn about unhandled enum values
// can point out a newly added cap. The 0 returned for it names no GL capability.
GLenum CapName(GlCap cap) {
  switch (cap) {
    case GlCap::kBlend: return GL_BLEND;
    case GlCap::kDepthTest: return GL_DEPTH_TEST;
    case GlCap::kCullFace: return GL_CULL_FACE;
    case GlCap::kAlphaTest: return GL_ALPHA_TEST;
    case GlCap::kScissorTest: return GL_SCISSOR_TEST;
    case GlCap::kStencilTest: return GL_STENCIL_TEST;
    case GlCap::kDither: return GL_DITHER;
    case GlCap::kMultisample: return GL_MULTISAMPLE;
    case GlCap::kCount: break;
  }
  return 0;
}

}  // namespace

// Writes straight to GL, because the setters would compare with the freshly reset fields and skip
// the calls. Bindings, active unit and row lengths are not sent: their fields start at 0, as they
// do in a new context. Values here must match the field initialisers. The reset also clears the
// counters.
void GlCache::SetDefaults() {
  *this = GlCache();
  // A new context has dithering and multisampling on, while m_caps starts all false. The loop
  // relies on the caps running from 0 to 7, with kCount as 8.
  for (int i = 0; i < static_cast<int>(GlCap::kCount); ++i) gl.glDisable(CapName(static_cast<GlCap>(i)));
  gl.glBlendFunc(GL_ONE, GL_ZERO);
  gl.glBlendEquation(GL_FUNC_ADD);
  gl.glDepthFunc(GL_LESS);
  gl.glDepthMask(GL_TRUE);
  gl.glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
  gl.glCullFace(GL_BACK);
  // Faces are judged in window coordinates, which have Direct3D's rows (y down):
  // GL's counter-clockwise is Direct3D's clockwise there.
  gl.glFrontFace(GL_CCW);
  gl.glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
  gl.glAlphaFunc(GL_ALWAYS, 0);
  gl.glStencilFunc(GL_ALWAYS, 0, ~0u);
  gl.glStencilOp(GL_KEEP, GL_KEEP, GL_KEEP);
  gl.glStencilMask(~0u);
  // Viewport and scissor start at the window's size, which no initialiser can know, so they are
  // read from GL.
  gl.glGetIntegerv(GL_VIEWPORT, m_viewport.data());
  gl.glGetIntegerv(GL_SCISSOR_BOX, m_scissor.data());
  gl.glDepthRange(0, 1);
  gl.glClearColor(0, 0, 0, 0);
  gl.glClearDepth(1);
  gl.glClearStencil(0);
  gl.glPointSize(1);
  // Alignment 1 means no padding between rows: three 3-byte pixels take 9 bytes, where GL's
  // initial alignment of 4 would step 12.
  gl.glPixelStorei(GL_PACK_ALIGNMENT, 1);
  gl.glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  // Same value as Attrib::constant, so AttribConstant may skip a first request for it.
  for (int i = 0; i < kMaxVertexAttribs; ++i) gl.glVertexAttrib4f(static_cast<GLuint>(i), 0, 0, 0, 1);
}

// kCount must not be passed, as it would index one past the end of m_caps.
void GlCache::Enable(GlCap cap, bool on) {
  bool& current = m_caps[static_cast<int>(cap)];
  if (current == on) return;
  current = on;
  Changed();
  if (on)
    gl.glEnable(CapName(cap));
  else
    gl.glDisable(CapName(cap));
}

// GL takes both factors in one call, so a change to either resends the pair and counts once.
void GlCache::BlendFunc(GLenum src, GLenum dst) {
  if (m_blendSrc == src && m_blendDst == dst) return;
  m_blendSrc = src;
  m_blendDst = dst;
  Changed();
  gl.glBlendFunc(src, dst);
}

void GlCache::BlendEquation(GLenum mode) {
  if (m_blendEquation == mode) return;
  m_blendEquation = mode;
  Changed();
  gl.glBlendEquation(mode);
}

void GlCache::DepthFunc(GLenum func) {
  if (m_depthFunc == func) return;
  m_depthFunc = func;
  Changed();
  gl.glDepthFunc(func);
}

void GlCache::DepthMask(bool write) {
  if (m_depthMask == write) return;
  m_depthMask = write;
  Changed();
  gl.glDepthMask(write ? GL_TRUE : GL_FALSE);
}

void GlCache::ColorMask(unsigned rgbaBits) {
  // Dropping the upper bits before the comparison keeps stray ones from causing a call: 0x17 and
  // 0x7 both mean red, green and blue on, alpha off.
  rgbaBits &= 0xf;
  if (m_colorMask == rgbaBits) return;
  m_colorMask = rgbaBits;
  Changed();
  gl.glColorMask((rgbaBits & 1) != 0, (rgbaBits & 2) != 0, (rgbaBits & 4) != 0, (rgbaBits & 8) != 0);
}

void GlCache::CullFace(GLenum face) {
  if (m_cullFace == face) return;
  m_cullFace = face;
  Changed();
  gl.glCullFace(face);
}

void GlCache::PolygonMode(GLenum mode) {
  if (m_polygonMode == mode) return;
  m_polygonMode = mode;
  Changed();
  gl.glPolygonMode(GL_FRONT_AND_BACK, mode);
}

// The reference is compared exactly, so even a tiny change reaches GL.
void GlCache::AlphaFunc(GLenum func, float ref) {
  if (m_alphaFunc == func && m_alphaRef == ref) return;
  m_alphaFunc = func;
  m_alphaRef = ref;
  Changed();
  gl.glAlphaFunc(func, ref);
}

// The mask limits which bits are compared, not which are written; that is StencilMask. With mask
// 0x0f, a ref of 0x13 tests as 3.
void GlCache::StencilFunc(GLenum func, GLint ref, GLuint mask) {
  if (m_stencilFunc == func && m_stencilRef == ref && m_stencilValueMask == mask) return;
  m_stencilFunc = func;
  m_stencilRef = ref;
  m_stencilValueMask = mask;
  Changed();
  gl.glStencilFunc(func, ref, mask);
}

void GlCache::StencilOp(GLenum fail, GLenum zfail, GLenum zpass) {
  if (m_stencilFail == fail && m_stencilZFail == zfail && m_stencilZPass == zpass) return;
  m_stencilFail = fail;
  m_stencilZFail = zfail;
  m_stencilZPass = zpass;
  Changed();
  gl.glStencilOp(fail, zfail, zpass);
}

void GlCache::StencilMask(GLuint mask) {
  if (m_stencilWriteMask == mask) return;
  m_stencilWriteMask = mask;
  Changed();
  gl.glStencilMask(mask);
}

// The array has the order glGetIntegerv fills, so the values read in SetDefaults compare correctly
// with x, y, w, h.
void GlCache::Viewport(GLint x, GLint y, GLsizei w, GLsizei h) {
  std::array<GLint, 4> wanted{x, y, w, h};
  if (m_viewport == wanted) return;
  m_viewport = wanted;
  Changed();
  gl.glViewport(x, y, w, h);
}

void GlCache::Scissor(GLint x, GLint y, GLsizei w, GLsizei h) {
  std::array<GLint, 4> wanted{x, y, w, h};
  if (m_scissor == wanted) return;
  m_scissor = wanted;
  Changed();
  gl.glScissor(x, y, w, h);
}

void GlCache::DepthRange(float zNear, float zFar) {
  if (m_depthNear == zNear && m_depthFar == zFar) return;
  m_depthNear = zNear;
  m_depthFar = zFar;
  Changed();
  gl.glDepthRange(zNear, zFar);
}

void GlCache::ClearColor(float r, float g, float b, float a) {
  std::array<float, 4> wanted{r, g, b, a};
  if (m_clearColor == wanted) return;
  m_clearColor = wanted;
  Changed();
  gl.glClearColor(r, g, b, a);
}

void GlCache::ClearDepth(float depth) {
  if (m_clearDepth == depth) return;
  m_clearDepth = depth;
  Changed();
  gl.glClearDepth(depth);
}

void GlCache::ClearStencil(GLint stencil) {
  if (m_clearStencil == stencil) return;
  m_clearStencil = stencil;
  Changed();
  gl.glClearStencil(stencil);
}

void GlCache::PointSize(float size) {
  if (m_pointSize == size) return;
  m_pointSize = size;
  Changed();
  gl.glPointSize(size);
}

// Counted in pixels, not bytes. To read a block 10 pixels wide into an image 64 wide, pass 64; 0
// makes rows as long as the block. The value stays in force for later reads.
void GlCache::PackRowLength(GLint pixels) {
  if (m_packRowLength == pixels) return;
  m_packRowLength = pixels;
  Changed();
  gl.glPixelStorei(GL_PACK_ROW_LENGTH, pixels);
}

// The upload counterpart: a value wider than the uploaded block lets GL step over the rest of each
// source row.
void GlCache::UnpackRowLength(GLint pixels) {
  if (m_unpackRowLength == pixels) return;
  m_unpackRowLength = pixels;
  Changed();
  gl.glPixelStorei(GL_UNPACK_ROW_LENGTH, pixels);
}

// Draw and read targets are separate binding points with separate fields, so a blit can use two
// framebuffers at once.
void GlCache::BindDrawFramebuffer(GLuint fbo) {
  if (m_drawFbo == fbo) return;
  m_drawFbo = fbo;
  ++counters.binds;
  gl.glBindFramebuffer(GL_DRAW_FRAMEBUFFER, fbo);
}

void GlCache::BindReadFramebuffer(GLuint fbo) {
  if (m_readFbo == fbo) return;
  m_readFbo = fbo;
  ++counters.binds;
  gl.glBindFramebuffer(GL_READ_FRAMEBUFFER, fbo);
}

// glUniform calls act on the program in use, so this has to come before them.
void GlCache::UseProgram(GLuint program) {
  if (m_program == program) return;
  m_program = program;
  ++counters.binds;
  gl.glUseProgram(program);
}

// Touches no counter: selecting a unit is only a step towards another call.
void GlCache::ActiveTexture(int unit) {
  if (m_activeUnit == unit) return;
  m_activeUnit = unit;
  gl.glActiveTexture(static_cast<GLenum>(GL_TEXTURE0 + unit));
}

// If the texture is already bound, this returns before ActiveTexture, so the unit is not
// necessarily the active one afterwards.
void GlCache::BindTexture(int unit, GLuint texture) {
  if (m_textures[static_cast<size_t>(unit)] == texture) return;
  m_textures[static_cast<size_t>(unit)] = texture;
  ++counters.binds;
  ActiveTexture(unit);
  gl.glBindTexture(GL_TEXTURE_2D, texture);
}

void GlCache::BindTextureToEdit(GLuint texture) {
  // Needed even when unit 0 already holds the texture: with unit 3 active, BindTexture would
  // return early and a following glTexImage2D would change unit 3's texture.
  ActiveTexture(0);
  BindTexture(0, texture);
}

void GlCache::BindSampler(int unit, GLuint sampler) {
  if (m_samplers[static_cast<size_t>(unit)] == sampler) return;
  m_samplers[static_cast<size_t>(unit)] = sampler;
  ++counters.binds;
  // Takes the plain unit number, not GL_TEXTURE0 + unit, and does not depend on the active unit.
  gl.glBindSampler(static_cast<GLuint>(unit), sampler);
}

void GlCache::SetSamplerParameters(int unit, GLuint sampler, const SamplerParameters& wanted) {
  const size_t u = static_cast<size_t>(unit);
  SamplerParameters& have = m_samplerParameters[u];
  // When the unit last had another sampler, have describes that other object, so it can't be used
  // to skip calls.
  const bool known = m_samplerKnown[u] == sampler;
  if (known && have == wanted) return;
  // Sends one parameter if it is new or the sampler is unknown. Changing only wrapS from GL_REPEAT
  // to GL_CLAMP_TO_EDGE makes one GL call and one count.
  auto seti = [&](GLenum name, GLint now, GLint before) {
    if (known && now == before) return;
    Changed();
    gl.glSamplerParameteri(sampler, name, now);
  };
  auto setf = [&](GLenum name, float now, float before) {
    if (known && now == before) return;
    Changed();
    gl.glSamplerParameterf(sampler, name, now);
  };
  seti(GL_TEXTURE_WRAP_S, wanted.wrapS, have.wrapS);
  seti(GL_TEXTURE_WRAP_T, wanted.wrapT, have.wrapT);
  if (!known || wanted.border != have.border) {
    Changed();
    gl.glSamplerParameterfv(sampler, GL_TEXTURE_BORDER_COLOR, wanted.border.data());
  }
  seti(GL_TEXTURE_MAG_FILTER, wanted.magFilter, have.magFilter);
  seti(GL_TEXTURE_MIN_FILTER, wanted.minFilter, have.minFilter);
  setf(GL_TEXTURE_LOD_BIAS, wanted.lodBias, have.lodBias);
  setf(GL_TEXTURE_MIN_LOD, wanted.minLod, have.minLod);
  // GL rejects an anisotropy below 1; zero or less here leaves the sampler's setting untouched.
  if (wanted.anisotropy > 0) setf(GL_TEXTURE_MAX_ANISOTROPY_EXT, wanted.anisotropy, have.anisotropy);
  // have refers to the stored entry, so it may be overwritten only after all the comparisons.
  have = wanted;
  m_samplerKnown[u] = sampler;
}

void GlCache::BindArrayBuffer(GLuint buffer) {
  if (m_arrayBuffer == buffer) return;
  m_arrayBuffer = buffer;
  ++counters.binds;
  gl.glBindBuffer(GL_ARRAY_BUFFER, buffer);
}

void GlCache::BindElementBuffer(GLuint buffer) {
  if (m_elementBuffer == buffer) return;
  m_elementBuffer = buffer;
  ++counters.binds;
  gl.glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, buffer);
}

void GlCache::BindRenderbuffer(GLuint renderbuffer) {
  if (m_renderbuffer == renderbuffer) return;
  m_renderbuffer = renderbuffer;
  ++counters.binds;
  gl.glBindRenderbuffer(GL_RENDERBUFFER, renderbuffer);
}

void GlCache::AttribArray(int index, GLuint buffer, GLint size, GLenum type, bool normalized, GLsizei stride,
                          const void* pointer) {
  Attrib& a = m_attribs[static_cast<size_t>(index)];
  // Enabling is tracked apart from the pointer, so going from constant back to the same array
  // costs only the enable call.
  if (!a.enabled) {
    a.enabled = true;
    Changed();
    gl.glEnableVertexAttribArray(static_cast<GLuint>(index));
  }
  if (a.buffer == buffer && a.size == size && a.type == type && a.normalized == normalized && a.stride == stride &&
      a.pointer == pointer)
    return;
  // glVertexAttribPointer records whichever buffer is bound at that moment, so the bind must come
  // first. With buffer 0 the pointer is a client address; otherwise it is a byte offset.
  BindArrayBuffer(buffer);
  a.buffer = buffer;
  a.size = size;
  a.type = type;
  a.normalized = normalized;
  a.stride = stride;
  a.pointer = pointer;
  Changed();
  gl.glVertexAttribPointer(static_cast<GLuint>(index), size, type, normalized ? GL_TRUE : GL_FALSE, stride, pointer);
}

// Leaves the array fields alone, so AttribArray can later recognise an unchanged pointer. The
// constant applies only while the array is disabled.
void GlCache::AttribConstant(int index, float x, float y, float z, float w) {
  Attrib& a = m_attribs[static_cast<size_t>(index)];
  if (a.enabled) {
    a.enabled = false;
    Changed();
    gl.glDisableVertexAttribArray(static_cast<GLuint>(index));
  }
  std::array<float, 4> wanted{x, y, z, w};
  if (a.constant == wanted) return;
  a.constant = wanted;
  Changed();
  gl.glVertexAttrib4f(static_cast<GLuint>(index), x, y, z, w);
}

// ~0u stands for "unknown" and differs from 0 too, so the next bind on that unit reaches GL even
// if it asks for no texture.
void GlCache::ForgetTexture(GLuint texture) {
  for (auto& bound : m_textures)
    if (bound == texture) bound = ~0u;
}

void GlCache::ForgetBuffer(GLuint buffer) {
  if (m_arrayBuffer == buffer) m_arrayBuffer = ~0u;
  if (m_elementBuffer == buffer) m_elementBuffer = ~0u;
  // The impossible pointer makes the next AttribArray differ, so a new buffer with the reused name
  // gets attached again. The enabled flag stays valid.
  for (auto& a : m_attribs)
    if (a.buffer == buffer) a.pointer = reinterpret_cast<const void*>(~uintptr_t{0});
}

}  // namespace platform::d3d8
