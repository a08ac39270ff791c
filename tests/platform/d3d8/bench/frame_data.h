// The recorded-like frame both halves of the benchmark draw.
#pragma once

#include <cmath>
#include <cstdint>
#include <vector>

#include "platform/d3d8.h"

namespace frame_bench {

// Builds the geometry, textures, matrices and lights that both benchmark halves draw, so that
// their timings compare the same work. The constants fix the counts, the Frame constructor fills
// the arrays from them, and TheFrame hands out one shared read-only instance. The vertex structs
// double as wire formats: the FVF codes describe them to Direct3D, and the GL half repeats their
// byte offsets as literals, so a change of layout must be made in all three places.
constexpr int kWidth = 800, kHeight = 600;
constexpr int kMeshes = 280, kGridX = 12, kGridY = 9;  // 216 triangles per mesh
constexpr int kBatches = 20, kQuadsPerBatch = 100;
constexpr int kBaseTextures = 8, kLightMaps = 4, kVertexBuffers = 10;

// Field order is dictated by the FVF code: position at 0, normal at 12, colour at 24, texture
// pairs at 28 and 36.
struct MeshVertex {  // D3DFVF_XYZ | NORMAL | DIFFUSE | TEX2, 44 bytes
  float x, y, z, nx, ny, nz;
  DWORD colour;
  float u0, v0, u1, v1;
};
constexpr DWORD kMeshFvf = D3DFVF_XYZ | D3DFVF_NORMAL | D3DFVF_DIFFUSE | D3DFVF_TEX2;

// The particles are drawn unlit, so the normal merely takes up its place in the layout; the GL
// half skips it.
struct ParticleVertex {  // D3DFVF_XYZ | NORMAL | DIFFUSE | TEX1, 36 bytes
  float x, y, z, nx, ny, nz;
  DWORD colour;
  float u, v;
};
constexpr DWORD kParticleFvf = D3DFVF_XYZ | D3DFVF_NORMAL | D3DFVF_DIFFUSE | D3DFVF_TEX1;

// Everything both paths draw, made once with a fixed seed.
struct Frame {
  std::vector<MeshVertex> meshVertices[kVertexBuffers];
  std::vector<WORD> indices;
  // Row-vector matrices: translation sits in _41, _42 and _43.
  D3DMATRIX world[kMeshes];
  std::vector<ParticleVertex> particles;  // kBatches * kQuadsPerBatch * 6 vertices
  std::vector<uint32_t> baseTexels[kBaseTextures], lightTexels[kLightMaps], flareTexels;
  D3DMATRIX projection;
  D3DLIGHT8 lights[2];

  Frame() {
    unsigned seed = 12345;
    // A private generator gives the same sequence on every run and library. Unsigned wrap-around
    // is part of the arithmetic, and the result lies in 0 to 1 inclusive. The first call takes the
    // seed to 2644521496, whose bits 16 to 30 are 7584, giving about 0.231.
    auto random = [&] {
      seed = seed * 214013u + 2531011u;
      return static_cast<float>((seed >> 16) & 0x7fff) / 32767.0f;
    };
    for (int b = 0; b < kVertexBuffers; ++b) {
      for (int y = 0; y <= kGridY; ++y)
        for (int x = 0; x <= kGridX; ++x) {
          float fx = static_cast<float>(x) / kGridX, fy = static_cast<float>(y) / kGridY;
          float bump = 0.05f * std::sin(fx * 6.3f + static_cast<float>(b));
          // Adding b, at most 9, changes just the blue byte, from 0xc0 up to 0xc9.
          meshVertices[b].push_back({fx - 0.5f, fy - 0.5f, bump, 0.1f * std::cos(fx * 6.3f), 0, -1,
                                     0xff000000u | static_cast<DWORD>(0xc0c0c0 + b), fx * 2, fy * 2, fx, fy});
        }
    }
    for (int y = 0; y < kGridY; ++y)
      for (int x = 0; x < kGridX; ++x) {
        // Cell (0, 0) yields 0, 13, 1 and 1, 13, 14, both clockwise seen from the camera, which
        // default culling keeps. The highest index is 129.
        WORD i = static_cast<WORD>(y * (kGridX + 1) + x);
        WORD row = kGridX + 1;
        for (WORD v : {i, static_cast<WORD>(i + row), static_cast<WORD>(i + 1), static_cast<WORD>(i + 1),
                       static_cast<WORD>(i + row), static_cast<WORD>(i + row + 1)})
          indices.push_back(v);
      }
    // Three layers of patches in front of the camera, each covering the screen.
    for (int m = 0; m < kMeshes; ++m) {
      // Mesh 7 is layer 1, cell 2: z is 16, a cell is 4.27 by 3.2, and its centre lands at
      // (-10.67, -14.4). The factor 1.05 below makes neighbours overlap, so no seams show.
      int layer = m % 3, cell = m / 3;
      float z = 10.0f + 6.0f * static_cast<float>(layer);
      float halfW = z * 4.0f / 3.0f, halfH = z;
      float cols = 10, rows = 10;
      float w = 2 * halfW / cols, h = 2 * halfH / rows;
      int cx = cell % 10, cy = cell / 10;
      D3DMATRIX& t = world[m];
      t = {};
      t._11 = w * 1.05f;
      t._22 = h * 1.05f;
      t._33 = 1;
      t._44 = 1;
      t._41 = -halfW + (static_cast<float>(cx) + 0.5f) * w;
      t._42 = -halfH + (static_cast<float>(cy) + 0.5f) * h;
      t._43 = z;
    }
    for (int q = 0; q < kBatches * kQuadsPerBatch; ++q) {
      // Depths from 8 to 18 put particles in front of and behind the nearer mesh layers, so the
      // depth test has work to do.
      float x = (random() - 0.5f) * 24, y = (random() - 0.5f) * 18, z = 8 + random() * 10, s = 0.3f + random() * 0.6f;
      DWORD colour = 0xff000000u | static_cast<DWORD>(random() * 0x40) << 16 | 0x2010;
      ParticleVertex c[4] = {{x - s, y - s, z, 0, 0, -1, colour, 0, 1},
                             {x - s, y + s, z, 0, 0, -1, colour, 0, 0},
                             {x + s, y - s, z, 0, 0, -1, colour, 1, 1},
                             {x + s, y + s, z, 0, 0, -1, colour, 1, 0}};
      for (int i : {0, 1, 2, 2, 1, 3}) particles.push_back(c[i]);
    }
    // Texel (5, 3) of texture 1 has red (5 ^ 3) + 16 = 22, green 18 and blue 4, giving 0xff161204.
    for (int t = 0; t < kBaseTextures; ++t)
      for (int y = 0; y < 256; ++y)
        for (int x = 0; x < 256; ++x)
          baseTexels[t].push_back(0xff000000u | static_cast<uint32_t>((x ^ y) + t * 16) % 256 << 16 |
                                  static_cast<uint32_t>(x * 3 + y) % 256 << 8 | static_cast<uint32_t>(y + t) % 256);
    for (int t = 0; t < kLightMaps; ++t)
      for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x) {
          uint32_t l = 128 + static_cast<uint32_t>(127 * std::sin(static_cast<float>(x + t * 7) * 0.2f) *
                                                    std::cos(static_cast<float>(y) * 0.15f));
          lightTexels[t].push_back(0xff000000u | l << 16 | l << 8 | l);
        }
    for (int y = 0; y < 32; ++y)
      for (int x = 0; x < 32; ++x) {
        // Brightness falls to zero at 16 texels from the centre, so the corners are black and add
        // nothing when blended.
        float d = std::hypot(static_cast<float>(x) - 15.5f, static_cast<float>(y) - 15.5f) / 16.0f;
        auto v = static_cast<uint32_t>(255 * std::fmax(0.0f, 1 - d));
        flareTexels.push_back(0xff000000u | v << 16 | v << 8 | v);
      }
    // Perspective, 90 degrees vertical, left-handed, near 1, far 100.
    projection = {};
    const float yScale = 1, xScale = 0.75f, zn = 1, zf = 100;
    projection._11 = xScale;
    projection._22 = yScale;
    // Together with _43 this maps z = 1 to depth 0 and z = 100 to depth 1 after the division by w,
    // which _34 sets to z.
    projection._33 = zf / (zf - zn);
    projection._34 = 1;
    projection._43 = -zn * zf / (zf - zn);
    for (int i = 0; i < 2; ++i) {
      lights[i] = {};
      lights[i].Type = D3DLIGHT_DIRECTIONAL;
      lights[i].Diffuse = {0.7f, 0.6f - 0.2f * static_cast<float>(i), 0.5f, 1};
      // Not unit length; the GL half has to normalise it by hand.
      lights[i].Direction = {i ? 0.5f : -0.5f, -0.3f, 1};
    }
  }
};

// The frame is built on the first call, which both benchmarks make before their timed loops.
inline const Frame& TheFrame() {
  static Frame frame;
  return frame;
}

}  // namespace frame_bench
