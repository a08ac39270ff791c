// What the banner cloth, the light shafts and the glow cost a frame: the cloth step of the
// room's banner, the two-pass blur alone, and on an 800 × 600 device the glow's End split
// into read-back, blur and upload, its composite, and the 36 shafts.
//
//   SDL_VIDEODRIVER=offscreen build/dev/tests/scene/glow_rays_bench
#include <benchmark/benchmark.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "effects/banner.h"
#include "effects/light_rays.h"
#include "model/xfile_scene.h"
#include "platform/d3d8.h"
#include "scene/glow.h"
#include "scene/pass_profile.h"
#include "tests/support/test_device.h"

namespace {

// The generated room, loaded without a device as the inspection tools load it.
struct Room {
  CXFileScene model;
  std::vector<CFrameMesh> meshes;
  bool loaded = false;

  // The media file is a build product, so it can be absent: the stream then yields no bytes, the
  // && skips LoadFromMemory, and loaded stays false for the benchmarks to test before they use the
  // meshes.
  Room() {
    std::ifstream in(std::string(VELMORA_BINARY_DIR) + "/media/scene/velmora_room.X", std::ios::binary);
    const std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    loaded = !bytes.empty() && model.LoadFromMemory(bytes.data(), bytes.size()) >= 0;
    model.CollectMeshes(meshes, nullptr);
    for (CFrameMesh& object : meshes) object.Partition(model.GetRadius() / 2);
  }
};

// Loading the room and finding the banner happen before the loop and are not timed. The cloth is
// never reset, so each iteration steps on from the state the last one left; 60 iterations are one
// simulated second.
void BM_BannerFrameMove(benchmark::State& state) {
  Room room;
  CBanner banner;
  if (!room.loaded || banner.FindBanners(room.meshes) == 0) {
    state.SkipWithError("no room model with a banner (build the media first)");
    return;
  }
  for (auto _ : state) banner.FrameMove(1.0f / 60.0f);
  state.counters["particles"] = static_cast<double>(banner.Cloth().particles.size());
  state.counters["springs"] = static_cast<double>(banner.Cloth().springs.size());
}
BENCHMARK(BM_BannerFrameMove);

void BM_GlowBlurTwoPasses(benchmark::State& state) {
  auto planes = std::make_unique<GlowPlanes>();
  // All three planes get the same repeating pattern within 0 to 127: bytes 0 to 4 are 0, 37, 74,
  // 111 and 20 (148 & 0x7f). It is only the first input, since the blur works in place and later
  // iterations blur the previous result.
  for (int i = 0; i < kGlowPlaneBytes; ++i)
    for (auto& plane : planes->plane) plane[i] = static_cast<uint8_t>((i * 37) & 0x7f);
  for (auto _ : state) {
    BlurGlowPlanes(*planes, 2);
    benchmark::DoNotOptimize(planes->plane[0][kGlowPlaneBytes / 2]);
  }
}
BENCHMARK(BM_GlowBlurTwoPasses)->Unit(benchmark::kMicrosecond);

// The field order must match D3DFVF_XYZRHW | D3DFVF_DIFFUSE, position and rhw before the colour,
// because the draw call passes this struct's size as the stride.
struct ColourVertex {
  float x, y, z, rhw;
  D3DCOLOR colour;
};

// A frame's glow: a bright patch drawn into the target, then End and Compose, with End's
// stages measured through the pass profile.
void BM_GlowFrame(benchmark::State& state) {
  velmora::test::TestDevice d(800, 600, D3DFMT_D24X8);
  if (!d.device) {
    state.SkipWithError("no Direct3D device");
    return;
  }
  CGlowEffect glow;
  glow.SetPassCount(2);
  glow.InitDeviceObjects(d.device);
  PassProfile profile(d.device);
  glow.SetPassProfile(&profile);
  // A 60 × 60 pixel square in strip order: bottom left, top left, bottom right, top right.
  const ColourVertex patch[4] = {{30, 90, 0.5f, 1, 0xffc08020u}, {30, 30, 0.5f, 1, 0xffc08020u},
                                 {90, 90, 0.5f, 1, 0xffc08020u}, {90, 30, 0.5f, 1, 0xffc08020u}};
  for (auto _ : state) {
    d.device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0, 1.0f, 0);
    d.device->BeginScene();
    // Until End, drawing goes to the glow's own target instead of the back buffer cleared above.
    glow.Begin();
    d.device->SetRenderState(D3DRS_LIGHTING, FALSE);
    d.device->SetTexture(0, nullptr);
    d.device->SetVertexShader(D3DFVF_XYZRHW | D3DFVF_DIFFUSE);
    d.device->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, patch, sizeof(ColourVertex));
    glow.End();
    glow.Compose();
    d.device->EndScene();
    d.device->Present(nullptr, nullptr, nullptr, nullptr);
  }
  // Seconds are summed over the whole run, so dividing by the iterations gives a mean per frame:
  // 0.5 s over 250 frames reports 2 ms.
  for (const PassProfile::Pass& pass : profile.Passes())
    state.counters[std::string(pass.name) + "_ms"] =
        benchmark::Counter(pass.seconds * 1000.0 / static_cast<double>(state.iterations()));
  glow.DeleteDeviceObjects();
}
BENCHMARK(BM_GlowFrame)->Unit(benchmark::kMillisecond);

void BM_LightRaysRender(benchmark::State& state) {
  velmora::test::TestDevice d(800, 600, D3DFMT_D24X8);
  Room room;
  CLightRays rays("ray.jpg");
  // The order matters: the grate is searched for only once the room is known to have loaded.
  if (!d.device || !room.loaded || !rays.FindCage(room.meshes)) {
    state.SkipWithError("no Direct3D device, or no room model with its grate");
    return;
  }
  rays.InitDeviceObjects(d.device);
  D3DXMATRIX view, projection;
  // The eye looks up at about 33 degrees, rising 230 over a distance of 350.
  const D3DXVECTOR3 eye(0, 150, -350), at(0, 380, 0), up(0, 1, 0);
  D3DXMatrixLookAtLH(&view, &eye, &at, &up);
  D3DXMatrixPerspectiveFovLH(&projection, 0.7853982f, 4.0f / 3.0f, 10.0f, 1500.0f);
  // Set once, as the transforms persist on the device from frame to frame.
  d.device->SetTransform(D3DTS_VIEW, &view);
  d.device->SetTransform(D3DTS_PROJECTION, &projection);
  for (auto _ : state) {
    d.device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0, 1.0f, 0);
    d.device->BeginScene();
    rays.Render();
    d.device->EndScene();
    d.device->Present(nullptr, nullptr, nullptr, nullptr);
  }
  rays.DeleteDeviceObjects();
}
BENCHMARK(BM_LightRaysRender)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
