// Texture addressing and coordinate generation: WRAP, MIRROR, CLAMP, BORDER;
// camera-space positions and the texture transform with COUNT2 and COUNT3.
#include "tests/platform/d3d8/d3d8_fixture.h"

namespace d3d8_test {
namespace {



class TexcoordTest : public DeviceTest {
 protected:
  void SetUp() override {
    DeviceTest::SetUp();
    if (!device) return;
    texture = MakeTexture(2, 2, D3DFMT_X8R8G8B8, [](UINT x, UINT, UINT) { return x == 0 ? 0xffff0000u : 0xff00ff00u; });
    device->SetTexture(0, texture);
    device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
    device->SetRenderState(D3DRS_LIGHTING, FALSE);
  }
  void TearDown() override {
    if (device) device->SetTexture(0, nullptr);
    if (texture) texture->Release();
    DeviceTest::TearDown();
  }
  // A full-screen quad whose u runs from u0 (left) to u1 (right).
  void DrawU(float u0, float u1) {
    ScreenVertex quad[4] = {{0, kHeight, 0.5f, 1, 0xffffffff, u0, 0.25f},
                            {0, 0, 0.5f, 1, 0xffffffff, u0, 0.25f},
                            {kWidth, kHeight, 0.5f, 1, 0xffffffff, u1, 0.25f},
                            {kWidth, 0, 0.5f, 1, 0xffffffff, u1, 0.25f}};
    device->SetVertexShader(kScreenFvf);
    device->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, quad, sizeof(ScreenVertex));
  }
  IDirect3DTexture8* texture = nullptr;
};

TEST_F(TexcoordTest, AddressModes) {
  // u runs 0..4 over the screen: four texture widths, 40 pixels each; sample the
  // middle of each quarter of each width.
  struct Case {
    const char* name;
    DWORD mode;
    uint32_t expected[4][2];  // per texture width: left quarter, right quarter
  } cases[] = {
      {"wrap", D3DTADDRESS_WRAP, {{0xffff0000, 0xff00ff00}, {0xffff0000, 0xff00ff00}, {0xffff0000, 0xff00ff00}, {0xffff0000, 0xff00ff00}}},
      {"mirror", D3DTADDRESS_MIRROR, {{0xffff0000, 0xff00ff00}, {0xff00ff00, 0xffff0000}, {0xffff0000, 0xff00ff00}, {0xff00ff00, 0xffff0000}}},
      {"clamp", D3DTADDRESS_CLAMP, {{0xffff0000, 0xff00ff00}, {0xff00ff00, 0xff00ff00}, {0xff00ff00, 0xff00ff00}, {0xff00ff00, 0xff00ff00}}},
      {"border", D3DTADDRESS_BORDER, {{0xffff0000, 0xff00ff00}, {0xff0000ff, 0xff0000ff}, {0xff0000ff, 0xff0000ff}, {0xff0000ff, 0xff0000ff}}},
  };
  device->SetTextureStageState(0, D3DTSS_BORDERCOLOR, 0xff0000ff);
  for (const auto& c : cases) {
    device->SetTextureStageState(0, D3DTSS_ADDRESSU, c.mode);
    ClearAll();
    DrawU(0, 4);
    auto pixels = ReadBackBuffer();
    for (int w = 0; w < 4; ++w)
      for (int q = 0; q < 2; ++q) {
        UINT x = static_cast<UINT>(w * 40 + 10 + q * 20);
        EXPECT_TRUE(ColourNear(pixels[60 * kWidth + x], c.expected[w][q], 0)) << c.name << " at column " << x;
      }
  }
}

TEST_F(TexcoordTest, PretransformedCoordinatesInterpolateWithRhw) {
  device->SetTextureStageState(0, D3DTSS_ADDRESSU, D3DTADDRESS_CLAMP);
  // Right edge four times further away (rhw 0.25): at 60 % across, u = 0.6 * 0.25 / (0.4 + 0.6 * 0.25) = 0.27,
  // still the red column, where screen-linear interpolation would give 0.6 (green).
  ScreenVertex quad[4] = {{0, kHeight, 0.5f, 1, 0xffffffff, 0, 0.25f},
                          {0, 0, 0.5f, 1, 0xffffffff, 0, 0.25f},
                          {kWidth, kHeight, 0.5f, 0.25f, 0xffffffff, 1, 0.25f},
                          {kWidth, 0, 0.5f, 0.25f, 0xffffffff, 1, 0.25f}};
  ClearAll();
  device->SetVertexShader(kScreenFvf);
  device->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, quad, sizeof(ScreenVertex));
  EXPECT_TRUE(ColourNear(Pixel(96, 60), 0xffff0000, 0));
  // u = 0.5 where t * 0.25 / (1 - t + t * 0.25) = 0.5, at t = 0.8: the right fifth is green.
  EXPECT_TRUE(ColourNear(Pixel(150, 60), 0xff00ff00, 0));
}

TEST_F(TexcoordTest, MagnificationFilters) {
  // The two texel columns stretched over the screen: with LINEAR the middle blends them
  // evenly; with POINT it is one or the other; a quarter in, both give red.
  device->SetTextureStageState(0, D3DTSS_ADDRESSU, D3DTADDRESS_CLAMP);
  struct Case {
    DWORD filter;
    UINT column;
    uint32_t expected;
    int tolerance;
  } cases[] = {{D3DTEXF_LINEAR, 80, 0xff808000, 4}, {D3DTEXF_LINEAR, 20, 0xffff0000, 0},
               {D3DTEXF_POINT, 60, 0xffff0000, 0},  {D3DTEXF_POINT, 100, 0xff00ff00, 0}};
  for (const auto& c : cases) {
    device->SetTextureStageState(0, D3DTSS_MAGFILTER, c.filter);
    ClearAll();
    DrawU(0, 1);
    EXPECT_TRUE(ColourNear(Pixel(c.column, 60), c.expected, c.tolerance)) << "filter " << c.filter << " column " << c.column;
  }
}

TEST_F(TexcoordTest, TextureTransformWithCountTwo) {
  // Two-component coordinates enter as (u, v, 1, 0): the third row translates.
  D3DMATRIX shift = Identity();
  shift._31 = 0.5f;
  device->SetTransform(D3DTS_TEXTURE0, &shift);
  device->SetTextureStageState(0, D3DTSS_TEXTURETRANSFORMFLAGS, D3DTTFF_COUNT2);
  device->SetTextureStageState(0, D3DTSS_ADDRESSU, D3DTADDRESS_CLAMP);
  ClearAll();
  DrawU(0, 0.5f);  // becomes 0.5..1.0: the green column everywhere
  EXPECT_TRUE(ColourNear(Pixel(40, 60), 0xff00ff00, 0));
  device->SetTextureStageState(0, D3DTSS_TEXTURETRANSFORMFLAGS, D3DTTFF_DISABLE);
  ClearAll();
  DrawU(0, 0.5f);  // untransformed: red
  EXPECT_TRUE(ColourNear(Pixel(40, 60), 0xffff0000, 0));
}

TEST_F(TexcoordTest, CameraSpacePositionWithCountThree) {
  // u = camera-space x scaled by 0.5 and moved by 0.5: the left half of the
  // screen (x < 0) reads red, the right half green.
  device->SetTextureStageState(0, D3DTSS_TEXCOORDINDEX, D3DTSS_TCI_CAMERASPACEPOSITION);
  device->SetTextureStageState(0, D3DTSS_TEXTURETRANSFORMFLAGS, D3DTTFF_COUNT3);
  device->SetTextureStageState(0, D3DTSS_ADDRESSU, D3DTADDRESS_CLAMP);
  D3DMATRIX m{};
  m._11 = 0.5f;
  m._41 = 0.5f;
  m._42 = 0.25f;
  m._44 = 1;
  device->SetTransform(D3DTS_TEXTURE0, &m);
  ClearAll();
  DrawWorldQuad(-1, -1, 1, 1, 0.5f, 0xffffffff);
  EXPECT_TRUE(ColourNear(Pixel(30, 60), 0xffff0000, 0));
  EXPECT_TRUE(ColourNear(Pixel(130, 60), 0xff00ff00, 0));
  // Projected: the third output, 4 x camera z = 2, divides: u = (0.5 x + 0.5) / 2 stays
  // below 0.5 and the whole quad reads red.
  m._33 = 4;
  device->SetTransform(D3DTS_TEXTURE0, &m);
  device->SetTextureStageState(0, D3DTSS_TEXTURETRANSFORMFLAGS, D3DTTFF_COUNT3 | D3DTTFF_PROJECTED);
  ClearAll();
  DrawWorldQuad(-1, -1, 1, 1, 0.5f, 0xffffffff);
  EXPECT_TRUE(ColourNear(Pixel(30, 60), 0xffff0000, 0));
  EXPECT_TRUE(ColourNear(Pixel(130, 60), 0xffff0000, 0));
}

TEST_F(TexcoordTest, AddressModesAlongV) {
  // Rows instead of columns: red on top, green below; v runs 0..4 down the screen, 30 pixels per texture height.
  IDirect3DTexture8* rows =
      MakeTexture(2, 2, D3DFMT_X8R8G8B8, [](UINT, UINT y, UINT) { return y == 0 ? 0xffff0000u : 0xff00ff00u; });
  device->SetTexture(0, rows);
  device->SetTextureStageState(0, D3DTSS_BORDERCOLOR, 0xffffff00);
  struct Case {
    const char* name;
    DWORD mode;
    uint32_t expected[4][2];  // per texture height: top quarter, bottom quarter
  } cases[] = {
      {"wrap", D3DTADDRESS_WRAP, {{0xffff0000, 0xff00ff00}, {0xffff0000, 0xff00ff00}, {0xffff0000, 0xff00ff00}, {0xffff0000, 0xff00ff00}}},
      {"mirror", D3DTADDRESS_MIRROR, {{0xffff0000, 0xff00ff00}, {0xff00ff00, 0xffff0000}, {0xffff0000, 0xff00ff00}, {0xff00ff00, 0xffff0000}}},
      {"border", D3DTADDRESS_BORDER, {{0xffff0000, 0xff00ff00}, {0xffffff00, 0xffffff00}, {0xffffff00, 0xffffff00}, {0xffffff00, 0xffffff00}}},
  };
  ScreenVertex quad[4] = {{0, kHeight, 0.5f, 1, 0xffffffff, 0.25f, 4},
                          {0, 0, 0.5f, 1, 0xffffffff, 0.25f, 0},
                          {kWidth, kHeight, 0.5f, 1, 0xffffffff, 0.25f, 4},
                          {kWidth, 0, 0.5f, 1, 0xffffffff, 0.25f, 0}};
  device->SetVertexShader(kScreenFvf);
  for (const auto& c : cases) {
    device->SetTextureStageState(0, D3DTSS_ADDRESSV, c.mode);
    ClearAll();
    device->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, quad, sizeof(ScreenVertex));
    auto pixels = ReadBackBuffer();
    for (int h = 0; h < 4; ++h)
      for (int q = 0; q < 2; ++q) {
        UINT y = static_cast<UINT>(h * 30 + 7 + q * 15);
        EXPECT_TRUE(ColourNear(pixels[y * kWidth + 80], c.expected[h][q], 0)) << c.name << " at row " << y;
      }
  }
  device->SetTexture(0, texture);
  rows->Release();
}

TEST_F(TexcoordTest, CameraSpacePositionIsAfterTheViewWithCountTwo) {
  // The view moves the world right by 0.5; the quad drawn from world x -1.5 to 0.5 fills the screen
  // and its camera-space x runs -1..1. COUNT2 keeps the first two outputs of (x, y, z, 1) x M:
  // u = 0.5 x + 0.5 turns green exactly at the middle of the screen.
  D3DMATRIX view = Identity();
  view._41 = 0.5f;
  device->SetTransform(D3DTS_VIEW, &view);
  D3DMATRIX m{};
  m._11 = 0.5f;
  m._41 = 0.5f;
  m._42 = 0.25f;
  device->SetTransform(D3DTS_TEXTURE0, &m);
  device->SetTextureStageState(0, D3DTSS_TEXCOORDINDEX, D3DTSS_TCI_CAMERASPACEPOSITION);
  device->SetTextureStageState(0, D3DTSS_TEXTURETRANSFORMFLAGS, D3DTTFF_COUNT2);
  device->SetTextureStageState(0, D3DTSS_ADDRESSU, D3DTADDRESS_CLAMP);
  ClearAll();
  DrawWorldQuad(-1.5f, -1, 0.5f, 1, 0.5f, 0xffffffff);
  struct Case {
    UINT column;
    uint32_t expected;
  } cases[] = {{30, 0xffff0000}, {70, 0xffff0000}, {90, 0xff00ff00}, {150, 0xff00ff00}};
  auto pixels = ReadBackBuffer();
  for (const auto& c : cases)
    EXPECT_TRUE(ColourNear(pixels[60 * kWidth + c.column], c.expected, 0)) << "column " << c.column;
}

TEST_F(TexcoordTest, SecondStageUsesTheSecondTextureMatrix) {
  // Stage 0 passes the diffuse white on; stage 1 samples the red/green texture through TEXTURE1,
  // which moves u by 0.5 (TEXTURE0 moves it the other way and must not matter).
  D3DMATRIX back = Identity(), forth = Identity();
  back._31 = -0.5f;
  forth._31 = 0.5f;
  device->SetTransform(D3DTS_TEXTURE0, &back);
  device->SetTransform(D3DTS_TEXTURE1, &forth);
  device->SetTexture(0, nullptr);
  device->SetTexture(1, texture);
  device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG2);
  device->SetTextureStageState(0, D3DTSS_TEXTURETRANSFORMFLAGS, D3DTTFF_COUNT2);
  device->SetTextureStageState(1, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
  device->SetTextureStageState(1, D3DTSS_COLORARG1, D3DTA_TEXTURE);
  device->SetTextureStageState(1, D3DTSS_TEXCOORDINDEX, 0);
  device->SetTextureStageState(1, D3DTSS_ADDRESSU, D3DTADDRESS_CLAMP);
  struct Case {
    DWORD flags;
    uint32_t expected;
  } cases[] = {{D3DTTFF_COUNT2, 0xff00ff00}, {D3DTTFF_DISABLE, 0xffff0000}};
  for (const auto& c : cases) {
    device->SetTextureStageState(1, D3DTSS_TEXTURETRANSFORMFLAGS, c.flags);
    ClearAll();
    DrawU(0, 0.5f);
    EXPECT_TRUE(ColourNear(Pixel(40, 60), c.expected, 0)) << "stage 1 flags " << c.flags;
  }
  D3DMATRIX got{};
  device->GetTransform(D3DTS_TEXTURE1, &got);
  EXPECT_EQ(got._31, 0.5f);
  device->SetTexture(1, nullptr);
}

TEST_F(TexcoordTest, MinificationFilters) {
  // 64 alternating red and green columns over 32 pixels, moved a quarter texel. Pixel x has its
  // centre at screen x, so it samples texel coordinate 2x + 0.25: inside red column 2x, a quarter
  // texel short of its centre. POINT takes the red texel; LINEAR weighs it 3/4 and the green before it 1/4.
  IDirect3DTexture8* stripes =
      MakeTexture(64, 1, D3DFMT_X8R8G8B8, [](UINT x, UINT, UINT) { return x % 2 ? 0xff00ff00u : 0xffff0000u; });
  device->SetTexture(0, stripes);
  device->SetTextureStageState(0, D3DTSS_MAGFILTER, D3DTEXF_POINT);
  device->SetTextureStageState(0, D3DTSS_MIPFILTER, D3DTEXF_NONE);
  const float shift = 0.25f / 64;
  ScreenVertex quad[4] = {{0, 32, 0.5f, 1, 0xffffffff, shift, 0.5f},
                          {0, 0, 0.5f, 1, 0xffffffff, shift, 0.5f},
                          {32, 32, 0.5f, 1, 0xffffffff, 1 + shift, 0.5f},
                          {32, 0, 0.5f, 1, 0xffffffff, 1 + shift, 0.5f}};
  struct Case {
    DWORD filter;
    uint32_t expected;
    int tolerance;
  } cases[] = {{D3DTEXF_POINT, 0xffff0000, 0}, {D3DTEXF_LINEAR, 0xffbf4000, 3}};
  device->SetVertexShader(kScreenFvf);
  for (const auto& c : cases) {
    device->SetTextureStageState(0, D3DTSS_MINFILTER, c.filter);
    ClearAll();
    device->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, quad, sizeof(ScreenVertex));
    auto pixels = ReadBackBuffer();
    for (UINT x : {5u, 16u, 27u})
      EXPECT_TRUE(ColourNear(pixels[16 * kWidth + x], c.expected, c.tolerance)) << "filter " << c.filter << " column " << x;
  }
  device->SetTexture(0, texture);
  stripes->Release();
}

}  // namespace
}  // namespace d3d8_test
