// The OpenGL entry points the Direct3D layer uses, loaded through SDL once a
// context exists. Internal to platform/d3d8; only gl_cache.cpp calls the state
// functions among them.
#pragma once

#include "platform/win32/types.h"

#include <GL/gl.h>
#include <GL/glext.h>

namespace platform::d3d8 {

// Functions present in every GL since 1.1 (typed from <GL/gl.h>).
#define VELMORA_GL_CORE11(X)                                                                              \
  X(glGetError) X(glGetString) X(glGetIntegerv) X(glGetFloatv) X(glEnable) X(glDisable) X(glBlendFunc)  \
  X(glDepthFunc) X(glDepthMask) X(glColorMask) X(glCullFace) X(glFrontFace) X(glPolygonMode)            \
  X(glAlphaFunc) X(glViewport) X(glScissor) X(glDepthRange) X(glClear) X(glClearColor) X(glClearDepth)   \
  X(glClearStencil) X(glStencilFunc) X(glStencilOp) X(glStencilMask) X(glReadPixels) X(glPixelStorei)    \
  X(glGenTextures) X(glDeleteTextures) X(glBindTexture) X(glTexImage2D) X(glTexSubImage2D)               \
  X(glTexParameteri) X(glTexParameterfv) X(glDrawArrays) X(glDrawElements) X(glFinish) X(glFlush)       \
  X(glPointSize) X(glLineWidth) X(glReadBuffer) X(glDrawBuffer) X(glGetTexImage)

// Functions from later versions and extensions (typed from <GL/glext.h>).
#define VELMORA_GL_EXT(X)                                                                                        \
  X(PFNGLACTIVETEXTUREPROC, glActiveTexture)                                                                    \
  X(PFNGLCOMPRESSEDTEXIMAGE2DPROC, glCompressedTexImage2D)                                                      \
  X(PFNGLCOMPRESSEDTEXSUBIMAGE2DPROC, glCompressedTexSubImage2D)                                                \
  X(PFNGLBLENDEQUATIONPROC, glBlendEquation)                                                                    \
  X(PFNGLGENBUFFERSPROC, glGenBuffers) X(PFNGLDELETEBUFFERSPROC, glDeleteBuffers)                               \
  X(PFNGLBINDBUFFERPROC, glBindBuffer) X(PFNGLBUFFERDATAPROC, glBufferData)                                     \
  X(PFNGLBUFFERSUBDATAPROC, glBufferSubData)                                                                    \
  X(PFNGLCREATESHADERPROC, glCreateShader) X(PFNGLSHADERSOURCEPROC, glShaderSource)                             \
  X(PFNGLCOMPILESHADERPROC, glCompileShader) X(PFNGLGETSHADERIVPROC, glGetShaderiv)                             \
  X(PFNGLGETSHADERINFOLOGPROC, glGetShaderInfoLog) X(PFNGLDELETESHADERPROC, glDeleteShader)                     \
  X(PFNGLCREATEPROGRAMPROC, glCreateProgram) X(PFNGLATTACHSHADERPROC, glAttachShader)                           \
  X(PFNGLBINDATTRIBLOCATIONPROC, glBindAttribLocation) X(PFNGLLINKPROGRAMPROC, glLinkProgram)                   \
  X(PFNGLGETPROGRAMIVPROC, glGetProgramiv) X(PFNGLGETPROGRAMINFOLOGPROC, glGetProgramInfoLog)                   \
  X(PFNGLDELETEPROGRAMPROC, glDeleteProgram) X(PFNGLUSEPROGRAMPROC, glUseProgram)                               \
  X(PFNGLGETUNIFORMLOCATIONPROC, glGetUniformLocation) X(PFNGLUNIFORM1IPROC, glUniform1i)                       \
  X(PFNGLUNIFORM1FPROC, glUniform1f) X(PFNGLUNIFORM3FVPROC, glUniform3fv) X(PFNGLUNIFORM4FVPROC, glUniform4fv)  \
  X(PFNGLUNIFORMMATRIX4FVPROC, glUniformMatrix4fv) X(PFNGLUNIFORMMATRIX3FVPROC, glUniformMatrix3fv)             \
  X(PFNGLVERTEXATTRIBPOINTERPROC, glVertexAttribPointer)                                                        \
  X(PFNGLENABLEVERTEXATTRIBARRAYPROC, glEnableVertexAttribArray)                                                \
  X(PFNGLDISABLEVERTEXATTRIBARRAYPROC, glDisableVertexAttribArray)                                              \
  X(PFNGLVERTEXATTRIB4FPROC, glVertexAttrib4f)                                                                  \
  X(PFNGLGENFRAMEBUFFERSPROC, glGenFramebuffers) X(PFNGLDELETEFRAMEBUFFERSPROC, glDeleteFramebuffers)           \
  X(PFNGLBINDFRAMEBUFFERPROC, glBindFramebuffer) X(PFNGLFRAMEBUFFERTEXTURE2DPROC, glFramebufferTexture2D)       \
  X(PFNGLFRAMEBUFFERRENDERBUFFERPROC, glFramebufferRenderbuffer)                                                \
  X(PFNGLCHECKFRAMEBUFFERSTATUSPROC, glCheckFramebufferStatus)                                                  \
  X(PFNGLGENRENDERBUFFERSPROC, glGenRenderbuffers) X(PFNGLDELETERENDERBUFFERSPROC, glDeleteRenderbuffers)       \
  X(PFNGLBINDRENDERBUFFERPROC, glBindRenderbuffer)                                                              \
  X(PFNGLRENDERBUFFERSTORAGEMULTISAMPLEPROC, glRenderbufferStorageMultisample)                                  \
  X(PFNGLBLITFRAMEBUFFERPROC, glBlitFramebuffer) X(PFNGLGENERATEMIPMAPPROC, glGenerateMipmap)                   \
  X(PFNGLDRAWELEMENTSBASEVERTEXPROC, glDrawElementsBaseVertex)                                                 \
  X(PFNGLGENSAMPLERSPROC, glGenSamplers) X(PFNGLDELETESAMPLERSPROC, glDeleteSamplers)                           \
  X(PFNGLBINDSAMPLERPROC, glBindSampler) X(PFNGLSAMPLERPARAMETERIPROC, glSamplerParameteri)                     \
  X(PFNGLSAMPLERPARAMETERFPROC, glSamplerParameterf) X(PFNGLSAMPLERPARAMETERFVPROC, glSamplerParameterfv)

// Functions the layer does without when the GL lacks them (null then).
#define VELMORA_GL_OPTIONAL(X)                                                                                   \
  X(PFNGLGENQUERIESPROC, glGenQueries) X(PFNGLDELETEQUERIESPROC, glDeleteQueries)                               \
  X(PFNGLBEGINQUERYPROC, glBeginQuery) X(PFNGLENDQUERYPROC, glEndQuery)                                         \
  X(PFNGLGETQUERYOBJECTUIVPROC, glGetQueryObjectuiv)                                                           \
  X(PFNGLGETCOMPRESSEDTEXIMAGEPROC, glGetCompressedTexImage)

// One function pointer per entry point, generated from the three lists above. Load walks the same
// lists, so adding a name to a list both declares its field and loads it, and the two cannot drift
// apart. The fields carry the names of the GL functions themselves, so a call reads
// gl.glClear(...) and goes through the loaded pointer. Until Load has run with a context current,
// every field is null and must not be called.
struct GlFunctions {
// For the core list the type is taken from the prototype in GL/gl.h: X(glClear) becomes
// decltype(&::glClear) glClear = nullptr, which keeps the signature and calling convention of the
// header. The leading :: is needed because the field has the same name as the function, and the
// type must come from the global one. decltype does not evaluate its operand, so this alone does
// not require linking against the GL function.
#define VELMORA_GL_FIELD11(name) decltype(&::name) name = nullptr;
// Later functions name their pointer type explicitly, because GL/glext.h declares their prototypes
// only on request but defines the PFN types regardless. For example X(PFNGLUSEPROGRAMPROC,
// glUseProgram) becomes PFNGLUSEPROGRAMPROC glUseProgram = nullptr. A type that does not match its
// name would still compile here, since Load casts whatever address it finds to the field's type,
// so the pair must be kept right by hand.
#define VELMORA_GL_FIELD(type, name) type name = nullptr;
  // The list a name stands in decides what its absence means: a missing name from the first two
  // lists makes Load return false, while one from the optional list just leaves its field null.
  // Moving a name to the optional list therefore obliges its callers to test for null first, as
  // HasOcclusionQueries does for the query functions. A name may stand in one list only, because a
  // second entry would declare the same field twice.
  VELMORA_GL_CORE11(VELMORA_GL_FIELD11)
  VELMORA_GL_EXT(VELMORA_GL_FIELD)
  VELMORA_GL_OPTIONAL(VELMORA_GL_FIELD)
#undef VELMORA_GL_FIELD11
#undef VELMORA_GL_FIELD
  // Loads every entry point from the current context; false names the first missing one
  // that the layer needs.
  bool Load(const char** missing);
  // Occlusion queries (GL 1.5 or GL_ARB_occlusion_query).
  bool HasOcclusionQueries() const { return glGenQueries && glBeginQuery && glEndQuery && glGetQueryObjectuiv; }
};

// The table of the context current on this thread (one table serves every
// context: Mesa returns context-independent entry points).
extern GlFunctions gl;

}  // namespace platform::d3d8
