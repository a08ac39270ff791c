// One recorded-like frame of the room, replayed through the Direct3D layer and,
// side by side, through bare OpenGL doing the same work: 280 lit, two-stage
// textured mesh draws (60,480 triangles) and 20 additive particle batches
// (2,000 quads), at 800 x 600. Each iteration draws and presents one frame
// and reads one pixel back, so the GL work is finished inside the iteration.
//
//   SDL_VIDEODRIVER=offscreen LP_NUM_THREADS=16 velmora3d-d3d8-bench
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <vector>

#include "platform/d3d8.h"
#include "tests/platform/d3d8/bench/frame_data.h"
#include "tests/support/test_device.h"

namespace {

using namespace frame_bench;

// Replays the shared frame through the Direct3D 8 interface and registers that run beside the bare
// OpenGL one. Set-up creates the device, copies TheFrame's texels, vertices and indices into
// managed resources, and sets the lights, material and projection that hold for the whole run. The
// loop then switches states between the mesh pass and the particle pass, draws, presents and
// copies one pixel back. Timing starts with the loop, so uploads are not measured. Resources are
// unbound and released at the end, while the device window still exists.
void BM_FrameThroughLayer(benchmark::State& state) {
  const Frame& f = TheFrame();
  velmora::test::DeviceWindow host(kWidth, kHeight);
  D3DPRESENT_PARAMETERS pp = velmora::test::PresentParameters(kWidth, kHeight, D3DFMT_D24X8);
  // The presentation interval applies to full-screen devices in Direct3D 8, hence the full-screen
  // mode. Immediate presentation keeps the wait for the display's refresh out of the measured
  // time.
  pp.Windowed = FALSE;
  pp.FullScreen_PresentationInterval = D3DPRESENT_INTERVAL_IMMEDIATE;
  if (FAILED(host.CreateDevice(&pp))) {
    state.SkipWithError("no Direct3D device");
    return;
  }
  IDirect3DDevice8* device = host.device;
  // Copies row by row because Pitch is the surface's own stride and may be larger than size * 4;
  // one block copy would then shear the picture. The caller owns the returned reference.
  auto makeTexture = [&](int size, const std::vector<uint32_t>& texels) {
    IDirect3DTexture8* t = nullptr;
    device->CreateTexture(static_cast<UINT>(size), static_cast<UINT>(size), 1, 0, D3DFMT_X8R8G8B8, D3DPOOL_MANAGED, &t);
    D3DLOCKED_RECT r{};
    t->LockRect(0, &r, nullptr, 0);
    for (int y = 0; y < size; ++y)
      std::memcpy(static_cast<uint8_t*>(r.pBits) + y * r.Pitch, &texels[static_cast<size_t>(y * size)],
                  static_cast<size_t>(size) * 4);
    t->UnlockRect(0);
    return t;
  };
  IDirect3DTexture8* base[kBaseTextures];
  IDirect3DTexture8* light[kLightMaps];
  for (int i = 0; i < kBaseTextures; ++i) base[i] = makeTexture(256, f.baseTexels[i]);
  for (int i = 0; i < kLightMaps; ++i) light[i] = makeTexture(64, f.lightTexels[i]);
  IDirect3DTexture8* flare = makeTexture(32, f.flareTexels);
  IDirect3DVertexBuffer8* vbs[kVertexBuffers];
  for (int i = 0; i < kVertexBuffers; ++i) {
    const auto& v = f.meshVertices[i];
    device->CreateVertexBuffer(static_cast<UINT>(v.size() * sizeof(MeshVertex)), D3DUSAGE_WRITEONLY, kMeshFvf,
                               D3DPOOL_MANAGED, &vbs[i]);
    BYTE* p = nullptr;
    vbs[i]->Lock(0, 0, &p, 0);
    std::memcpy(p, v.data(), v.size() * sizeof(MeshVertex));
    vbs[i]->Unlock();
  }
  // One index buffer serves all ten vertex buffers, since they share the same 13 x 10 grid: 648
  // indices of two bytes, 1296 bytes.
  IDirect3DIndexBuffer8* ib = nullptr;
  device->CreateIndexBuffer(static_cast<UINT>(f.indices.size() * 2), D3DUSAGE_WRITEONLY, D3DFMT_INDEX16,
                            D3DPOOL_MANAGED, &ib);
  BYTE* p = nullptr;
  ib->Lock(0, 0, &p, 0);
  std::memcpy(p, f.indices.data(), f.indices.size() * 2);
  ib->Unlock();
  IDirect3DSurface8* back = nullptr, *pixel = nullptr;
  device->GetBackBuffer(0, D3DBACKBUFFER_TYPE_MONO, &back);
  device->CreateImageSurface(1, 1, D3DFMT_X8R8G8B8, &pixel);
  D3DMATERIAL8 material{};
  // White leaves the 0x00202020 ambient state unscaled, which matches the 0x20 / 255 that the GL
  // half passes as u_ambient.
  material.Diffuse = material.Ambient = {1, 1, 1, 1};
  device->SetMaterial(&material);
  // No view transform is set, so it stays the identity and the world matrices place meshes
  // directly in camera space.
  device->SetTransform(D3DTS_PROJECTION, &f.projection);
  for (int i = 0; i < 2; ++i) {
    device->SetLight(static_cast<DWORD>(i), &f.lights[i]);
    device->LightEnable(static_cast<DWORD>(i), TRUE);
  }
  const UINT vertexCount = static_cast<UINT>(f.meshVertices[0].size());
  const UINT triangles = static_cast<UINT>(f.indices.size() / 3);
  const D3DMATRIX identity = {{{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}}};
  for (auto _ : state) {
    // The mesh states below are set again in every frame because the particle pass leaves lighting
    // off, blending on, depth writes off and stage 1 disabled.
    device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xff000000, 1.0f, 0);
    device->BeginScene();
    // Meshes: lit, base texture modulated by the light map on stage 1.
    device->SetRenderState(D3DRS_LIGHTING, TRUE);
    device->SetRenderState(D3DRS_AMBIENT, 0x00202020);
    device->SetRenderState(D3DRS_ALPHABLENDENABLE, FALSE);
    device->SetRenderState(D3DRS_ZWRITEENABLE, TRUE);
    device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_MODULATE);
    device->SetTextureStageState(0, D3DTSS_MINFILTER, D3DTEXF_LINEAR);
    device->SetTextureStageState(0, D3DTSS_MAGFILTER, D3DTEXF_LINEAR);
    device->SetTextureStageState(1, D3DTSS_COLOROP, D3DTOP_MODULATE);
    device->SetTextureStageState(1, D3DTSS_COLORARG1, D3DTA_TEXTURE);
    device->SetTextureStageState(1, D3DTSS_COLORARG2, D3DTA_CURRENT);
    // Stage 1 reads u1, v1, which span the light map once per mesh, while u0, v0 run to 2 and
    // repeat the base texture.
    device->SetTextureStageState(1, D3DTSS_TEXCOORDINDEX, 1);
    device->SetTextureStageState(1, D3DTSS_MINFILTER, D3DTEXF_LINEAR);
    device->SetTextureStageState(1, D3DTSS_MAGFILTER, D3DTEXF_LINEAR);
    device->SetVertexShader(kMeshFvf);
    device->SetIndices(ib, 0);
    // The divisors differ so that bindings change at different draws: mesh 85 takes base 0, light
    // map 0 and vertex buffer 5.
    for (int m = 0; m < kMeshes; ++m) {
      device->SetTransform(D3DTS_WORLD, &f.world[m]);
      device->SetTexture(0, base[(m / 10) % kBaseTextures]);
      device->SetTexture(1, light[(m / 7) % kLightMaps]);
      device->SetStreamSource(0, vbs[m % kVertexBuffers], sizeof(MeshVertex));
      device->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 0, vertexCount, 0, triangles);
    }
    // Particles: additive, unlit, one stage.
    device->SetTransform(D3DTS_WORLD, &identity);
    device->SetRenderState(D3DRS_LIGHTING, FALSE);
    device->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
    // One plus one adds the quads to the picture, so their order does not matter; with depth
    // writes off they cannot hide one another either.
    device->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_ONE);
    device->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_ONE);
    device->SetRenderState(D3DRS_ZWRITEENABLE, FALSE);
    device->SetTextureStageState(1, D3DTSS_COLOROP, D3DTOP_DISABLE);
    device->SetTexture(1, nullptr);
    device->SetTexture(0, flare);
    device->SetVertexShader(kParticleFvf);
    // Batch b starts at vertex b * 600, so batch 3 starts at 1800. DrawPrimitiveUP clears stream
    // 0, which the mesh loop sets again before its draws.
    for (int b = 0; b < kBatches; ++b)
      device->DrawPrimitiveUP(D3DPT_TRIANGLELIST, kQuadsPerBatch * 2, &f.particles[static_cast<size_t>(b) * kQuadsPerBatch * 6],
                              sizeof(ParticleVertex));
    device->EndScene();
    device->Present(nullptr, nullptr, nullptr, nullptr);
    // Right and bottom are exclusive, so this rectangle is the single pixel (400, 300).
    RECT one{kWidth / 2, kHeight / 2, kWidth / 2 + 1, kHeight / 2 + 1};
    POINT origin{0, 0};
    device->CopyRects(back, &one, 1, pixel, &origin);
  }
  state.counters["fps"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
  // The device holds references to bound resources. Stage 1 was already emptied by the particle
  // pass, so stage 0, the stream and the indices remain.
  device->SetTexture(0, nullptr);
  device->SetStreamSource(0, nullptr, 0);
  device->SetIndices(nullptr, 0);
  pixel->Release();
  back->Release();
  ib->Release();
  for (auto* vb : vbs) vb->Release();
  for (auto* t : base) t->Release();
  for (auto* t : light) t->Release();
  flare->Release();
}

}  // namespace

// The same frame in plain GL (gl_frame.cpp).
void BM_FrameBareGl(benchmark::State& state);

// Wall-clock time is used because rendering may run on threads whose work the main thread's CPU
// time would miss.
BENCHMARK(BM_FrameThroughLayer)->Unit(benchmark::kMillisecond)->MinTime(3.0)->UseRealTime();
BENCHMARK(BM_FrameBareGl)->Unit(benchmark::kMillisecond)->MinTime(3.0)->UseRealTime();
BENCHMARK_MAIN();
