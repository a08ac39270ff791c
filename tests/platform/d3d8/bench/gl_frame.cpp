// The benchmark frame drawn with plain OpenGL calls: the yardstick for the
// Direct3D layer's overhead. Same geometry, textures, states and read-back;
// two hand-written programs with the same lighting and stage arithmetic.
#include <SDL.h>
#include <benchmark/benchmark.h>

#include <cstring>

#include "tests/platform/d3d8/bench/frame_data.h"
#include "platform/d3d8/gl.h"

using platform::d3d8::gl;
using namespace frame_bench;

namespace {

// Draws the shared frame with direct GL calls into an off-screen framebuffer, flips it into the
// window and reads one pixel back. BM_FrameBareGl creates its own SDL window and context, loads
// the entry points into gl, and uploads TheFrame's data through Texture and plain buffers. Program
// builds the mesh and particle shaders with the same attribute locations 0 to 4 that the draw loop
// uses as bare numbers. GlProjection turns the picture upside down, and the culling, the final
// blit and the read-back all depend on that.
const char* kMeshVs = R"(#version 120
attribute vec3 a_position; attribute vec3 a_normal; attribute vec4 a_diffuse;
attribute vec2 a_tex0; attribute vec2 a_tex1;
uniform mat4 u_worldView; uniform mat4 u_proj; uniform mat3 u_normal;
uniform vec3 u_lightDir[2]; uniform vec3 u_lightDiffuse[2]; uniform vec3 u_ambient;
varying vec4 v_colour; varying vec2 v_tex0; varying vec2 v_tex1;
void main() {
  gl_Position = u_proj * (u_worldView * vec4(a_position, 1.0));
  vec3 n = u_normal * a_normal;
  vec3 d = vec3(0.0);
  for (int i = 0; i < 2; ++i) d += max(dot(n, -u_lightDir[i]), 0.0) * u_lightDiffuse[i];
  v_colour = clamp(vec4(u_ambient + a_diffuse.rgb * d, a_diffuse.a), 0.0, 1.0);
  v_tex0 = a_tex0; v_tex1 = a_tex1;
})";
// The first product is clamped before the light map is applied, as a Direct3D texture stage
// saturates its result before handing it on.
const char* kMeshFs = R"(#version 120
uniform sampler2D u_t0; uniform sampler2D u_t1;
varying vec4 v_colour; varying vec2 v_tex0; varying vec2 v_tex1;
void main() { gl_FragColor = clamp(texture2D(u_t0, v_tex0) * v_colour, 0.0, 1.0) * texture2D(u_t1, v_tex1); })";
// Has no world-view matrix because the particle positions are already in camera space.
const char* kParticleVs = R"(#version 120
attribute vec3 a_position; attribute vec4 a_diffuse; attribute vec2 a_tex0;
uniform mat4 u_proj; varying vec4 v_colour; varying vec2 v_tex0;
void main() { gl_Position = u_proj * vec4(a_position, 1.0); v_colour = a_diffuse; v_tex0 = a_tex0; })";
const char* kParticleFs = R"(#version 120
uniform sampler2D u_t0; varying vec4 v_colour; varying vec2 v_tex0;
void main() { gl_FragColor = texture2D(u_t0, v_tex0) * v_colour; })";

// Compiles and links one vertex and fragment pair. Deleting a shader after attaching it just marks
// it, and it goes away with the program.
GLuint Program(const char* vs, const char* fs) {
  GLuint p = gl.glCreateProgram();
  for (auto [type, text] : {std::pair{GL_VERTEX_SHADER, vs}, std::pair{GL_FRAGMENT_SHADER, fs}}) {
    GLuint s = gl.glCreateShader(type);
    gl.glShaderSource(s, 1, &text, nullptr);
    gl.glCompileShader(s);
    gl.glAttachShader(p, s);
    gl.glDeleteShader(s);
  }
  const char* names[] = {"a_position", "a_normal", "a_diffuse", "a_tex0", "a_tex1"};
  // Locations take effect at the next link, so they must be bound before it. Names a shader lacks,
  // such as a_normal in the particle program, are ignored.
  for (GLuint i = 0; i < 5; ++i) gl.glBindAttribLocation(p, i, names[i]);
  gl.glLinkProgram(p);
  return p;
}

// Uploads 0xAARRGGBB words, which lie in little-endian memory as B, G, R, A, hence GL_BGRA. The
// RGB8 store drops alpha, so sampling returns 1 like the X8R8G8B8 textures of the other half.
GLuint Texture(int size, const std::vector<uint32_t>& texels) {
  GLuint t = 0;
  gl.glGenTextures(1, &t);
  gl.glBindTexture(GL_TEXTURE_2D, t);
  gl.glTexImage2D(GL_TEXTURE_2D, 0, GL_RGB8, size, size, 0, GL_BGRA, GL_UNSIGNED_BYTE, texels.data());
  // With a single level and no mipmap filter the texture is complete; the default minifying filter
  // expects mipmaps and would leave it unusable.
  gl.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
  gl.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  gl.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  return t;
}

// The Direct3D projection with y flipped and z taken to GL's range, as the layer draws.
D3DMATRIX GlProjection(const D3DMATRIX& p) {
  D3DMATRIX r = p;
  for (int i = 0; i < 4; ++i) {
    r.m[i][1] = -p.m[i][1];
    // Computes z' = 2z - w, so depths 0 and 1 become -1 and 1. For this frame m[2][2] goes from
    // 1.0101 to 1.0202 and m[3][2] from -1.0101 to -2.0202.
    r.m[i][2] = 2 * p.m[i][2] - p.m[i][3];
  }
  return r;
}

}  // namespace

void BM_FrameBareGl(benchmark::State& state) {
  const Frame& f = TheFrame();
  SDL_InitSubSystem(SDL_INIT_VIDEO);
  // The shaders are written for GLSL 1.20, and a compatibility context lets vertex attributes be
  // set without a vertex array object.
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_COMPATIBILITY);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 2);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 1);
  // The window needs no depth buffer, since the depth test runs in the off-screen framebuffer
  // created below.
  SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 0);
  SDL_Window* window = SDL_CreateWindow("gl bench", 0, 0, kWidth, kHeight, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
  SDL_GLContext context = window ? SDL_GL_CreateContext(window) : nullptr;
  // Creating the context also makes it current, so the entry points are loaded after that and
  // before the first gl call.
  if (!context || !gl.Load(nullptr)) {
    state.SkipWithError("no OpenGL context");
    return;
  }
  // Acts on the current context, and keeps the wait for the display's refresh out of the timing.
  SDL_GL_SetSwapInterval(0);
  GLuint fbo = 0, colour = 0, depth = 0;
  gl.glGenFramebuffers(1, &fbo);
  gl.glBindFramebuffer(GL_FRAMEBUFFER, fbo);
  gl.glGenRenderbuffers(1, &colour);
  gl.glBindRenderbuffer(GL_RENDERBUFFER, colour);
  // Zero samples means ordinary single-sampled storage.
  gl.glRenderbufferStorageMultisample(GL_RENDERBUFFER, 0, GL_RGB8, kWidth, kHeight);
  gl.glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, colour);
  gl.glGenRenderbuffers(1, &depth);
  gl.glBindRenderbuffer(GL_RENDERBUFFER, depth);
  gl.glRenderbufferStorageMultisample(GL_RENDERBUFFER, 0, GL_DEPTH_COMPONENT24, kWidth, kHeight);
  gl.glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, depth);

  GLuint mesh = Program(kMeshVs, kMeshFs), particle = Program(kParticleVs, kParticleFs);
  GLuint base[kBaseTextures], light[kLightMaps];
  for (int i = 0; i < kBaseTextures; ++i) base[i] = Texture(256, f.baseTexels[i]);
  for (int i = 0; i < kLightMaps; ++i) light[i] = Texture(64, f.lightTexels[i]);
  GLuint flare = Texture(32, f.flareTexels);
  GLuint vbs[kVertexBuffers], ib = 0, stream = 0;
  gl.glGenBuffers(kVertexBuffers, vbs);
  for (int i = 0; i < kVertexBuffers; ++i) {
    gl.glBindBuffer(GL_ARRAY_BUFFER, vbs[i]);
    gl.glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(f.meshVertices[i].size() * sizeof(MeshVertex)),
                    f.meshVertices[i].data(), GL_STATIC_DRAW);
  }
  gl.glGenBuffers(1, &ib);
  gl.glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, ib);
  gl.glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(f.indices.size() * 2), f.indices.data(),
                  GL_STATIC_DRAW);
  gl.glGenBuffers(1, &stream);

  const D3DMATRIX projection = GlProjection(f.projection);
  gl.glUseProgram(mesh);
  // No transpose is needed: a row-vector matrix stored by rows has the same memory order as the
  // column-vector matrix stored by columns that GL expects. Uniforms go to the program in use, so
  // each glUseProgram comes before its own uniforms.
  gl.glUniformMatrix4fv(gl.glGetUniformLocation(mesh, "u_proj"), 1, GL_FALSE, &projection._11);
  float dirs[6], diffuse[6];
  for (int i = 0; i < 2; ++i) {
    const auto& l = f.lights[i];
    // The shader uses the direction as it is, so it is normalised here: (-0.5, -0.3, 1) has length
    // 1.158 and becomes about (-0.432, -0.259, 0.864).
    float len = std::sqrt(l.Direction.x * l.Direction.x + l.Direction.y * l.Direction.y + l.Direction.z * l.Direction.z);
    dirs[i * 3] = l.Direction.x / len;
    dirs[i * 3 + 1] = l.Direction.y / len;
    dirs[i * 3 + 2] = l.Direction.z / len;
    diffuse[i * 3] = l.Diffuse.r;
    diffuse[i * 3 + 1] = l.Diffuse.g;
    diffuse[i * 3 + 2] = l.Diffuse.b;
  }
  gl.glUniform3fv(gl.glGetUniformLocation(mesh, "u_lightDir"), 2, dirs);
  gl.glUniform3fv(gl.glGetUniformLocation(mesh, "u_lightDiffuse"), 2, diffuse);
  const float ambient[3] = {0x20 / 255.0f, 0x20 / 255.0f, 0x20 / 255.0f};
  gl.glUniform3fv(gl.glGetUniformLocation(mesh, "u_ambient"), 1, ambient);
  gl.glUniform1i(gl.glGetUniformLocation(mesh, "u_t0"), 0);
  gl.glUniform1i(gl.glGetUniformLocation(mesh, "u_t1"), 1);
  const GLint worldView = gl.glGetUniformLocation(mesh, "u_worldView"), normal = gl.glGetUniformLocation(mesh, "u_normal");
  gl.glUseProgram(particle);
  gl.glUniformMatrix4fv(gl.glGetUniformLocation(particle, "u_proj"), 1, GL_FALSE, &projection._11);
  gl.glUniform1i(gl.glGetUniformLocation(particle, "u_t0"), 0);

  gl.glEnable(GL_DEPTH_TEST);
  gl.glDepthFunc(GL_LEQUAL);
  // Direct3D's clockwise front faces turn counter-clockwise through the flipped y, which is GL's
  // default front, so no glFrontFace call is needed.
  gl.glEnable(GL_CULL_FACE);
  gl.glViewport(0, 0, kWidth, kHeight);
  // Holds the index count, 648, because glDrawElements counts indices rather than triangles.
  const GLsizei triangles = static_cast<GLsizei>(f.indices.size());
  uint32_t pixel = 0;
  for (auto _ : state) {
    gl.glBindFramebuffer(GL_FRAMEBUFFER, fbo);
    // Must come before the clear: glClear obeys the depth mask, and the particle pass of the
    // previous frame left it off.
    gl.glDepthMask(GL_TRUE);
    gl.glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    gl.glDisable(GL_BLEND);
    gl.glUseProgram(mesh);
    gl.glEnableVertexAttribArray(1);
    gl.glEnableVertexAttribArray(4);
    gl.glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, ib);
    for (int m = 0; m < kMeshes; ++m) {
      const D3DMATRIX& w = f.world[m];
      gl.glUniformMatrix4fv(worldView, 1, GL_FALSE, &w._11);
      // Scale-and-move matrices: the inverse's diagonal carries the normals.
      const float n[9] = {1 / w._11, 0, 0, 0, 1 / w._22, 0, 0, 0, 1 / w._33};
      // Layer 0 scales by 2.8 and 2.1, so its normals are scaled by 0.357 and 0.476. The matrix is
      // diagonal, so transposing changes nothing. The shader does not renormalise, and neither
      // does Direct3D by default.
      gl.glUniformMatrix3fv(normal, 1, GL_TRUE, n);
      gl.glActiveTexture(GL_TEXTURE0);
      gl.glBindTexture(GL_TEXTURE_2D, base[(m / 10) % kBaseTextures]);
      gl.glActiveTexture(GL_TEXTURE1);
      gl.glBindTexture(GL_TEXTURE_2D, light[(m / 7) % kLightMaps]);
      // An attribute pointer remembers the array buffer bound when it is set, so all five pointers
      // are set again after this binding changes.
      gl.glBindBuffer(GL_ARRAY_BUFFER, vbs[m % kVertexBuffers]);
      for (GLuint a = 0; a < 5; ++a) gl.glEnableVertexAttribArray(a);
      gl.glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(MeshVertex), reinterpret_cast<void*>(0));
      gl.glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, sizeof(MeshVertex), reinterpret_cast<void*>(12));
      // A component count of GL_BGRA reorders the packed D3D colour into r, g, b, a, and GL
      // accepts it just for normalised unsigned bytes of this kind.
      gl.glVertexAttribPointer(2, GL_BGRA, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(MeshVertex), reinterpret_cast<void*>(24));
      gl.glVertexAttribPointer(3, 2, GL_FLOAT, GL_FALSE, sizeof(MeshVertex), reinterpret_cast<void*>(28));
      gl.glVertexAttribPointer(4, 2, GL_FLOAT, GL_FALSE, sizeof(MeshVertex), reinterpret_cast<void*>(36));
      gl.glDrawElements(GL_TRIANGLES, triangles, GL_UNSIGNED_SHORT, nullptr);
    }
    // The particle program does not use normals or second texture coordinates. Left enabled, these
    // arrays would still point into a mesh buffer of 130 vertices while the particle draws read
    // 600.
    gl.glDisableVertexAttribArray(1);
    gl.glDisableVertexAttribArray(4);
    gl.glUseProgram(particle);
    gl.glEnable(GL_BLEND);
    gl.glBlendFunc(GL_ONE, GL_ONE);
    gl.glDepthMask(GL_FALSE);
    gl.glActiveTexture(GL_TEXTURE0);
    gl.glBindTexture(GL_TEXTURE_2D, flare);
    gl.glBindBuffer(GL_ARRAY_BUFFER, stream);
    for (int b = 0; b < kBatches; ++b) {
      const ParticleVertex* v = &f.particles[static_cast<size_t>(b) * kQuadsPerBatch * 6];
      // Specifying the whole store anew, 21,600 bytes a batch, lets the driver hand out fresh
      // memory instead of waiting for the previous draw to finish with the old contents.
      gl.glBufferData(GL_ARRAY_BUFFER, kQuadsPerBatch * 6 * sizeof(ParticleVertex), v, GL_STREAM_DRAW);
      gl.glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(ParticleVertex), reinterpret_cast<void*>(0));
      gl.glVertexAttribPointer(2, GL_BGRA, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(ParticleVertex), reinterpret_cast<void*>(24));
      gl.glVertexAttribPointer(3, 2, GL_FLOAT, GL_FALSE, sizeof(ParticleVertex), reinterpret_cast<void*>(28));
      gl.glDrawArrays(GL_TRIANGLES, 0, kQuadsPerBatch * 6);
    }
    gl.glBindFramebuffer(GL_READ_FRAMEBUFFER, fbo);
    gl.glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
    // The destination runs from kHeight down to 0, which turns the upside-down picture upright in
    // the window.
    gl.glBlitFramebuffer(0, 0, kWidth, kHeight, 0, kHeight, kWidth, 0, GL_COLOR_BUFFER_BIT, GL_NEAREST);
    SDL_GL_SwapWindow(window);
    // Back to the off-screen framebuffer for the read. Its rows run from the top of the picture,
    // so row 300 is the row the Direct3D half copies.
    gl.glBindFramebuffer(GL_FRAMEBUFFER, fbo);
    gl.glReadPixels(kWidth / 2, kHeight / 2, 1, 1, GL_BGRA, GL_UNSIGNED_BYTE, &pixel);
  }
  // Keeps the compiler from treating the pixel as unused.
  benchmark::DoNotOptimize(pixel);
  state.counters["fps"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
  // GL objects are deleted while their context is still current; the context, window and video
  // subsystem follow in that order.
  gl.glDeleteBuffers(kVertexBuffers, vbs);
  gl.glDeleteBuffers(1, &ib);
  gl.glDeleteBuffers(1, &stream);
  gl.glDeleteTextures(kBaseTextures, base);
  gl.glDeleteTextures(kLightMaps, light);
  gl.glDeleteTextures(1, &flare);
  gl.glDeleteProgram(mesh);
  gl.glDeleteProgram(particle);
  gl.glDeleteFramebuffers(1, &fbo);
  gl.glDeleteRenderbuffers(1, &colour);
  gl.glDeleteRenderbuffers(1, &depth);
  SDL_GL_DeleteContext(context);
  SDL_DestroyWindow(window);
  SDL_QuitSubSystem(SDL_INIT_VIDEO);
}
