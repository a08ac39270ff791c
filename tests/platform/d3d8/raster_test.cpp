// Transforms, depth range and depth test, culling winding, viewport, blending,
// alpha test and colour write masks.
#include "tests/platform/d3d8/d3d8_fixture.h"

namespace d3d8_test {
namespace {

using Raster = DeviceTest;

TEST_F(Raster, WorldViewProjectionUseRowVectorsAndYUp) {
  // Lighting is on by default in Direct3D 8. Switching it off sends the vertex diffuse colour
  // straight to the pixel, which the exact comparisons (tolerance 0) below depend on.
  device->SetRenderState(D3DRS_LIGHTING, FALSE);
  // World moves the square -0.5..0.5 right by 0.5, view halves x, projection moves it up by 0.5:
  // it ends at x 0..0.5, y 0..1 (the top half of the screen, right of the middle).
  D3DMATRIX world = Identity(), view = Identity(), projection = Identity();
  // With row vectors the translation sits in the fourth row, so _41 adds to x and _42 adds to y. A
  // corner at x = 0.5 goes to 1.0 through world and then to 0.5 through view, while x = -0.5 goes
  // to 0 and stays there.
  world._41 = 0.5f;
  view._11 = 0.5f;
  projection._42 = 0.5f;
  device->SetTransform(D3DTS_WORLD, &world);
  device->SetTransform(D3DTS_VIEW, &view);
  device->SetTransform(D3DTS_PROJECTION, &projection);
  ClearAll();
  DrawWorldQuad(-0.5f, -0.5f, 0.5f, 0.5f, 0.5f, 0xffff0000);
  // One readback serves the four probes. Pixels are indexed row * kWidth + column, with row 0 at
  // the top of the screen. The probe at row 90 would turn red if y pointed down, because the
  // square would then fill the lower half.
  auto pixels = ReadBackBuffer();
  // NDC x 0..0.5 covers columns 80..120; y 0..1 covers rows 0..60.
  EXPECT_TRUE(ColourNear(pixels[30 * kWidth + 100], 0xffff0000, 0));
  EXPECT_TRUE(ColourNear(pixels[90 * kWidth + 100], 0xff000000, 0));
  EXPECT_TRUE(ColourNear(pixels[30 * kWidth + 60], 0xff000000, 0));
  EXPECT_TRUE(ColourNear(pixels[30 * kWidth + 140], 0xff000000, 0));
  D3DMATRIX got{};
  device->GetTransform(D3DTS_WORLD, &got);
  EXPECT_EQ(got._41, 0.5f);
  // The argument goes on the left of the product. The fourth row of view is (0, 0, 0, 1), so _41
  // of view x world stays 0.5. In the opposite order the translation would be halved as well and
  // _41 would read 0.25, so the pair of checks on _11 and _41 tells the two orders apart.
  device->MultiplyTransform(D3DTS_WORLD, &view);  // view x world
  device->GetTransform(D3DTS_WORLD, &got);
  EXPECT_EQ(got._11, 0.5f);
  EXPECT_EQ(got._41, 0.5f);
}

// The depth buffer is cleared to a known value, one full-screen quad is drawn at another, and the
// centre pixel shows whether it passed. The comparison reads as quad depth, function, stored
// depth: GREATER with 0.5 against 0.4 passes. The two clipping cases use ALWAYS, so the depth test
// cannot be what hides the quad.
TEST_F(Raster, DepthRangeIsZeroToOne) {
  device->SetRenderState(D3DRS_LIGHTING, FALSE);
  struct Case {
    const char* name;
    float clearZ, quadZ;
    DWORD func;
    bool visible;
  } cases[] = {
      {"0.5 in front of 0.6", 0.6f, 0.5f, D3DCMP_LESS, true},
      {"0.5 behind 0.4", 0.4f, 0.5f, D3DCMP_LESS, false},
      {"equal passes LESSEQUAL", 0.5f, 0.5f, D3DCMP_LESSEQUAL, true},
      {"GREATER", 0.4f, 0.5f, D3DCMP_GREATER, true},
      {"NEVER", 1.0f, 0.5f, D3DCMP_NEVER, false},
      {"z below 0 is clipped", 1.0f, -0.1f, D3DCMP_ALWAYS, false},
      {"z above 1 is clipped", 1.0f, 1.1f, D3DCMP_ALWAYS, false},
  };
  for (const auto& c : cases) {
    device->SetRenderState(D3DRS_ZFUNC, c.func);
    ClearAll(0xff000000, c.clearZ);
    DrawWorldQuad(-1, -1, 1, 1, c.quadZ, 0xff00ff00);
    EXPECT_TRUE(ColourNear(Pixel(kWidth / 2, kHeight / 2), c.visible ? 0xff00ff00 : 0xff000000, 0)) << c.name;
  }
  // ZWRITEENABLE FALSE: the first quad leaves the depth buffer alone.
  device->SetRenderState(D3DRS_ZFUNC, D3DCMP_LESS);
  // With writes off, the green quad at 0.2 still passes the test and is drawn, but its depth is
  // not stored. The red quad at 0.5 is then compared with the cleared value and wins. Had 0.2 been
  // stored, 0.5 < 0.2 would fail and the pixel would stay green.
  device->SetRenderState(D3DRS_ZWRITEENABLE, FALSE);
  ClearAll();
  DrawWorldQuad(-1, -1, 1, 1, 0.2f, 0xff00ff00);
  device->SetRenderState(D3DRS_ZWRITEENABLE, TRUE);
  DrawWorldQuad(-1, -1, 1, 1, 0.5f, 0xffff0000);
  EXPECT_TRUE(ColourNear(Pixel(kWidth / 2, kHeight / 2), 0xffff0000, 0));
}

TEST_F(Raster, CullModesUseDirect3DWinding) {
  device->SetRenderState(D3DRS_LIGHTING, FALSE);
  // On screen (y down) this triangle runs clockwise: top-left, top-right, bottom-left.
  ScreenVertex clockwise[3] = {{0, 0, 0.5f, 1, 0xffffffff, 0, 0},
                               {kWidth, 0, 0.5f, 1, 0xffffffff, 0, 0},
                               {0, kHeight, 0.5f, 1, 0xffffffff, 0, 0}};
  // Swapping the last two vertices reverses the winding and leaves the covered area unchanged, so
  // one probe pixel serves both triangles. Pixel (20, 20) lies well inside, since 20/160 + 20/120
  // is about 0.29 and the slanted edge is where that sum reaches 1.
  ScreenVertex counter[3] = {clockwise[0], clockwise[2], clockwise[1]};
  // The cull mode names the winding that is thrown away, not the one that is kept: D3DCULL_CW
  // hides the clockwise triangle and shows the other.
  struct Case {
    DWORD cull;
    bool clockwiseVisible, counterVisible;
  } cases[] = {{D3DCULL_NONE, true, true}, {D3DCULL_CW, false, true}, {D3DCULL_CCW, true, false}};
  device->SetVertexShader(kScreenFvf);
  for (const auto& c : cases) {
    device->SetRenderState(D3DRS_CULLMODE, c.cull);
    for (int which = 0; which < 2; ++which) {
      ClearAll();
      device->SetVertexShader(kScreenFvf);
      device->DrawPrimitiveUP(D3DPT_TRIANGLELIST, 1, which ? counter : clockwise, sizeof(ScreenVertex));
      bool visible = which ? c.counterVisible : c.clockwiseVisible;
      EXPECT_TRUE(ColourNear(Pixel(20, 20), visible ? 0xffffffff : 0xff000000, 0))
          << "cull " << c.cull << (which ? " counter-clockwise" : " clockwise");
    }
  }
  // Transformed geometry: the world quad of the fixture is clockwise as seen (y up in world space).
  device->SetRenderState(D3DRS_CULLMODE, D3DCULL_CCW);
  ClearAll();
  DrawWorldQuad(-1, -1, 1, 1, 0.5f, 0xffffffff);
  EXPECT_TRUE(ColourNear(Pixel(kWidth / 2, kHeight / 2), 0xffffffff, 0));
  // The same quad is drawn again with the opposite mode and has to vanish. This shows that the
  // previous pass came from its winding and not from culling being ignored for transformed
  // vertices.
  device->SetRenderState(D3DRS_CULLMODE, D3DCULL_CW);
  ClearAll();
  DrawWorldQuad(-1, -1, 1, 1, 0.5f, 0xffffffff);
  EXPECT_TRUE(ColourNear(Pixel(kWidth / 2, kHeight / 2), 0xff000000, 0));
}

TEST_F(Raster, ViewportMapsAndClipsTransformedGeometry) {
  device->SetRenderState(D3DRS_LIGHTING, FALSE);
  // The fields are X, Y, width, height, minimum and maximum depth, so this is the upper right
  // quarter of the 160 x 120 target.
  D3DVIEWPORT8 vp{80, 0, 80, 60, 0, 1};
  ASSERT_EQ(device->SetViewport(&vp), D3D_OK);
  ClearAll();
  // Clear is confined to the current viewport. The full viewport is set for the second clear so
  // that the probes outside the small one have a known black background, and the small one is put
  // back before drawing.
  D3DVIEWPORT8 full{0, 0, kWidth, kHeight, 0, 1};
  device->SetViewport(&full);
  ClearAll();
  device->SetViewport(&vp);
  // Without clipping, NDC -2..2 would map to columns 40..200 and rows -30..90 under this viewport,
  // so the quad would spill to the left of it and below it. Clipping to the view volume holds it
  // to columns 80..160 and rows 0..60.
  DrawWorldQuad(-2, -2, 2, 2, 0.5f, 0xff0000ff);  // larger than the view volume
  auto pixels = ReadBackBuffer();
  EXPECT_TRUE(ColourNear(pixels[30 * kWidth + 120], 0xff0000ff, 0));
  EXPECT_TRUE(ColourNear(pixels[30 * kWidth + 40], 0xff000000, 0));
  EXPECT_TRUE(ColourNear(pixels[90 * kWidth + 120], 0xff000000, 0));
  D3DVIEWPORT8 got{};
  device->GetViewport(&got);
  EXPECT_EQ(got.X, 80u);
  EXPECT_EQ(got.Height, 60u);
  // X + width is 200, past the target width of 160, so the call has to be refused.
  D3DVIEWPORT8 outside{100, 0, 100, 10, 0, 1};
  EXPECT_EQ(device->SetViewport(&outside), D3DERR_INVALIDCALL);
}

TEST_F(Raster, BlendFactors) {
  device->SetRenderState(D3DRS_LIGHTING, FALSE);
  device->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
  // Destination 0x40c08000 (alpha lost in X8R8G8B8: reads as 1), source 0x80ff4020 (alpha 0.502).
  const D3DCOLOR dest = 0xff408020, source = 0x80ff4020;
  // The result is source x src + destination x dst per channel, clamped to 255. For SRCALPHA with
  // INVSRCALPHA, red is 255 x 0.502 + 64 x 0.498 = 160 (0xa0). With ONE and ONE, red overflows and
  // clamps to 0xff while green adds up to 0xc0. BOTHSRCALPHA sets both factors by itself, so the
  // ZERO given for the destination has no effect and the result equals the SRCALPHA, INVSRCALPHA
  // row.
  struct Case {
    const char* name;
    DWORD src, dst;
    uint32_t expected;
  } cases[] = {
      {"one, zero", D3DBLEND_ONE, D3DBLEND_ZERO, 0xffff4020},
      {"one, one (additive)", D3DBLEND_ONE, D3DBLEND_ONE, 0xffffc040},
      {"srcalpha, invsrcalpha", D3DBLEND_SRCALPHA, D3DBLEND_INVSRCALPHA, 0xffa06020},
      {"srcalpha, one", D3DBLEND_SRCALPHA, D3DBLEND_ONE, 0xffc0a030},
      {"zero, srccolor", D3DBLEND_ZERO, D3DBLEND_SRCCOLOR, 0xff402004},
      {"destcolor, zero", D3DBLEND_DESTCOLOR, D3DBLEND_ZERO, 0xff402004},
      {"zero, invsrccolor", D3DBLEND_ZERO, D3DBLEND_INVSRCCOLOR, 0xff00601c},
      {"invdestcolor, zero", D3DBLEND_INVDESTCOLOR, D3DBLEND_ZERO, 0xffbf201c},
      {"destalpha, zero", D3DBLEND_DESTALPHA, D3DBLEND_ZERO, 0xffff4020},
      {"bothsrcalpha", D3DBLEND_BOTHSRCALPHA, D3DBLEND_ZERO, 0xffa06020},
  };
  for (const auto& c : cases) {
    device->SetRenderState(D3DRS_SRCBLEND, c.src);
    device->SetRenderState(D3DRS_DESTBLEND, c.dst);
    // The destination has to be laid down again for each case, because the previous blend has
    // overwritten it.
    ClearAll(dest);
    DrawScreenQuad(0, 0, kWidth, kHeight, source);
    // The tolerance of 2 leaves room for rounding in the 8-bit products.
    EXPECT_TRUE(ColourNear(Pixel(kWidth / 2, kHeight / 2), c.expected, 2)) << c.name;
  }
}

TEST_F(Raster, AlphaTestComparesWithTheReference) {
  device->SetRenderState(D3DRS_LIGHTING, FALSE);
  device->SetRenderState(D3DRS_ALPHATESTENABLE, TRUE);
  // The test reads as pixel alpha, function, reference. The cases sit on the boundary: 0x80 passes
  // GREATEREQUAL but not GREATER, and 0x7f, one step lower, fails GREATEREQUAL but passes LESS.
  device->SetRenderState(D3DRS_ALPHAREF, 0x80);
  struct Case {
    DWORD func;
    D3DCOLOR alpha;
    bool visible;
  } cases[] = {{D3DCMP_GREATEREQUAL, 0x80, true}, {D3DCMP_GREATEREQUAL, 0x7f, false}, {D3DCMP_GREATER, 0x80, false},
               {D3DCMP_LESS, 0x7f, true},          {D3DCMP_EQUAL, 0x80, true},         {D3DCMP_NOTEQUAL, 0x80, false},
               {D3DCMP_NEVER, 0xff, false},        {D3DCMP_ALWAYS, 0x00, true}};
  for (const auto& c : cases) {
    device->SetRenderState(D3DRS_ALPHAFUNC, c.func);
    ClearAll();
    // The shift binds tighter than the OR, so the case's alpha fills the top byte above a white
    // colour. Blending is not enabled here, so even alpha 0 draws solid white when the test lets
    // it through.
    DrawScreenQuad(0, 0, kWidth, kHeight, c.alpha << 24 | 0x00ffffff);
    EXPECT_TRUE(ColourNear(Pixel(kWidth / 2, kHeight / 2), c.visible ? 0xffffffff : 0xff000000, 0))
        << "func " << c.func << " alpha " << Hex(c.alpha);
  }
}

TEST_F(Raster, ColourWriteMaskAndFillMode) {
  device->SetRenderState(D3DRS_LIGHTING, FALSE);
  // Green is masked out, so the white quad replaces red and blue while green keeps the 0x40 from
  // the clear. That gives 0xffff40ff.
  device->SetRenderState(D3DRS_COLORWRITEENABLE, D3DCOLORWRITEENABLE_RED | D3DCOLORWRITEENABLE_BLUE);
  ClearAll(0xff204060);
  DrawScreenQuad(0, 0, kWidth, kHeight, 0xffffffff);
  EXPECT_TRUE(ColourNear(Pixel(kWidth / 2, kHeight / 2), 0xffff40ff, 0));
  // The full mask must come back before the wireframe part, or its lines would be drawn without
  // green.
  device->SetRenderState(D3DRS_COLORWRITEENABLE, 0xf);
  device->SetRenderState(D3DRS_FILLMODE, D3DFILL_WIREFRAME);
  ClearAll();
  DrawScreenQuad(10, 10, kWidth - 10, kHeight - 10, 0xffffffff);
  // Only the outline and the diagonal: the middle of a region away from both stays clear.
  EXPECT_TRUE(ColourNear(Pixel(40, 90), 0xff000000, 0));
}

class RasterWithAlphaTarget : public DeviceTest {
 protected:
  // Only the back buffer format differs from the base fixture. With a stored alpha channel, the
  // destination alpha factors work on the cleared value and the blended alpha can be read back.
  D3DPRESENT_PARAMETERS DefaultParams() override {
    auto p = DeviceTest::DefaultParams();
    p.BackBufferFormat = D3DFMT_A8R8G8B8;
    return p;
  }
};

TEST_F(RasterWithAlphaTarget, BlendFactorsWithDestinationAlpha) {
  device->SetRenderState(D3DRS_LIGHTING, FALSE);
  device->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
  // Destination alpha 0.251, source alpha 0.502; each channel, alpha included, is src x F + dest x G.
  const D3DCOLOR dest = 0x40408020, source = 0x80ff4020;
  // For INVDESTALPHA with DESTALPHA the factors are 0.749 and 0.251: alpha is 128 x 0.749 + 64 x
  // 0.251 = 112 (0x70), and red is 255 x 0.749 + 64 x 0.251 = 207 (0xcf). BOTHINVSRCALPHA weights
  // the source by 0.498 and the destination by 0.502, again whatever destination factor is set.
  struct Case {
    const char* name;
    DWORD src, dst;
    uint32_t expected;
  } cases[] = {
      {"destalpha, zero", D3DBLEND_DESTALPHA, D3DBLEND_ZERO, 0x20401008},
      {"invdestalpha, destalpha", D3DBLEND_INVDESTALPHA, D3DBLEND_DESTALPHA, 0x70cf5020},
      {"srcalpha, invsrcalpha", D3DBLEND_SRCALPHA, D3DBLEND_INVSRCALPHA, 0x60a06020},
      {"bothinvsrcalpha", D3DBLEND_BOTHINVSRCALPHA, D3DBLEND_ZERO, 0x609f6020},
      {"one, one", D3DBLEND_ONE, D3DBLEND_ONE, 0xc0ffc040},
  };
  for (const auto& c : cases) {
    device->SetRenderState(D3DRS_SRCBLEND, c.src);
    device->SetRenderState(D3DRS_DESTBLEND, c.dst);
    ClearAll(dest);
    DrawScreenQuad(0, 0, kWidth, kHeight, source);
    EXPECT_TRUE(ColourNear(Pixel(kWidth / 2, kHeight / 2), c.expected, 2, true)) << c.name;
  }
}

TEST_F(Raster, ViewportDepthRangeAndZEnable) {
  device->SetRenderState(D3DRS_LIGHTING, FALSE);
  // Transformed depth becomes minZ + z x (maxZ - minZ), so 0.5 in the range 0.5..1 is stored as
  // 0.75. The clear value is an absolute depth that the range does not scale, which is why 0.7
  // hides that quad and 0.8 does not. ZFUNC is left at its default, LESSEQUAL.
  struct Case {
    const char* name;
    float minZ, maxZ, clearZ, quadZ;
    DWORD zenable;
    bool pretransformed, visible;
  } cases[] = {
      {"0.5 maps to 0.75 in 0.5..1, behind 0.7", 0.5f, 1, 0.7f, 0.5f, D3DZB_TRUE, false, false},
      {"0.5 maps to 0.75 in 0.5..1, before 0.8", 0.5f, 1, 0.8f, 0.5f, D3DZB_TRUE, false, true},
      {"0.5 maps to 0.25 in 0..0.5, before 0.3", 0, 0.5f, 0.3f, 0.5f, D3DZB_TRUE, false, true},
      {"0.5 maps to 0.25 in 0..0.5, behind 0.2", 0, 0.5f, 0.2f, 0.5f, D3DZB_TRUE, false, false},
      {"depth test off", 0, 1, 0.1f, 0.5f, D3DZB_FALSE, false, true},
      {"screen z is the depth, before 0.4", 0, 1, 0.4f, 0.3f, D3DZB_TRUE, true, true},
      {"screen z is the depth, behind 0.2", 0, 1, 0.2f, 0.3f, D3DZB_TRUE, true, false},
  };
  for (const auto& c : cases) {
    D3DVIEWPORT8 vp{0, 0, kWidth, kHeight, c.minZ, c.maxZ};
    device->SetViewport(&vp);
    device->SetRenderState(D3DRS_ZENABLE, c.zenable);
    ClearAll(0xff000000, c.clearZ);
    if (c.pretransformed)
      DrawScreenQuad(0, 0, kWidth, kHeight, 0xff00ff00, c.quadZ);
    else
      DrawWorldQuad(-1, -1, 1, 1, c.quadZ, 0xff00ff00);
    EXPECT_TRUE(ColourNear(Pixel(kWidth / 2, kHeight / 2), c.visible ? 0xff00ff00 : 0xff000000, 0)) << c.name;
  }
}

TEST_F(Raster, WireframeAndPointFillDrawEdgesAndVertices) {
  device->SetRenderState(D3DRS_LIGHTING, FALSE);
  // A quad from (20, 20) to (140, 100); pixel centres are on integers, so lines and points land on them.
  struct Case {
    const char* name;
    DWORD fill;
    UINT x, y;
    uint32_t expected;
  } cases[] = {
      {"solid: inside", D3DFILL_SOLID, 60, 40, 0xffffffff},
      {"wireframe: top edge", D3DFILL_WIREFRAME, 80, 20, 0xffffffff},
      {"wireframe: left edge", D3DFILL_WIREFRAME, 20, 60, 0xffffffff},
      {"wireframe: inside", D3DFILL_WIREFRAME, 60, 40, 0xff000000},
      {"point: a corner", D3DFILL_POINT, 20, 20, 0xffffffff},
      {"point: an edge", D3DFILL_POINT, 80, 20, 0xff000000},
      {"point: inside", D3DFILL_POINT, 60, 40, 0xff000000},
  };
  for (const auto& c : cases) {
    device->SetRenderState(D3DRS_FILLMODE, c.fill);
    ClearAll();
    DrawScreenQuad(20, 20, 140, 100, 0xffffffff);
    EXPECT_TRUE(ColourNear(Pixel(c.x, c.y), c.expected, 0)) << c.name;
  }
  // The last cases in the table use point fill, so that is the value still set once the loop ends.
  // Reordering the table would change this expectation.
  DWORD value = 0;
  device->GetRenderState(D3DRS_FILLMODE, &value);
  EXPECT_EQ(value, static_cast<DWORD>(D3DFILL_POINT));
}

// The states are first all written and then all read, in two passes, so a state that lands in
// another one's slot shows up. Setting and checking one at a time would miss that.
TEST_F(Raster, RenderStatesReadBackAsSet) {
  struct Setting {
    D3DRENDERSTATETYPE state;
    DWORD value;
  } settings[] = {{D3DRS_SRCBLEND, D3DBLEND_DESTCOLOR},    {D3DRS_DESTBLEND, D3DBLEND_INVSRCCOLOR},
                  {D3DRS_ALPHAREF, 0x42},                   {D3DRS_ALPHAFUNC, D3DCMP_NOTEQUAL},
                  {D3DRS_ZFUNC, D3DCMP_GREATEREQUAL},       {D3DRS_CULLMODE, D3DCULL_CW},
                  {D3DRS_COLORWRITEENABLE, 0x5},            {D3DRS_DITHERENABLE, TRUE},
                  {D3DRS_AMBIENT, 0x00123456},              {D3DRS_TEXTUREFACTOR, 0x89abcdef},
                  {D3DRS_VERTEXBLEND, D3DVBF_2WEIGHTS},     {D3DRS_SOFTWAREVERTEXPROCESSING, TRUE},
                  {D3DRS_EMISSIVEMATERIALSOURCE, D3DMCS_COLOR2}, {D3DRS_FOGCOLOR, 0x00ff0000}};
  for (const auto& s : settings) EXPECT_EQ(device->SetRenderState(s.state, s.value), D3D_OK) << s.state;
  for (const auto& s : settings) {
    // The starting value matches no setting in the table, so a getter that reports success without
    // writing its output is caught.
    DWORD value = 0xdead;
    ASSERT_EQ(device->GetRenderState(s.state, &value), D3D_OK);
    EXPECT_EQ(value, s.value) << "state " << s.state;
  }
}

}  // namespace
}  // namespace d3d8_test
