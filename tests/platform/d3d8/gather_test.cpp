// Small unlit draws from memory that differ only in their world matrix are gathered into
// one GL draw: the picture must be that of separate draws, every state change must reach
// exactly the draws after it, and whatever reads or draws next must see them.
#include <cmath>

#include "tests/platform/d3d8/d3d8_fixture.h"

namespace d3d8_test {
namespace {

class GatherTest : public DeviceTest {
 protected:
  void LookFromFront() {
    D3DMATRIX view = Identity();
    view._43 = 10;  // the camera 10 units in front of the origin, looking along +z
    D3DMATRIX projection{};
    const float f = 1.0f / std::tan(0.4f);  // 0.8 radians vertical field of view
    projection._11 = f * kHeight / kWidth;
    projection._22 = f;
    projection._33 = 100.0f / 99.0f;
    projection._34 = 1;
    projection._43 = -100.0f / 99.0f;
    ASSERT_EQ(device->SetTransform(D3DTS_VIEW, &view), D3D_OK);
    ASSERT_EQ(device->SetTransform(D3DTS_PROJECTION, &projection), D3D_OK);
  }

  // The world matrix of quad i: turned, scaled (some mirrored, so culled) and spread out.
  static D3DMATRIX QuadWorld(int i) {
    const float a = 0.37f * static_cast<float>(i), s = 0.3f + 0.05f * static_cast<float>(i % 7);
    const float mirror = i % 5 == 0 ? -1.0f : 1.0f;
    D3DMATRIX m = Identity();
    m._11 = s * std::cos(a) * mirror;
    m._12 = s * std::sin(a) * mirror;
    m._21 = -s * std::sin(a);
    m._22 = s * std::cos(a);
    m._33 = s;
    m._41 = -3.0f + 0.29f * static_cast<float>(i % 21);
    m._42 = -2.2f + 0.37f * static_cast<float>(i / 21);
    m._43 = 0.5f * static_cast<float>(i % 3);
    return m;
  }

  static LitVertex Corner(int corner, D3DCOLOR colour) {
    const float x = corner < 2 ? -1.0f : 1.0f, y = corner % 2 == 0 ? -1.0f : 1.0f;
    return {x, y, 0, 0, 0, -1, colour, corner < 2 ? 0.0f : 1.0f, corner % 2 == 0 ? 1.0f : 0.0f};
  }

  static D3DCOLOR QuadColour(int i) { return 0x80000000u | (0x30u * (i % 5) << 16) | (0x20u * (i % 8) << 8) | 0x40u; }

  // Additive, textured and culled, as the effects draw.
  void EffectStates(IDirect3DTexture8* texture) {
    device->SetRenderState(D3DRS_LIGHTING, FALSE);
    device->SetRenderState(D3DRS_ZWRITEENABLE, FALSE);
    device->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
    device->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
    device->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_ONE);
    device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_MODULATE);
    device->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_MODULATE);
    device->SetTextureStageState(0, D3DTSS_MINFILTER, D3DTEXF_LINEAR);
    device->SetTextureStageState(0, D3DTSS_MAGFILTER, D3DTEXF_LINEAR);
    device->SetTexture(0, texture);
    device->SetVertexShader(kLitFvf);
  }
};

TEST_F(GatherTest, GatheredQuadsLookLikeSeparateDraws) {
  constexpr int kQuads = 126;
  IDirect3DTexture8* texture = MakeTexture(8, 8, D3DFMT_A8R8G8B8, [](UINT x, UINT y, UINT) {
    return (x + y) % 2 ? 0xFFFFFFFFu : 0x80A0C0E0u;
  });
  LookFromFront();
  EffectStates(texture);

  // Strips from memory, one world matrix each: gathered.
  ClearAll(0xff102030);
  device->BeginScene();
  for (int i = 0; i < kQuads; ++i) {
    LitVertex quad[4];
    for (int c = 0; c < 4; ++c) quad[c] = Corner(c, QuadColour(i));
    const D3DMATRIX world = QuadWorld(i);
    device->SetTransform(D3DTS_WORLD, &world);
    ASSERT_EQ(device->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, quad, sizeof(LitVertex)), D3D_OK);
  }
  device->EndScene();
  const std::vector<uint32_t> gathered = ReadBackBuffer();

  // The same strips from a vertex buffer: each its own GL draw.
  IDirect3DVertexBuffer8* buffer = nullptr;
  ASSERT_EQ(device->CreateVertexBuffer(kQuads * 4 * sizeof(LitVertex), 0, kLitFvf, D3DPOOL_MANAGED, &buffer), D3D_OK);
  BYTE* data = nullptr;
  buffer->Lock(0, 0, &data, 0);
  for (int i = 0; i < kQuads; ++i)
    for (int c = 0; c < 4; ++c) reinterpret_cast<LitVertex*>(data)[i * 4 + c] = Corner(c, QuadColour(i));
  buffer->Unlock();
  ClearAll(0xff102030);
  device->BeginScene();
  device->SetStreamSource(0, buffer, sizeof(LitVertex));
  for (int i = 0; i < kQuads; ++i) {
    const D3DMATRIX world = QuadWorld(i);
    device->SetTransform(D3DTS_WORLD, &world);
    ASSERT_EQ(device->DrawPrimitive(D3DPT_TRIANGLESTRIP, static_cast<UINT>(i * 4), 2), D3D_OK);
  }
  device->EndScene();
  const std::vector<uint32_t> separate = ReadBackBuffer();
  device->SetStreamSource(0, nullptr, 0);

  // Positions may differ in their last bits, which can move a pixel on an edge; nothing more.
  int differing = 0, covered = 0;
  for (size_t p = 0; p < separate.size(); ++p) {
    differing += !ColourNear(gathered[p], separate[p], 1);
    covered += separate[p] != 0xff102030u;
  }
  EXPECT_GT(covered, static_cast<int>(separate.size() / 8));
  EXPECT_LE(differing, 4) << "of " << covered << " covered pixels";
  buffer->Release();
  device->SetTexture(0, nullptr);
  texture->Release();
}

TEST_F(GatherTest, EachDrawKeepsTheStatesSetBeforeIt) {
  LookFromFront();
  EffectStates(nullptr);
  device->SetRenderState(D3DRS_ALPHABLENDENABLE, FALSE);
  device->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
  ClearAll();
  device->BeginScene();
  // Left: red. Middle: drawn with blending that adds nothing. Right: green, after a new view.
  const auto draw = [&](float x, D3DCOLOR colour) {
    LitVertex quad[4];
    for (int c = 0; c < 4; ++c) quad[c] = Corner(c, colour);
    D3DMATRIX world = Identity();
    world._41 = x;
    device->SetTransform(D3DTS_WORLD, &world);
    device->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, quad, sizeof(LitVertex));
  };
  draw(-2.5f, 0xffff0000u);
  device->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
  device->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_ZERO);
  device->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_ONE);
  draw(0.0f, 0xffffffffu);
  device->SetRenderState(D3DRS_ALPHABLENDENABLE, FALSE);
  D3DMATRIX view = Identity();
  view._41 = -2.5f;  // everything after this moves left by 2.5
  view._43 = 10;
  device->SetTransform(D3DTS_VIEW, &view);
  draw(5.0f, 0xff00ff00u);
  device->EndScene();

  // Read back with no state change after the last draw: the read sees it.
  const std::vector<uint32_t> pixels = ReadBackBuffer();
  const auto at = [&](float worldX) {
    // x of the world point on screen: the quads' centres are at depth 10.
    const float f = 1.0f / std::tan(0.4f) * kHeight / kWidth;
    const int px = static_cast<int>((worldX * f / 10.0f + 1.0f) * 0.5f * kWidth);
    return pixels[(kHeight / 2) * kWidth + static_cast<UINT>(px)];
  };
  EXPECT_TRUE(ColourNear(at(-2.5f), 0xffff0000u, 2));
  EXPECT_TRUE(ColourNear(at(0.0f), 0xff000000u, 2));
  EXPECT_TRUE(ColourNear(at(2.5f), 0xff00ff00u, 2));
}

TEST_F(GatherTest, LitDrawsAndOtherDrawsStillComeOutInOrder) {
  // A gathered quad, then a pre-transformed quad over its left half, then a lit one over the
  // right half: each later draw covers the earlier one where they overlap.
  LookFromFront();
  EffectStates(nullptr);
  device->SetRenderState(D3DRS_ALPHABLENDENABLE, FALSE);
  device->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
  device->SetRenderState(D3DRS_ZENABLE, D3DZB_FALSE);
  ClearAll();
  device->BeginScene();
  D3DMATRIX world = Identity();
  world._11 = world._22 = 6.0f;  // covers the whole view
  device->SetTransform(D3DTS_WORLD, &world);
  LitVertex quad[4];
  for (int c = 0; c < 4; ++c) quad[c] = Corner(c, 0xff0000ffu);
  device->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, quad, sizeof(LitVertex));
  DrawScreenQuad(0, 0, kWidth / 4.0f, static_cast<float>(kHeight), 0xffff0000u);
  D3DMATERIAL8 material{};
  material.Emissive = {0, 1, 0, 1};
  device->SetMaterial(&material);
  device->SetRenderState(D3DRS_LIGHTING, TRUE);
  device->SetRenderState(D3DRS_COLORVERTEX, FALSE);
  world._11 = world._22 = 1.0f;
  world._41 = 3.0f;
  device->SetTransform(D3DTS_WORLD, &world);
  device->SetVertexShader(kLitFvf);
  device->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, quad, sizeof(LitVertex));
  device->EndScene();
  EXPECT_TRUE(ColourNear(Pixel(10, kHeight / 2), 0xffff0000u, 2));
  EXPECT_TRUE(ColourNear(Pixel(kWidth / 2, kHeight / 2), 0xff0000ffu, 2));
  const float f = 1.0f / std::tan(0.4f) * kHeight / kWidth;
  const UINT right = static_cast<UINT>((3.0f * f / 10.0f + 1.0f) * 0.5f * kWidth);
  EXPECT_TRUE(ColourNear(Pixel(right, kHeight / 2), 0xff00ff00u, 2));
}

}  // namespace
}  // namespace d3d8_test
