// The light shafts: the upright camera-facing turn for level, downward and oblique views,
// and drawing on a device — lit below the grate from either side, nothing above it, the
// states left as documented, and nothing touched without a grate.
#include <gtest/gtest.h>

#include <cmath>

#include "effects/light_rays.h"
#include "tests/support/test_device.h"
#include "tests/effects/cloth_fixture.h"

namespace {

D3DXMATRIX View(D3DXVECTOR3 eye, D3DXVECTOR3 at, D3DXVECTOR3 up = {0, 1, 0}) {
  D3DXMATRIX v;
  D3DXMatrixLookAtLH(&v, &eye, &at, &up);
  return v;
}

D3DXMATRIX PlainFacing(const D3DXMATRIX& view) {
  D3DXMATRIX r = view, out;
  r._14 = r._24 = r._34 = r._41 = r._42 = r._43 = 0;
  D3DXMatrixInverse(&out, nullptr, &r);
  return out;
}

D3DXVECTOR3 Turn(const D3DXMATRIX& m, D3DXVECTOR3 v) {
  D3DXVECTOR3 out;
  D3DXVec3TransformNormal(&out, &v, &m);
  return out;
}

void ExpectNear(D3DXVECTOR3 expected, D3DXVECTOR3 got) {
  EXPECT_NEAR(expected.x, got.x, 1e-5f);
  EXPECT_NEAR(expected.y, got.y, 1e-5f);
  EXPECT_NEAR(expected.z, got.z, 1e-5f);
}

TEST(LightRays, LevelViewKeepsThePlainCameraFacingTurn) {
  const D3DXMATRIX view = View({30, 50, -200}, {-70, 50, 100});
  D3DXMATRIX upright;
  UprightFacingRotation(view, &upright);
  const D3DXMATRIX plain = PlainFacing(view);
  for (int i = 0; i < 16; ++i) EXPECT_NEAR(plain[i], upright[i], 1e-6f) << i;
  ExpectNear({0, -1, 0}, Turn(upright, {0, -1, 0}));
}

TEST(LightRays, ShaftsHangStraightWhateverTheViewPitch) {
  struct Case {
    const char* name;
    D3DXMATRIX view;
    D3DXVECTOR3 towardsCamera;  // horizontal direction from the shaft to the eye
  } cases[] = {
      // Straight down, the view's up towards +z: the plain turn lays the shaft flat; the
      // upright one turns it a quarter back about the horizontal x axis.
      {"straight down", View({0, 500, 0}, {0, 0, 0}, {0, 0, 1}), {0, 0, -1}},
      {"oblique", View({300, 400, -300}, {0, 0, 0}), {0.70710678f, 0, -0.70710678f}},
      {"looking up", View({0, -100, -100}, {0, 0, 0}), {0, 0, -1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    D3DXMATRIX upright;
    UprightFacingRotation(c.view, &upright);
    ExpectNear({0, -1, 0}, Turn(upright, {0, -1, 0}));
    // Facing the camera as far as an upright shaft can: its front (-z) turned level towards
    // the eye's side.
    ExpectNear(c.towardsCamera, Turn(upright, {0, 0, -1}));
  }
  // The downward view's turn is a quarter turn away from the plain one.
  const D3DXMATRIX down = View({0, 500, 0}, {0, 0, 0}, {0, 0, 1});
  D3DXMATRIX upright;
  UprightFacingRotation(down, &upright);
  const D3DXVECTOR3 plainDown = Turn(PlainFacing(down), {0, -1, 0});
  const D3DXVECTOR3 uprightDown = Turn(upright, {0, -1, 0});
  EXPECT_NEAR(0.0f, D3DXVec3Dot(&plainDown, &uprightDown), 1e-6f);
}

// A grate plate 60 wide with its top at y = 0, in the plane z = 30. Its box has no depth,
// so the shafts stand six deep at each of six places along x.
std::string Grate(const char* name) {
  const float origin[3] = {-30, 0, 30};
  return velmora::test::GridFrame(name, 3, 3, 60, 60, 0, origin);
}

HRESULT WhiteTexture(IDirect3DDevice8* device, const char*, IDirect3DTexture8** texture) {
  HRESULT hr = D3DXCreateTexture(device, 4, 4, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, texture);
  if (FAILED(hr)) return hr;
  D3DLOCKED_RECT locked;
  (*texture)->LockRect(0, &locked, nullptr, 0);
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c) static_cast<DWORD*>(locked.pBits)[r * locked.Pitch / 4 + c] = 0xffffffffu;
  (*texture)->UnlockRect(0);
  return S_OK;
}

struct ShaftScene {
  velmora::test::LoadedModel model;
  CLightRays rays{"ray.jpg"};
  explicit ShaftScene(IDirect3DDevice8* device, const char* cageName) : model(Grate(cageName)) {
    rays.SetTextureLoader(WhiteTexture);
    rays.InitDeviceObjects(device);
  }
};

void SetCamera(IDirect3DDevice8* device, float eyeZ) {
  const D3DXMATRIX view = View({0, -150, eyeZ}, {0, -150, 0});
  D3DXMATRIX projection, identity;
  D3DXMatrixPerspectiveFovLH(&projection, D3DX_PI / 4, 1.0f, 1.0f, 2000.0f);
  D3DXMatrixIdentity(&identity);
  device->SetTransform(D3DTS_VIEW, &view);
  device->SetTransform(D3DTS_PROJECTION, &projection);
  device->SetTransform(D3DTS_WORLD, &identity);
}

DWORD Red(DWORD argb) { return (argb >> 16) & 0xff; }

TEST(LightRaysDevice, ShaftsLightTheSpaceBelowTheGrateFromEitherSide) {
  VELMORA_REQUIRE_DEVICE(t);
  ShaftScene s(t.device, "ceil_cage01");
  ASSERT_EQ(1, s.rays.FindCage(s.model.meshes));
  t.device->SetTextureStageState(0, D3DTSS_MINFILTER, D3DTEXF_LINEAR);
  t.device->SetTextureStageState(0, D3DTSS_MAGFILTER, D3DTEXF_LINEAR);
  for (float eyeZ : {-500.0f, 500.0f}) {
    SCOPED_TRACE(eyeZ);
    SetCamera(t.device, eyeZ);
    t.device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xff000000u, 1.0f, 0);
    t.device->BeginScene();
    EXPECT_EQ(0, s.rays.Render());
    t.device->EndScene();
    // Several shafts overlap in the middle, each adding about 49 of red.
    EXPECT_GT(Red(t.Pixel(32, 32)), 90u);
    EXPECT_EQ(0u, Red(t.Pixel(32, 4)));  // above the grate
  }
  D3DMATRIX world;
  t.device->GetTransform(D3DTS_WORLD, &world);
  EXPECT_EQ(1.0f, world._11);
  EXPECT_EQ(0.0f, world._42);
  const struct {
    D3DRENDERSTATETYPE state;
    DWORD value;
  } left[] = {{D3DRS_ZWRITEENABLE, TRUE}, {D3DRS_LIGHTING, TRUE}, {D3DRS_ALPHABLENDENABLE, FALSE},
              {D3DRS_CULLMODE, D3DCULL_CCW}, {D3DRS_DESTBLEND, D3DBLEND_ONE}};
  for (const auto& l : left) {
    DWORD v = 0;
    t.device->GetRenderState(l.state, &v);
    EXPECT_EQ(l.value, v) << l.state;
  }
  // The shafts' unfiltered sampling does not outlive them.
  DWORD minFilter = 0, magFilter = 0;
  t.device->GetTextureStageState(0, D3DTSS_MINFILTER, &minFilter);
  t.device->GetTextureStageState(0, D3DTSS_MAGFILTER, &magFilter);
  EXPECT_EQ(static_cast<DWORD>(D3DTEXF_LINEAR), minFilter);
  EXPECT_EQ(static_cast<DWORD>(D3DTEXF_LINEAR), magFilter);
}

TEST(LightRaysDevice, WithoutAGrateNothingIsDrawnOrChanged) {
  VELMORA_REQUIRE_DEVICE(t);
  ShaftScene s(t.device, "grate");
  EXPECT_EQ(0, s.rays.FindCage(s.model.meshes));
  EXPECT_EQ(nullptr, s.rays.Cage());
  SetCamera(t.device, -500);
  t.device->SetRenderState(D3DRS_CULLMODE, D3DCULL_CW);
  t.device->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
  t.device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xff000000u, 1.0f, 0);
  t.device->BeginScene();
  EXPECT_EQ(0, s.rays.Render());
  t.device->EndScene();
  EXPECT_EQ(0u, Red(t.Pixel(32, 32)));
  DWORD cull = 0, blend = 0;
  t.device->GetRenderState(D3DRS_CULLMODE, &cull);
  t.device->GetRenderState(D3DRS_ALPHABLENDENABLE, &blend);
  EXPECT_EQ(static_cast<DWORD>(D3DCULL_CW), cull);
  EXPECT_EQ(static_cast<DWORD>(TRUE), blend);
}

}  // namespace
