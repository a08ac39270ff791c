// The effects on a real device: the states a particle draw sets and puts back, an additive
// particle quad, the torch flames only where visible and the halos everywhere, fireplaces
// burning however their frames are turned, flames without their texture, and the
// textures released with the fires.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "effects/particle_system.h"
#include "effects/random.h"
#include "effects/torches.h"
#include "model/xfile_scene.h"
#include "tests/support/test_device.h"

namespace {

// Small scenes are drawn into the back buffer of a test device and judged by the pixels read back
// or by the device states left behind. A test gives the effect a texture loader, creates its
// device objects, moves it forward so that particles exist, sets the camera and draws between
// BeginScene and EndScene. Plain white textures leave the vertex colours unchanged, so expected
// colours can be worked out directly. Device objects are deleted while the device still exists,
// and without a device the tests are skipped.
constexpr int kSize = 96;
// Red and green are 0, so what a particle adds to them can be read directly; the blue shows
// whether the background survives the blend.
constexpr D3DCOLOR kBackground = 0xFF000040u;

// Names in the order WhiteLoader was asked for them. The list is shared by the tests, so one that
// checks it clears it first.
std::vector<std::string> requested;

// Every texture comes back plain opaque white, so the quads show their vertex colours.
HRESULT WhiteLoader(IDirect3DDevice8* device, const char* name, IDirect3DTexture8** texture) {
  requested.push_back(name);
  IDirect3DTexture8* made = nullptr;
  HRESULT hr = device->CreateTexture(4, 4, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &made);
  if (FAILED(hr)) return hr;
  D3DLOCKED_RECT locked{};
  made->LockRect(0, &locked, nullptr, 0);
  // Pitch is the row length in bytes and may exceed 4 texels, so it is divided by 4 to step in
  // DWORDs.
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 4; ++x) static_cast<DWORD*>(locked.pBits)[y * (locked.Pitch / 4) + x] = 0xFFFFFFFFu;
  made->UnlockRect(0);
  *texture = made;
  // The texture leaves with the one reference from CreateTexture, which the caller now owns.
  return S_OK;
}

// The output pointer is left untouched, so the caller has to rely on the result code.
HRESULT FailingLoader(IDirect3DDevice8*, const char*, IDirect3DTexture8**) { return E_FAIL; }

// The back buffer's colours, alpha set (the X8R8G8B8 buffer's top byte is undefined).
std::vector<DWORD> ReadBack(IDirect3DDevice8* device) {
  std::vector<DWORD> pixels = velmora::test::ReadBackBuffer(device).argb;
  for (DWORD& pixel : pixels) pixel |= 0xFF000000u;
  return pixels;
}

int CountChanged(const std::vector<DWORD>& pixels) {
  int changed = 0;
  for (DWORD p : pixels) changed += p != kBackground;
  return changed;
}

// The camera at `eye` looking at the origin, 45° field of view.
void LookAt(IDirect3DDevice8* device, const D3DXVECTOR3& eye) {
  D3DXMATRIX view, projection, identity;
  const D3DXVECTOR3 at(0, 0, 0), up(0, 1, 0);
  D3DXMatrixLookAtLH(&view, &eye, &at, &up);
  // At distance 10 this view spans 2 × 10 × tan(22.5°) ≈ 8.3 units, or about 11.6 of the 96 pixels
  // per unit.
  D3DXMatrixPerspectiveFovLH(&projection, 0.7853982f, 1.0f, 1.0f, 1000.0f);
  D3DXMatrixIdentity(&identity);
  device->SetTransform(D3DTS_VIEW, &view);
  device->SetTransform(D3DTS_PROJECTION, &projection);
  // The world matrix is reset too, so a transform from an earlier draw cannot shift the next one.
  device->SetTransform(D3DTS_WORLD, &identity);
}

// One still particle at the emitter: size 4, colour (255, 60, 0), full opacity.
void OneStillParticle(CParticleSystem& s) {
  s.SetDirection(D3DXVECTOR3(0, 1, 0), 0.5f);
  // The life of 10 s outlasts the one-second step used by the tests, and without speed or gravity
  // the particle stays at the emitter.
  s.SetLifetime(10.0f, 0.0f);
  s.SetSpeed(0.0f, 0.0f);
  s.SetSize(4.0f, 4.0f, 0.0f);
  s.SetAlpha(1.0f, 1.0f, 0.0f);
  // Red is in the low byte here, the reverse of D3DCOLOR: 0xFF is red 255 and 0x3C is green 60.
  s.SetColours(0x00003CFFu, 0x00003CFFu, 0.0f);
  s.SetGravity(D3DXVECTOR3(0, 0, 0), 0.0f, 0.0f, 0.0f);
  s.SetSpawnRate(1.0f);
}

DWORD State(IDirect3DDevice8* device, D3DRENDERSTATETYPE state) {
  // A value the tests do not expect, so a failed query shows up as a mismatch.
  DWORD value = 0xDEADu;
  device->GetRenderState(state, &value);
  return value;
}

TEST(EffectsRender, ParticleDrawSetsItsStatesAndPutsBackWhatItSaved) {
  velmora::test::TestDevice t(kSize, kSize);
  if (!t.device) GTEST_SKIP() << "no Direct3D device (no GL context here)";
  // The states must come out the same even when there is nothing to draw. The device is shared by
  // both rounds, so each one sets its starting states again.
  for (bool alive : {false, true}) {
    SCOPED_TRACE(alive ? "one live particle" : "nothing alive");
    CParticleSystem s("flame.tga");
    OneStillParticle(s);
    s.SetTextureLoader(WhiteLoader);
    EXPECT_EQ(S_OK, s.InitDeviceObjects(t.device));
    // One second at a spawn rate of 1 gives exactly one particle.
    if (alive) s.FrameMove(1.0f);
    ASSERT_EQ(alive ? 1u : 0u, s.CountAlive());

    LookAt(t.device, D3DXVECTOR3(0, 0, -10));
    D3DXMATRIX placed;
    // An off-centre world matrix, so that one left at identity or at the particle's own transform
    // would be noticed.
    D3DXMatrixTranslation(&placed, 0.5f, 0.25f, 0.0f);
    t.device->SetTransform(D3DTS_WORLD, &placed);
    t.device->SetRenderState(D3DRS_LIGHTING, TRUE);
    t.device->SetRenderState(D3DRS_ZENABLE, D3DZB_FALSE);
    t.device->SetRenderState(D3DRS_ALPHATESTENABLE, TRUE);
    // These three start as the opposite of what is expected afterwards; a draw that merely left
    // them alone would fail.
    t.device->SetRenderState(D3DRS_ZWRITEENABLE, FALSE);
    t.device->SetRenderState(D3DRS_DITHERENABLE, FALSE);
    t.device->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
    // The blend factor and colour operation also start at values the draw must replace.
    t.device->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_ZERO);
    t.device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG2);

    t.device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, kBackground, 1.0f, 0);
    t.device->BeginScene();
    s.Render(t.device);
    t.device->EndScene();

    // Saved and put back.
    EXPECT_EQ(static_cast<DWORD>(TRUE), State(t.device, D3DRS_LIGHTING));
    EXPECT_EQ(static_cast<DWORD>(D3DZB_FALSE), State(t.device, D3DRS_ZENABLE));
    EXPECT_EQ(static_cast<DWORD>(TRUE), State(t.device, D3DRS_ALPHATESTENABLE));
    D3DXMATRIX world;
    t.device->GetTransform(D3DTS_WORLD, &world);
    EXPECT_EQ(placed, world);
    // Switched back to the scene's habits.
    EXPECT_EQ(static_cast<DWORD>(TRUE), State(t.device, D3DRS_ZWRITEENABLE));
    EXPECT_EQ(static_cast<DWORD>(TRUE), State(t.device, D3DRS_DITHERENABLE));
    EXPECT_EQ(static_cast<DWORD>(FALSE), State(t.device, D3DRS_ALPHABLENDENABLE));
    // Left as set.
    EXPECT_EQ(static_cast<DWORD>(D3DBLEND_SRCALPHA), State(t.device, D3DRS_SRCBLEND));
    EXPECT_EQ(static_cast<DWORD>(D3DBLEND_ONE), State(t.device, D3DRS_DESTBLEND));
    DWORD op = 0, shader = 0;
    t.device->GetTextureStageState(0, D3DTSS_COLOROP, &op);
    t.device->GetVertexShader(&shader);
    EXPECT_EQ(static_cast<DWORD>(D3DTOP_MODULATE), op);
    // Direct3D 8 takes a vertex format code through SetVertexShader, so the format used by the
    // draw is read back here.
    EXPECT_EQ(0x152u, shader);
    s.DeleteDeviceObjects();
  }
}

TEST(EffectsRender, ParticleAddsItsColourWhereItFacesTheCamera) {
  velmora::test::TestDevice t(kSize, kSize);
  if (!t.device) GTEST_SKIP() << "no Direct3D device (no GL context here)";
  requested.clear();
  CParticleSystem s("flame.tga");
  OneStillParticle(s);
  s.SetTextureLoader(WhiteLoader);
  s.InitDeviceObjects(t.device);
  EXPECT_EQ(std::vector<std::string>{"flame.tga"}, requested);
  ASSERT_NE(nullptr, s.GetTexture());
  s.FrameMove(1.0f);

  // Seen from the side the quad still faces the camera: the same square in the middle.
  for (const D3DXVECTOR3& eye : {D3DXVECTOR3(0, 0, -10), D3DXVECTOR3(10, 0, 0), D3DXVECTOR3(-6, 0, 8)}) {
    SCOPED_TRACE(testing::Message() << eye.x << "," << eye.z);
    LookAt(t.device, eye);
    t.device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, kBackground, 1.0f, 0);
    t.device->BeginScene();
    s.Render(t.device);
    t.device->EndScene();
    // Read after EndScene, when the drawing is complete.
    const std::vector<DWORD> pixels = ReadBack(t.device);
    ASSERT_EQ(static_cast<size_t>(kSize * kSize), pixels.size());
    const DWORD middle = pixels[(kSize / 2) * kSize + kSize / 2];
    // Source colour times full alpha is added to the background: red 255 + 0, green 60 + 0, blue 0
    // + 0x40. The margin of 2 allows for rounding on the device.
    EXPECT_NEAR(255, static_cast<int>((middle >> 16) & 0xFF), 2);
    EXPECT_NEAR(60, static_cast<int>((middle >> 8) & 0xFF), 2);
    EXPECT_NEAR(0x40, static_cast<int>(middle & 0xFF), 2);  // added to the background's blue
    EXPECT_EQ(kBackground, pixels[2 * kSize + 2]);           // the corner stays clear
  }
  s.DeleteDeviceObjects();
  EXPECT_EQ(nullptr, s.GetTexture());
}

TEST(EffectsRender, MissingTextureStillDrawsAndNeverFails) {
  velmora::test::TestDevice t(kSize, kSize);
  if (!t.device) GTEST_SKIP() << "no Direct3D device (no GL context here)";
  CParticleSystem s("no-such-file.tga");  // no loader: read from a file that is not there
  OneStillParticle(s);
  // A particle system accepts a missing texture and still reports success, whereas the torches
  // below pass their loader's failure on.
  EXPECT_EQ(S_OK, s.InitDeviceObjects(t.device));
  EXPECT_EQ(nullptr, s.GetTexture());
  s.FrameMove(1.0f);
  LookAt(t.device, D3DXVECTOR3(0, 0, -10));
  t.device->BeginScene();
  s.Render(t.device);
  t.device->EndScene();

  CTorches torches;
  torches.SetTextureLoader(FailingLoader);
  EXPECT_EQ(E_FAIL, torches.InitDeviceObjects(t.device));
  EXPECT_EQ(nullptr, torches.GetFlame().Main().GetTexture());
  EXPECT_EQ(0, torches.Render());  // no fires found: draws nothing
  EXPECT_EQ(0, torches.RenderHalos());
  // Clean-up is called after the failed InitDeviceObjects as well, so it has to cope with objects
  // that were not created.
  torches.DeleteDeviceObjects();
}

// A torch on the left and a fireplace on the right, seen from the front; the fireplace's
// frame turned about the vertical by `turn` degrees.
std::string FiresModel(float turn = 0.0f) {
  const float a = turn * 3.1415927f / 180.0f, c = std::cos(a), s = std::sin(a);
  char frame[160];
  std::snprintf(frame, sizeof frame, "FrameTransformMatrix { %.6f,0,%.6f,0, 0,1,0,0, %.6f,0,%.6f,0, 80,-40,0,1;; }", c,
                -s, s, c);
  return std::string(R"(xof 0303txt 0032
Frame torch01 {
  FrameTransformMatrix { 1,0,0,0, 0,1,0,0, 0,0,1,0, -80,-40,0,1;; }
  Mesh { 8; 0;0;0;, 20;0;0;, 20;40;0;, 0;40;0;, 0;0;60;, 20;0;60;, 20;40;60;, 0;40;60;;
    12; 3;0,1,2;, 3;0,2,3;, 3;4,6,5;, 3;4,7,6;, 3;0,4,5;, 3;0,5,1;,
        3;1,5,6;, 3;1,6,2;, 3;2,6,7;, 3;2,7,3;, 3;3,7,4;, 3;3,4,0;; }
}
Frame fireplace {
  )") + frame + R"(
  Mesh { 8; 0;0;0;, 20;0;0;, 20;20;0;, 0;20;0;, 0;0;20;, 20;0;20;, 20;20;20;, 0;20;20;;
    12; 3;0,1,2;, 3;0,2,3;, 3;4,6,5;, 3;4,7,6;, 3;0,4,5;, 3;0,5,1;,
        3;1,5,6;, 3;1,6,2;, 3;2,6,7;, 3;2,7,3;, 3;3,7,4;, 3;3,4,0;; }
}
)";
}

// The fires of FiresModel with their device objects made through `loader` and two
// seconds of burning behind them (the same particles for the same model).
struct Fires {
  Fires(IDirect3DDevice8* device, TextureLoader loader, float turn = 0.0f) {
    const std::string text = FiresModel(turn);
    EXPECT_EQ(S_OK, model.LoadFromMemory(text.data(), text.size()));
    model.CollectMeshes(meshes, nullptr);
    for (CFrameMesh& mesh : meshes) mesh.Partition(1000.0f);
    torches.SetTextureLoader(loader);
    initResult = torches.InitDeviceObjects(device);
    EXPECT_EQ(1, torches.FindMeshes(meshes));
    crt::srand(3);
    for (int i = 0; i < 60; ++i) torches.FrameMove(1.0f / 30.0f);
  }
  CXFileScene model;
  std::vector<CFrameMesh> meshes;
  CTorches torches;
  HRESULT initResult = E_FAIL;
};

// The fires from the front: the flames (or the halos) drawn over the background.
std::vector<DWORD> DrawFires(IDirect3DDevice8* device, CTorches& torches, bool halos) {
  LookAt(device, D3DXVECTOR3(0, 0, -220));
  device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, kBackground, 1.0f, 0);
  device->BeginScene();
  EXPECT_EQ(0, halos ? torches.RenderHalos() : torches.Render());
  device->EndScene();
  return ReadBack(device);
}

// Changed pixels in the right half, where the fireplace burns.
int RightHalf(const std::vector<DWORD>& pixels) {
  int changed = 0;
  for (int y = 0; y < kSize; ++y)
    for (int x = kSize / 2; x < kSize; ++x) changed += pixels[y * kSize + x] != kBackground;
  return changed;
}

// Flames and halos are camera-facing quads: however the fireplace's frame is turned,
// they face the camera and burn (turned away, they would be culled).
TEST(EffectsRender, EveryFireplaceBurnsHoweverItsFrameIsTurned) {
  velmora::test::TestDevice t(kSize, kSize);
  if (!t.device) GTEST_SKIP() << "no Direct3D device (no GL context here)";
  int unturned = 0;
  for (float turn : {0.0f, 45.0f, 135.0f, 225.0f, 315.0f}) {
    SCOPED_TRACE(testing::Message() << "fireplace turned " << turn << " degrees");
    Fires fires(t.device, WhiteLoader, turn);
    ASSERT_GT(fires.torches.CountParticles(), 0u);
    fires.torches.SetFlameVisible(0, 0);  // the fireplace's flame alone
    const int flame = RightHalf(DrawFires(t.device, fires.torches, false));
    if (turn == 0.0f) unturned = flame;
    EXPECT_GT(flame, 30);
    EXPECT_GT(flame, unturned / 2);
    EXPECT_GT(RightHalf(DrawFires(t.device, fires.torches, true)), 100);  // its halo
    fires.torches.DeleteDeviceObjects();
  }
}

// Without "flame.tga" the halo texture fails and the flames burn untextured.
TEST(EffectsRender, WithoutTheirTextureTheFlamesBurnUntextured) {
  velmora::test::TestDevice t(kSize, kSize);
  if (!t.device) GTEST_SKIP() << "no Direct3D device (no GL context here)";
  Fires fires(t.device, FailingLoader);
  EXPECT_EQ(E_FAIL, fires.initResult);
  EXPECT_EQ(nullptr, fires.torches.GetFlame().Main().GetTexture());
  ASSERT_GT(fires.torches.CountParticles(), 0u);
  const std::vector<DWORD> flames = DrawFires(t.device, fires.torches, false);
  EXPECT_GT(CountChanged(flames) - RightHalf(flames), 30);  // the torch's two flames
  EXPECT_GT(RightHalf(flames), 30);                         // the fireplace's
  EXPECT_GT(RightHalf(DrawFires(t.device, fires.torches, true)), 100);
  fires.torches.DeleteDeviceObjects();
}

// Every texture the fires took goes with them, DeleteDeviceObjects or not.
TEST(EffectsRender, DestroyedFiresHoldNoTexture) {
  velmora::test::TestDevice t(kSize, kSize);
  if (!t.device) GTEST_SKIP() << "no Direct3D device (no GL context here)";
  const auto references = [&] {
    t.device->AddRef();
    return t.device->Release();
  };
  const ULONG before = references();
  {
    CTorches torches;
    torches.SetTextureLoader(WhiteLoader);
    ASSERT_EQ(S_OK, torches.InitDeviceObjects(t.device));
    EXPECT_GT(references(), before);  // the halo's and the particles' textures
  }
  EXPECT_EQ(before, references());
}

TEST(EffectsRender, FlamesOnlyWhereVisibleHalosEverywhere) {
  velmora::test::TestDevice t(kSize, kSize);
  if (!t.device) GTEST_SKIP() << "no Direct3D device (no GL context here)";
  requested.clear();
  Fires fires(t.device, WhiteLoader);
  CTorches& torches = fires.torches;
  EXPECT_EQ(S_OK, fires.initResult);
  EXPECT_EQ((std::vector<std::string>{"flame.tga", "flame.tga", "flame.tga"}), requested);  // halo, main, core
  ASSERT_EQ(2, torches.FlameCount());
  ASSERT_GT(torches.CountParticles(), 0u);

  const auto draw = [&](bool halos) { return DrawFires(t.device, torches, halos); };
  const auto leftHalf = [](const std::vector<DWORD>& pixels) { return CountChanged(pixels) - RightHalf(pixels); };

  torches.SetFlameVisible(0, 0);
  torches.SetFlameVisible(1, 0);
  EXPECT_EQ(0, CountChanged(draw(false)));
  const std::vector<DWORD> halos = draw(true);
  EXPECT_GT(leftHalf(halos), 100);                       // the torch's two halos
  EXPECT_GT(CountChanged(halos) - leftHalf(halos), 100);  // the fireplace's

  torches.SetFlameVisible(0, 1);  // the torch only
  const std::vector<DWORD> flames = draw(false);
  EXPECT_GT(leftHalf(flames), 0);
  EXPECT_EQ(leftHalf(flames), CountChanged(flames));
  D3DXMATRIX world, identity;
  D3DXMatrixIdentity(&identity);
  t.device->GetTransform(D3DTS_WORLD, &world);
  EXPECT_EQ(identity, world);
  torches.DeleteDeviceObjects();
  EXPECT_EQ(1, torches.Render());
}

}  // namespace
