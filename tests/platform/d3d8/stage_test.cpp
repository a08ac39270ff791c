// Texture-stage arithmetic: each operation and argument modifier against its
// documented formula, on a pre-transformed quad over a one-colour texture.
#include "tests/platform/d3d8/d3d8_fixture.h"

namespace d3d8_test {
namespace {

// Pre-transformed quads take the vertex colour as diffuse without lighting, so the stage inputs
// are exactly the constants below.
class TextureStages : public DeviceTest {
 protected:
  D3DPRESENT_PARAMETERS DefaultParams() override {
    auto p = DeviceTest::DefaultParams();
    p.BackBufferFormat = D3DFMT_A8R8G8B8;  // keeps the alpha results readable
    return p;
  }
};

// The full alpha makes a blend by diffuse alpha return its first argument unchanged, while the
// texel's 0.502 gives a real mix.
constexpr D3DCOLOR kDiffuse = 0xff804020;   // a 1.0, r 0.502, g 0.251, b 0.125
constexpr D3DCOLOR kTexel = 0x80ff8040;     // a 0.502, r 1.0, g 0.502, b 0.251
// Its channels differ from those of the diffuse colour and the texel, so a case that reads the
// wrong source cannot match by chance.
constexpr D3DCOLOR kFactor = 0x4000ff00;

// Colour and alpha run through separate operations, so a row can test one and merely select an
// argument for the other. MODULATE gives green 128 x 64 / 255 = 32 (0x20). ADDSIGNED adds and then
// takes off 0.5: green is 0.502 + 0.251 - 0.5, about 0x40, and blue falls below zero and clamps to
// 0. The subtract row swaps its alpha arguments, because texture minus diffuse would be negative
// and clamp to 0, whereas 0xff - 0x80 leaves 0x7f.
struct StageCase {
  const char* name;
  DWORD colorOp, colorArg1, colorArg2, alphaOp, alphaArg1, alphaArg2;
  uint32_t expected;  // ARGB
};

// Expected values from the operations' formulas on the three colours above.
const StageCase kCases[] = {
    {"select texture", D3DTOP_SELECTARG1, D3DTA_TEXTURE, D3DTA_DIFFUSE, D3DTOP_SELECTARG1, D3DTA_TEXTURE, D3DTA_DIFFUSE, 0x80ff8040},
    {"select diffuse", D3DTOP_SELECTARG2, D3DTA_TEXTURE, D3DTA_DIFFUSE, D3DTOP_SELECTARG2, D3DTA_TEXTURE, D3DTA_DIFFUSE, 0xff804020},
    {"modulate", D3DTOP_MODULATE, D3DTA_TEXTURE, D3DTA_DIFFUSE, D3DTOP_MODULATE, D3DTA_TEXTURE, D3DTA_DIFFUSE, 0x80802008},
    {"modulate 2x", D3DTOP_MODULATE2X, D3DTA_TEXTURE, D3DTA_DIFFUSE, D3DTOP_SELECTARG1, D3DTA_TEXTURE, D3DTA_DIFFUSE, 0x80ff4010},
    {"modulate 4x", D3DTOP_MODULATE4X, D3DTA_TEXTURE, D3DTA_DIFFUSE, D3DTOP_SELECTARG1, D3DTA_TEXTURE, D3DTA_DIFFUSE, 0x80ff8020},
    {"add", D3DTOP_ADD, D3DTA_TEXTURE, D3DTA_DIFFUSE, D3DTOP_ADD, D3DTA_TEXTURE, D3DTA_DIFFUSE, 0xffffc060},
    {"add signed", D3DTOP_ADDSIGNED, D3DTA_TEXTURE, D3DTA_DIFFUSE, D3DTOP_SELECTARG1, D3DTA_TEXTURE, D3DTA_DIFFUSE, 0x80ff4000},
    {"subtract", D3DTOP_SUBTRACT, D3DTA_TEXTURE, D3DTA_DIFFUSE, D3DTOP_SUBTRACT, D3DTA_DIFFUSE, D3DTA_TEXTURE, 0x7f7f4020},
    {"blend texture alpha", D3DTOP_BLENDTEXTUREALPHA, D3DTA_TEXTURE, D3DTA_DIFFUSE, D3DTOP_SELECTARG1, D3DTA_TEXTURE, D3DTA_DIFFUSE, 0x80c06030},
    {"blend diffuse alpha", D3DTOP_BLENDDIFFUSEALPHA, D3DTA_TEXTURE, D3DTA_DIFFUSE, D3DTOP_SELECTARG1, D3DTA_TEXTURE, D3DTA_DIFFUSE, 0x80ff8040},
    {"texture factor", D3DTOP_SELECTARG1, D3DTA_TFACTOR, D3DTA_DIFFUSE, D3DTOP_SELECTARG1, D3DTA_TFACTOR, D3DTA_DIFFUSE, 0x4000ff00},
    {"complement", D3DTOP_SELECTARG1, D3DTA_TEXTURE | D3DTA_COMPLEMENT, D3DTA_DIFFUSE, D3DTOP_SELECTARG1, D3DTA_TEXTURE | D3DTA_COMPLEMENT, D3DTA_DIFFUSE, 0x7f007fbf},
    {"alpha replicate", D3DTOP_SELECTARG1, D3DTA_TEXTURE | D3DTA_ALPHAREPLICATE, D3DTA_DIFFUSE, D3DTOP_SELECTARG1, D3DTA_TEXTURE, D3DTA_DIFFUSE, 0x80808080},
    {"current is diffuse on stage 0", D3DTOP_MODULATE, D3DTA_TEXTURE, D3DTA_CURRENT, D3DTOP_SELECTARG2, D3DTA_TEXTURE, D3DTA_CURRENT, 0xff802008},
    {"modulate 2x on alpha", D3DTOP_SELECTARG1, D3DTA_TEXTURE, D3DTA_DIFFUSE, D3DTOP_MODULATE2X, D3DTA_TEXTURE, D3DTA_DIFFUSE, 0xffff8040},
    {"diffuse alpha replicated", D3DTOP_SELECTARG2, D3DTA_TEXTURE, D3DTA_DIFFUSE | D3DTA_ALPHAREPLICATE, D3DTOP_SELECTARG1, D3DTA_TEXTURE, D3DTA_DIFFUSE, 0x80ffffff},
    {"modulate with the complement of diffuse", D3DTOP_MODULATE, D3DTA_TEXTURE, D3DTA_DIFFUSE | D3DTA_COMPLEMENT, D3DTOP_MODULATE, D3DTA_TEXTURE, D3DTA_DIFFUSE | D3DTA_COMPLEMENT, 0x007f6038},
    {"add saturates", D3DTOP_ADD, D3DTA_TEXTURE, D3DTA_TEXTURE, D3DTOP_SELECTARG2, D3DTA_TEXTURE, D3DTA_DIFFUSE, 0xffffff80},
    {"stage disabled passes diffuse", D3DTOP_DISABLE, D3DTA_TEXTURE, D3DTA_DIFFUSE, D3DTOP_DISABLE, D3DTA_TEXTURE, D3DTA_DIFFUSE, 0xff804020},
};

TEST_F(TextureStages, OperationsFollowTheirFormulas) {
  // With the same colour in all the texels, neither the coordinates nor the filter can affect the
  // sampled value.
  IDirect3DTexture8* texture = MakeTexture(4, 4, D3DFMT_A8R8G8B8, [](UINT, UINT, UINT) { return kTexel; });
  ASSERT_NE(texture, nullptr);
  device->SetTexture(0, texture);
  device->SetRenderState(D3DRS_TEXTUREFACTOR, kFactor);
  // All six states are written for each row, so nothing carries over from the row before and the
  // table can be reordered freely.
  for (const auto& c : kCases) {
    device->SetTextureStageState(0, D3DTSS_COLOROP, c.colorOp);
    device->SetTextureStageState(0, D3DTSS_COLORARG1, c.colorArg1);
    device->SetTextureStageState(0, D3DTSS_COLORARG2, c.colorArg2);
    device->SetTextureStageState(0, D3DTSS_ALPHAOP, c.alphaOp);
    device->SetTextureStageState(0, D3DTSS_ALPHAARG1, c.alphaArg1);
    device->SetTextureStageState(0, D3DTSS_ALPHAARG2, c.alphaArg2);
    // Clearing to zero, alpha included, gives a background that no expected value in the table
    // comes near, so a quad that fails to draw cannot pass.
    device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0, 1.0f, 0);
    DrawScreenQuad(0, 0, kWidth, kHeight, kDiffuse);
    EXPECT_TRUE(ColourNear(Pixel(kWidth / 2, kHeight / 2), c.expected, 2, true)) << c.name;
  }
  // The device holds its own reference to a bound texture. Unbinding gives that up first, and
  // Release then drops the one the test owns.
  device->SetTexture(0, nullptr);
  texture->Release();
}

TEST_F(TextureStages, SecondStageWorksOnTheFirstStagesResult) {
  IDirect3DTexture8* first = MakeTexture(4, 4, D3DFMT_A8R8G8B8, [](UINT, UINT, UINT) { return kTexel; });
  IDirect3DTexture8* second = MakeTexture(4, 4, D3DFMT_A8R8G8B8, [](UINT, UINT, UINT) { return 0xff808080u; });
  device->SetTexture(0, first);
  device->SetTexture(1, second);
  // The other states of stage 0 stay at their defaults, where colour argument 1 and the alpha
  // operation both select the texture. The first stage therefore hands on the texel unchanged,
  // with alpha 0x80.
  device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
  device->SetTextureStageState(1, D3DTSS_COLOROP, D3DTOP_MODULATE2X);
  device->SetTextureStageState(1, D3DTSS_COLORARG1, D3DTA_TEXTURE);
  // CURRENT is the result of stage 0. If stage 1 took the diffuse colour here instead, the pixel
  // would come out near 0x804020 and not 0xff8040.
  device->SetTextureStageState(1, D3DTSS_COLORARG2, D3DTA_CURRENT);
  // Disabling the alpha operation of this stage passes the alpha of stage 0 through untouched.
  device->SetTextureStageState(1, D3DTSS_ALPHAOP, D3DTOP_DISABLE);
  device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0, 1.0f, 0);
  // Stage 1 reads texture coordinate set 1, which the vertex lacks: (0, 0) still lands on the one-colour texture.
  DrawScreenQuad(0, 0, kWidth, kHeight, kDiffuse);
  // 2 x texel x 0.502: (255, 128, 64); alpha comes from stage 0 (texture alpha).
  EXPECT_TRUE(ColourNear(Pixel(kWidth / 2, kHeight / 2), 0x80ff8040, 2, true));
  device->SetTexture(0, nullptr);
  device->SetTexture(1, nullptr);
  first->Release();
  second->Release();
}

// Modulating by white returns the diffuse colour unchanged. If an empty stage sampled black, the
// pixel would be black.
TEST_F(TextureStages, StageWithoutTextureSamplesWhite) {
  device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_MODULATE);
  device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0, 1.0f, 0);
  DrawScreenQuad(0, 0, kWidth, kHeight, kDiffuse);
  EXPECT_TRUE(ColourNear(Pixel(kWidth / 2, kHeight / 2), kDiffuse, 1));
}

TEST_F(TextureStages, StatesReadBackAsSetAndDefaultsAreDirect3Ds) {
  // These values are read before the test sets any stage state. The default coordinate set of a
  // stage is its own number, hence 1 for stage 1.
  struct Default {
    DWORD stage;
    D3DTEXTURESTAGESTATETYPE type;
    DWORD value;
  } defaults[] = {{0, D3DTSS_COLOROP, D3DTOP_MODULATE},  {1, D3DTSS_COLOROP, D3DTOP_DISABLE},
                  {0, D3DTSS_ALPHAOP, D3DTOP_SELECTARG1}, {0, D3DTSS_COLORARG1, D3DTA_TEXTURE},
                  {0, D3DTSS_COLORARG2, D3DTA_CURRENT},  {1, D3DTSS_TEXCOORDINDEX, 1},
                  {0, D3DTSS_ADDRESSU, D3DTADDRESS_WRAP}, {0, D3DTSS_MAGFILTER, D3DTEXF_POINT},
                  {0, D3DTSS_MIPFILTER, D3DTEXF_NONE},   {0, D3DTSS_TEXTURETRANSFORMFLAGS, D3DTTFF_DISABLE}};
  for (const auto& d : defaults) {
    DWORD value = 0xdead;
    ASSERT_EQ(device->GetTextureStageState(d.stage, d.type, &value), D3D_OK);
    EXPECT_EQ(value, d.value) << "stage " << d.stage << " state " << d.type;
  }
  // Bump matrix entries are floats passed as raw DWORD bits, so the value must come back bit for
  // bit, with no numeric conversion. Stage 3 also shows that the later stages have storage of
  // their own.
  device->SetTextureStageState(3, D3DTSS_BUMPENVMAT00, 0x3f800000);
  DWORD value = 0;
  device->GetTextureStageState(3, D3DTSS_BUMPENVMAT00, &value);
  EXPECT_EQ(value, 0x3f800000u);
  // Stages run from 0 to 7, so 8 is the first one out of range.
  EXPECT_EQ(device->SetTextureStageState(8, D3DTSS_COLOROP, D3DTOP_DISABLE), D3DERR_INVALIDCALL);
}

TEST_F(TextureStages, EachStageReadsTheCoordinateSetItNames) {
  // Two coordinate sets: set 0 points at the red left texel, set 1 at the green right one.
  struct TwoSetVertex {
    float x, y, z, rhw;
    D3DCOLOR colour;
    float u0, v0, u1, v1;
  };
  TwoSetVertex quad[4];
  // The strip order is bottom left, top left, bottom right, top right. Its first triangle is
  // clockwise on screen, which default culling keeps.
  const float corners[4][2] = {{0, kHeight}, {0, 0}, {kWidth, kHeight}, {kWidth, 0}};
  // The coordinates are the same at all four corners, so the whole quad samples one spot. With a
  // width of two texels, u = 0.25 and 0.75 are the exact texel centres, which allows a tolerance
  // of 0.
  for (int i = 0; i < 4; ++i) quad[i] = {corners[i][0], corners[i][1], 0.5f, 1, 0xffffffff, 0.25f, 0.5f, 0.75f, 0.5f};
  IDirect3DTexture8* texture =
      MakeTexture(2, 1, D3DFMT_X8R8G8B8, [](UINT x, UINT, UINT) { return x == 0 ? 0xffff0000u : 0xff00ff00u; });
  struct Case {
    const char* name;
    DWORD stage, index;
    uint32_t expected;
  } cases[] = {{"stage 0, set 0", 0, 0, 0xffff0000},
               {"stage 0, set 1", 0, 1, 0xff00ff00},
               {"stage 1, its default set 1", 1, 1, 0xff00ff00},
               {"stage 1, set 0", 1, 0, 0xffff0000}};
  device->SetVertexShader(D3DFVF_XYZRHW | D3DFVF_DIFFUSE | D3DFVF_TEX2);
  for (const auto& c : cases) {
    // The other stage passes the diffuse white through.
    device->SetTextureStageState(0, D3DTSS_COLOROP, c.stage == 0 ? D3DTOP_SELECTARG1 : D3DTOP_SELECTARG2);
    device->SetTextureStageState(1, D3DTSS_COLOROP, c.stage == 1 ? D3DTOP_SELECTARG1 : D3DTOP_DISABLE);
    device->SetTextureStageState(1, D3DTSS_COLORARG1, D3DTA_TEXTURE);
    // The texture is bound only to the stage under test, so red or green in the result can come
    // from no other stage.
    device->SetTexture(0, c.stage == 0 ? texture : nullptr);
    device->SetTexture(1, c.stage == 1 ? texture : nullptr);
    device->SetTextureStageState(c.stage, D3DTSS_TEXCOORDINDEX, c.index);
    device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0, 1.0f, 0);
    device->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, quad, sizeof(TwoSetVertex));
    EXPECT_TRUE(ColourNear(Pixel(kWidth / 2, kHeight / 2), c.expected, 0)) << c.name;
    // This puts back the default, a stage reading the set of its own number, so the override does
    // not reach later cases.
    device->SetTextureStageState(c.stage, D3DTSS_TEXCOORDINDEX, c.stage);
  }
  device->SetTexture(0, nullptr);
  device->SetTexture(1, nullptr);
  texture->Release();
}

TEST_F(TextureStages, StatesReadBackAsSetAndUnknownOnesAreKept) {
  // The rows are written in one pass and read in a second, so a value that overwrites the state of
  // another stage or type is caught. Type 29 has no meaning to the device but must still be stored
  // and returned.
  struct Setting {
    DWORD stage;
    D3DTEXTURESTAGESTATETYPE type;
    DWORD value;
  } settings[] = {{0, D3DTSS_COLOROP, D3DTOP_ADD},
                  {1, D3DTSS_ALPHAARG2, D3DTA_TFACTOR | D3DTA_COMPLEMENT},
                  {0, D3DTSS_ADDRESSV, D3DTADDRESS_MIRROR},
                  {1, D3DTSS_BORDERCOLOR, 0x12345678},
                  {0, D3DTSS_MIPFILTER, D3DTEXF_LINEAR},
                  {1, D3DTSS_TEXCOORDINDEX, D3DTSS_TCI_CAMERASPACEPOSITION | 1},
                  {0, D3DTSS_TEXTURETRANSFORMFLAGS, D3DTTFF_COUNT3 | D3DTTFF_PROJECTED},
                  {7, D3DTSS_MAXANISOTROPY, 4},
                  {2, static_cast<D3DTEXTURESTAGESTATETYPE>(29), 77}};  // past the last known state
  for (const auto& s : settings) EXPECT_EQ(device->SetTextureStageState(s.stage, s.type, s.value), D3D_OK) << s.type;
  for (const auto& s : settings) {
    DWORD value = 0xdead;
    device->GetTextureStageState(s.stage, s.type, &value);
    EXPECT_EQ(value, s.value) << "stage " << s.stage << " state " << s.type;
  }
  // A type far outside the table is refused, not stored out of bounds.
  const auto far = static_cast<D3DTEXTURESTAGESTATETYPE>(5000);
  EXPECT_EQ(device->SetTextureStageState(0, far, 9), D3DERR_INVALIDCALL);
  // A refused read still writes its output: the marker has to be replaced by 0, so a caller that
  // ignores the error code does not see a stale value.
  DWORD value = 0xdead;
  EXPECT_EQ(device->GetTextureStageState(0, far, &value), D3DERR_INVALIDCALL);
  EXPECT_EQ(value, 0u);
  // A draw with all of that still works.
  device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG2);
  device->SetTextureStageState(0, D3DTSS_TEXTURETRANSFORMFLAGS, D3DTTFF_DISABLE);
  device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0, 1.0f, 0);
  DrawScreenQuad(0, 0, kWidth, kHeight, kDiffuse);
  EXPECT_TRUE(ColourNear(Pixel(kWidth / 2, kHeight / 2), kDiffuse, 1));
}

}  // namespace
}  // namespace d3d8_test
