// What the fires cost a frame: the simulation of the one torch flame and the two smoke
// plumes at steady state, and drawing that flame at 26 places (11 torches twice, four
// fireplaces) with the halos, at 800 x 600 through the Direct3D layer.
//
//   SDL_VIDEODRIVER=offscreen velmora3d-effects-bench
#include <benchmark/benchmark.h>

#include <vector>

#include "effects/flame.h"
#include "effects/random.h"
#include "effects/smoke.h"
#include "platform/d3d8.h"
#include "tests/support/test_device.h"

namespace {

constexpr float kFrame = 1.0f / 60.0f;
constexpr int kPlacements = 26;

// A flame and two plumes run for ten seconds, long enough for births and deaths to balance.
struct Fires {
  CFlame flame;
  CParticleSystem plumeA{"flame.tga"};
  CParticleSystem plumeB{"flame.tga"};

  Fires() {
    flame.SetSize(12.0f);
    ConfigureSmoke(plumeA, plumeB, 900.0f);
    crt::srand(1);
    for (int i = 0; i < 600; ++i) Step();
  }
  void Step() {
    flame.FrameMove(kFrame);
    plumeA.FrameMove(kFrame);
    plumeB.FrameMove(kFrame);
  }
  unsigned Alive() const { return flame.Main().CountAlive() + flame.Core().CountAlive() + plumeA.CountAlive() + plumeB.CountAlive(); }
};

void BM_FiresFrameMove(benchmark::State& state) {
  Fires fires;
  for (auto _ : state) fires.Step();
  state.counters["particles"] = fires.Alive();
}
BENCHMARK(BM_FiresFrameMove);

void BM_FlamesRender(benchmark::State& state) {
  velmora::test::TestDevice d(800, 600, D3DFMT_D24X8);
  if (!d.device) {
    state.SkipWithError("no Direct3D device");
    return;
  }
  IDirect3DDevice8* device = d.device;
  Fires fires;
  fires.flame.InitDeviceObjects(device);
  D3DXMATRIX view, projection;
  const D3DXVECTOR3 eye(0, 40, -300), at(0, 40, 0), up(0, 1, 0);
  D3DXMatrixLookAtLH(&view, &eye, &at, &up);
  D3DXMatrixPerspectiveFovLH(&projection, 0.7853982f, 4.0f / 3.0f, 10.0f, 1500.0f);
  device->SetTransform(D3DTS_VIEW, &view);
  device->SetTransform(D3DTS_PROJECTION, &projection);
  std::vector<D3DXMATRIX> places(kPlacements);
  for (int i = 0; i < kPlacements; ++i) D3DXMatrixTranslation(&places[i], -250.0f + 20.0f * i, 0.0f, 0.0f);

  for (auto _ : state) {
    device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0, 1.0f, 0);
    device->BeginScene();
    for (const D3DXMATRIX& place : places) {
      device->SetTransform(D3DTS_WORLD, &place);
      fires.flame.Render();
    }
    device->EndScene();
    device->Present(nullptr, nullptr, nullptr, nullptr);
  }
  const unsigned perPlace = fires.flame.Main().CountAlive() + fires.flame.Core().CountAlive();
  state.counters["draws"] = static_cast<double>(perPlace * kPlacements);
  fires.flame.DeleteDeviceObjects();
}
BENCHMARK(BM_FlamesRender)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
