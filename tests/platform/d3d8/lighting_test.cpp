// Vertex lighting against Direct3D's equations. The lit quad spans -1..1 at
// z = 0.5 under identity transforms; its four corners are symmetric about the
// z axis, so every corner - and every pixel - gets the same colour, computed
// below from the corner (±1, ±1, 0.5) with normal (0, 0, -1).
#include <cmath>

#include "tests/platform/d3d8/d3d8_fixture.h"

namespace d3d8_test {
namespace {

using Lighting = DeviceTest;

// Fills in direction, position and range for all light types, so a case sets just the fields it is
// about. The constant attenuation of 1 is needed: with all three factors at zero, a point or spot
// light would divide by zero.
D3DLIGHT8 Light(D3DLIGHTTYPE type, D3DCOLORVALUE diffuse) {
  D3DLIGHT8 l{};
  l.Type = type;
  l.Diffuse = diffuse;
  l.Direction = {0, 0, 1};
  l.Position = {0, 0, -0.5f};
  l.Range = 100;
  l.Attenuation0 = 1;
  return l;
}

// Ambient, specular and emissive stay zero, so with white vertices the quad shows the light's
// diffuse colour times N.L and nothing else.
D3DMATERIAL8 WhiteMaterial() {
  D3DMATERIAL8 m{};
  m.Diffuse = {1, 1, 1, 1};
  return m;
}

uint32_t Grey(double level) {
  // Clamps to 0..1 before scaling, as the lit colour saturates, and rounds to the nearest byte. A
  // level of 0.5 becomes 127.5, which rounds up to 128 and gives 0xff808080.
  auto c = static_cast<uint32_t>(std::lround(std::clamp(level, 0.0, 1.0) * 255));
  return 0xff000000u | c << 16 | c << 8 | c;
}

// Corner geometry: distance from the point or spot light at (0, 0, -0.5) and the cosine at the normal.
const double kCornerDistance = std::sqrt(3.0);
// The way from the corner (1, 1, 0.5) to the light is (-1, -1, -1), of length sqrt 3. Its
// normalised dot product with the normal (0, 0, -1) is 1 / sqrt 3, about 0.577 or 54.7 degrees;
// the cone angles below are chosen around that angle.
const double kCornerCos = 1.0 / std::sqrt(3.0);

struct LightCase {
  const char* name;
  D3DLIGHT8 light;
  double expected;  // grey level
};

// The expected levels come from the lighting equations at a corner. Several lights are copies of
// earlier ones with a few fields changed, so changing wideSpot or penumbra also changes the cases
// built from them.
std::vector<LightCase> Cases() {
  const D3DCOLORVALUE white{1, 1, 1, 1};
  std::vector<LightCase> cases;
  cases.push_back({"directional along the view", Light(D3DLIGHT_DIRECTIONAL, {0.5f, 0.5f, 0.5f, 1}), 0.5});
  auto slanted = Light(D3DLIGHT_DIRECTIONAL, white);
  // The direction has length sqrt 2 and has to be normalised by the lighting. Without that, N.L
  // would come out as 1 instead of 0.707.
  slanted.Direction = {0, -1, 1};  // N.L = cos 45 degrees
  cases.push_back({"directional at 45 degrees", slanted, std::sqrt(0.5)});
  auto behind = Light(D3DLIGHT_DIRECTIONAL, white);
  // The light travels towards -z and meets the back of the surface. N.L is -1 and must be clamped
  // to 0, not subtracted.
  behind.Direction = {0, 0, -1};
  cases.push_back({"directional from behind", behind, 0.0});
  auto point = Light(D3DLIGHT_POINT, white);
  point.Attenuation1 = 1;  // 1 / (1 + d)
  cases.push_back({"point with linear attenuation", point, kCornerCos / (1 + kCornerDistance)});
  auto quadratic = Light(D3DLIGHT_POINT, white);
  // The constant term must go, or it would add to the quadratic one. At distance sqrt 3 the
  // divisor is 0.5 * 3 = 1.5, so the level is 0.577 / 1.5, about 0.385.
  quadratic.Attenuation0 = 0;
  quadratic.Attenuation2 = 0.5f;  // 1 / (d² / 2)
  cases.push_back({"point with quadratic attenuation", quadratic, kCornerCos / (0.5 * 3)});
  auto shortRange = Light(D3DLIGHT_POINT, white);
  // The corners are 1.732 away and get no light. The middle of the quad is just 1 away, but
  // lighting is computed at the vertices, so it stays black too.
  shortRange.Range = 1.5f;
  cases.push_back({"point out of range", shortRange, 0.0});
  auto wideSpot = Light(D3DLIGHT_SPOT, white);
  // Theta and Phi are full cone angles, hence the factor 2 on the half angles. The corner is 54.7
  // degrees off the axis, inside this inner half angle of 60.
  wideSpot.Theta = 2 * 60 * 3.14159265f / 180;
  wideSpot.Phi = 2 * 80 * 3.14159265f / 180;
  wideSpot.Falloff = 1;
  cases.push_back({"spot inside the inner cone", wideSpot, kCornerCos});
  auto narrowSpot = wideSpot;
  narrowSpot.Theta = 2 * 30 * 3.14159265f / 180;
  // An outer half angle of 50 degrees leaves the corners, at 54.7, outside the cone.
  narrowSpot.Phi = 2 * 50 * 3.14159265f / 180;
  cases.push_back({"spot outside the outer cone", narrowSpot, 0.0});
  auto penumbra = wideSpot;
  penumbra.Theta = 2 * 40 * 3.14159265f / 180;
  penumbra.Phi = 2 * 70 * 3.14159265f / 180;
  // The spot points along +z, straight against the normal, so the cosine to its axis equals the
  // cosine at the normal. Between the cones the factor is (0.577 - 0.342) / (0.766 - 0.342), about
  // 0.555, which gives a level of 0.320. With falloff 2 the factor is squared and the level falls
  // to about 0.178.
  const double rho = kCornerCos, cosTheta = std::cos(40 * M_PI / 180), cosPhi = std::cos(70 * M_PI / 180);
  cases.push_back({"spot in the penumbra, falloff 1", penumbra, kCornerCos * (rho - cosPhi) / (cosTheta - cosPhi)});
  auto steep = penumbra;
  steep.Falloff = 2;
  cases.push_back({"spot in the penumbra, falloff 2", steep,
                   kCornerCos * std::pow((rho - cosPhi) / (cosTheta - cosPhi), 2.0)});
  return cases;
}

TEST_F(Lighting, LightTypesAttenuationRangeAndCones) {
  auto material = WhiteMaterial();
  device->SetMaterial(&material);
  for (const auto& c : Cases()) {
    device->SetLight(0, &c.light);
    device->LightEnable(0, TRUE);
    ClearAll();
    DrawWorldQuad(-1, -1, 1, 1, 0.5f, 0xffffffff);
    EXPECT_TRUE(ColourNear(Pixel(kWidth / 2, kHeight / 2), Grey(c.expected), 2)) << c.name;
    // A second pixel away from the middle shows that the corners were lit alike, and did not
    // merely average out to the right value in the centre.
    EXPECT_TRUE(ColourNear(Pixel(kWidth / 5, kHeight / 5), Grey(c.expected), 2)) << c.name << " (off centre)";
  }
}

TEST_F(Lighting, AmbientEmissiveAndMaterialSources) {
  struct Case {
    const char* name;
    DWORD ambient;           // D3DRS_AMBIENT
    D3DCOLORVALUE lightAmbient;
    D3DCOLORVALUE emissive;
    DWORD colorVertex;
    DWORD diffuseSource;
    uint32_t expected;
  } cases[] = {
      // No light: only global ambient x material ambient (1, 1, 1) plus emissive.
      {"global ambient", 0x00404040, {0, 0, 0, 0}, {0, 0, 0, 0}, TRUE, D3DMCS_COLOR1, 0xff404040},
      {"light ambient adds to it", 0x00202020, {0.25f, 0.25f, 0.25f, 0}, {0, 0, 0, 0}, TRUE, D3DMCS_COLOR1, 0xff606060},
      {"emissive", 0, {0, 0, 0, 0}, {0, 0.5f, 0, 0}, TRUE, D3DMCS_COLOR1, 0xff008000},
  };
  D3DMATERIAL8 material{};
  // Ambient is the material colour used by the first two cases; diffuse stays zero, and the
  // emissive colour is replaced for each case.
  material.Ambient = {1, 1, 1, 1};
  for (const auto& c : cases) {
    material.Emissive = c.emissive;
    device->SetMaterial(&material);
    device->SetRenderState(D3DRS_AMBIENT, c.ambient);
    // The light's diffuse colour is black, so the red vertices do not show even though they are
    // the diffuse source. Its ambient part still counts: 0x20 from the global ambient plus 0.25,
    // which is 0x40, makes 0x60.
    D3DLIGHT8 light = Light(D3DLIGHT_DIRECTIONAL, {0, 0, 0, 0});
    light.Ambient = c.lightAmbient;
    device->SetLight(0, &light);
    device->LightEnable(0, TRUE);
    device->SetRenderState(D3DRS_COLORVERTEX, c.colorVertex);
    device->SetRenderState(D3DRS_DIFFUSEMATERIALSOURCE, c.diffuseSource);
    ClearAll();
    DrawWorldQuad(-1, -1, 1, 1, 0.5f, 0xffff0000);
    EXPECT_TRUE(ColourNear(Pixel(kWidth / 2, kHeight / 2), c.expected, 2)) << c.name;
  }
}

TEST_F(Lighting, VertexColourFeedsDiffuseOnlyWithColorVertex) {
  auto material = WhiteMaterial();
  device->SetMaterial(&material);
  auto light = Light(D3DLIGHT_DIRECTIONAL, {1, 1, 1, 1});
  device->SetLight(0, &light);
  device->LightEnable(0, TRUE);
  // The red vertex colour replaces the white material when COLORVERTEX is on and the source is
  // COLOR1. If either condition fails, the material is used and the quad is white.
  struct Case {
    DWORD colorVertex, source;
    uint32_t expected;
  } cases[] = {{TRUE, D3DMCS_COLOR1, 0xffff0000}, {FALSE, D3DMCS_COLOR1, 0xffffffff},
               {TRUE, D3DMCS_MATERIAL, 0xffffffff}};
  for (const auto& c : cases) {
    device->SetRenderState(D3DRS_COLORVERTEX, c.colorVertex);
    device->SetRenderState(D3DRS_DIFFUSEMATERIALSOURCE, c.source);
    ClearAll();
    DrawWorldQuad(-1, -1, 1, 1, 0.5f, 0xffff0000);
    EXPECT_TRUE(ColourNear(Pixel(kWidth / 2, kHeight / 2), c.expected, 2))
        << "COLORVERTEX " << c.colorVertex << " source " << c.source;
  }
}

TEST_F(Lighting, SpecularIsAddedAfterTexturingAndOnlyWhenEnabled) {
  // Diffuse, ambient and emissive are zero, so the highlight is the sole source of light in this
  // test.
  D3DMATERIAL8 material{};
  material.Specular = {1, 1, 1, 1};
  material.Power = 10;
  device->SetMaterial(&material);
  D3DLIGHT8 light = Light(D3DLIGHT_DIRECTIONAL, {0, 0, 0, 0});
  light.Specular = {1, 1, 1, 1};
  device->SetLight(0, &light);
  device->LightEnable(0, TRUE);
  // A black texture: whatever shows comes from the specular sum added after the stages.
  IDirect3DTexture8* black = MakeTexture(4, 4, D3DFMT_X8R8G8B8, [](UINT, UINT, UINT) { return 0xff000000u; });
  device->SetTexture(0, black);
  // Half vector at a corner: infinite viewer (0, 0, -1) gives N.H = 1; a local viewer at the
  // origin sees the corner (1, 1, 0.5) along V = -P / 1.5, H = norm(V + L), N.H = 0.8165.
  const double local = std::pow(2.0 / std::sqrt(6.0), 10.0);
  struct Case {
    const char* name;
    DWORD specular, localViewer;
    double expected;
  } cases[] = {{"specular off", FALSE, TRUE, 0.0}, {"infinite viewer", TRUE, FALSE, 1.0},
               {"local viewer", TRUE, TRUE, local}};
  for (const auto& c : cases) {
    device->SetRenderState(D3DRS_SPECULARENABLE, c.specular);
    device->SetRenderState(D3DRS_LOCALVIEWER, c.localViewer);
    ClearAll();
    DrawWorldQuad(-1, -1, 1, 1, 0.5f, 0xffffffff);
    EXPECT_TRUE(ColourNear(Pixel(kWidth / 2, kHeight / 2), Grey(c.expected), 2)) << c.name;
  }
  device->SetTexture(0, nullptr);
  black->Release();
}

TEST_F(Lighting, LightingOffUsesTheVertexColourAndDefaultsAreDirect3Ds) {
  DWORD value = 0;
  struct Default {
    D3DRENDERSTATETYPE state;
    DWORD value;
  } defaults[] = {{D3DRS_LIGHTING, TRUE},           {D3DRS_AMBIENT, 0},
                  {D3DRS_SPECULARENABLE, FALSE},    {D3DRS_LOCALVIEWER, TRUE},
                  {D3DRS_COLORVERTEX, TRUE},        {D3DRS_DIFFUSEMATERIALSOURCE, D3DMCS_COLOR1},
                  {D3DRS_SPECULARMATERIALSOURCE, D3DMCS_COLOR2}, {D3DRS_AMBIENTMATERIALSOURCE, D3DMCS_MATERIAL},
                  {D3DRS_CULLMODE, D3DCULL_CCW},    {D3DRS_ZENABLE, D3DZB_TRUE}};
  // The defaults are read before this test sets any state, and they must stay ahead of the
  // SetRenderState call below.
  for (const auto& d : defaults) {
    device->GetRenderState(d.state, &value);
    EXPECT_EQ(value, d.value) << "state " << d.state;
  }
  // Lighting on without any light: black.
  ClearAll(0xff0000ff);
  // The global ambient is 0 and no light is enabled, so the green vertices come out black. The
  // blue background proves that the quad was drawn.
  DrawWorldQuad(-1, -1, 1, 1, 0.5f, 0xff00ff00);
  EXPECT_TRUE(ColourNear(Pixel(kWidth / 2, kHeight / 2), 0xff000000, 1));
  device->SetRenderState(D3DRS_LIGHTING, FALSE);
  // This quad has the same depth as the black one and there is no clear between them. It replaces
  // that quad because the default depth test accepts equal depth.
  DrawWorldQuad(-1, -1, 1, 1, 0.5f, 0xff00ff00);
  EXPECT_TRUE(ColourNear(Pixel(kWidth / 2, kHeight / 2), 0xff00ff00, 1));
}

TEST_F(Lighting, MaterialSourcesAndSummedLights) {
  // Directional lights along the view (N.L = 1); vertices red, without a second colour.
  struct Case {
    const char* name;
    DWORD globalAmbient;
    D3DCOLORVALUE diffuse, ambient, emissive;  // the material
    DWORD diffuseSource, ambientSource, emissiveSource;
    float light0, light1;  // grey diffuse of lights 0 and 1 (1 disabled when 0)
    // Products are summed before clamping. In the saturating case red is 0.75 + 0.75, cut to 1,
    // while green is 0.5 * 1.5 = 0.75, or 0xbf; clamping the sum of the lights first would give
    // 0.5 there.
    uint32_t expected;
  } cases[] = {
      {"ambient from the vertex colour", 0x00808080, {0, 0, 0, 1}, {0, 0, 1, 1}, {0, 0, 0, 0}, D3DMCS_MATERIAL,
       D3DMCS_COLOR1, D3DMCS_MATERIAL, 0, 0, 0xff800000},
      {"emissive from the vertex colour", 0, {0, 0, 0, 1}, {0, 0, 0, 0}, {0, 0, 1, 0}, D3DMCS_MATERIAL,
       D3DMCS_MATERIAL, D3DMCS_COLOR1, 0, 0, 0xffff0000},
      {"a missing second colour falls back to the material", 0, {0, 0, 1, 1}, {0, 0, 0, 0}, {0, 0, 0, 0},
       D3DMCS_COLOR2, D3DMCS_MATERIAL, D3DMCS_MATERIAL, 1, 0, 0xff0000ff},
      {"two lights add", 0, {1, 1, 1, 1}, {0, 0, 0, 0}, {0, 0, 0, 0}, D3DMCS_MATERIAL, D3DMCS_MATERIAL,
       D3DMCS_MATERIAL, 0.25f, 0.5f, Grey(0.75)},
      {"the sum saturates", 0, {1, 0.5f, 1, 1}, {0, 0, 0, 0}, {0, 0, 0, 0}, D3DMCS_MATERIAL, D3DMCS_MATERIAL,
       D3DMCS_MATERIAL, 0.75f, 0.75f, 0xffffbfff},
      {"diffuse, ambient and emissive add", 0x00404040, {0.5f, 0, 0, 1}, {0, 1, 0, 1}, {0, 0, 0.25f, 0},
       D3DMCS_MATERIAL, D3DMCS_MATERIAL, D3DMCS_MATERIAL, 1, 0, 0xff804040},
  };
  // With this state off, the three source settings below would be ignored and the material used
  // throughout.
  device->SetRenderState(D3DRS_COLORVERTEX, TRUE);
  for (const auto& c : cases) {
    D3DMATERIAL8 material{};
    material.Diffuse = c.diffuse;
    material.Ambient = c.ambient;
    material.Emissive = c.emissive;
    device->SetMaterial(&material);
    device->SetRenderState(D3DRS_AMBIENT, c.globalAmbient);
    device->SetRenderState(D3DRS_DIFFUSEMATERIALSOURCE, c.diffuseSource);
    device->SetRenderState(D3DRS_AMBIENTMATERIALSOURCE, c.ambientSource);
    device->SetRenderState(D3DRS_EMISSIVEMATERIALSOURCE, c.emissiveSource);
    const float levels[2] = {c.light0, c.light1};
    for (DWORD i = 0; i < 2; ++i) {
      D3DLIGHT8 light = Light(D3DLIGHT_DIRECTIONAL, {levels[i], levels[i], levels[i], 1});
      device->SetLight(i, &light);
      // Light states carry over from one case to the next, so light 1 has to be switched off
      // explicitly when its level is 0. Otherwise the last case would still be lit by the second
      // light of the one before it.
      device->LightEnable(i, levels[i] > 0 || i == 0);
    }
    ClearAll();
    DrawWorldQuad(-1, -1, 1, 1, 0.5f, 0xffff0000);
    EXPECT_TRUE(ColourNear(Pixel(kWidth / 2, kHeight / 2), c.expected, 2)) << c.name;
  }
}

TEST_F(Lighting, SpecularOfPointLightsAndFromTheVertex) {
  // A point light at (0, 0, -0.5), infinite viewer: at the corner (1, 1, 0.5), L = -(1, 1, 1) / sqrt 3 and
  // H = norm(L + (0, 0, -1)), so N.H = (1 + 1 / sqrt 3) / sqrt(2 + 2 / sqrt 3).
  const double nh = (1 + 1 / std::sqrt(3.0)) / std::sqrt(2 + 2 / std::sqrt(3.0));
  // N.H is about 0.888, and its tenth power about 0.305. Linear attenuation divides that by 1 +
  // sqrt 3, which leaves about 0.112.
  D3DMATERIAL8 material{};
  material.Specular = {1, 1, 1, 1};
  material.Power = 10;
  device->SetMaterial(&material);
  device->SetRenderState(D3DRS_SPECULARENABLE, TRUE);
  device->SetRenderState(D3DRS_LOCALVIEWER, FALSE);
  struct Case {
    const char* name;
    float attenuation1;
    DWORD specularSource;
    double expected;
  } cases[] = {
      {"unattenuated", 0, D3DMCS_MATERIAL, std::pow(nh, 10.0)},
      {"attenuated like diffuse", 1, D3DMCS_MATERIAL, std::pow(nh, 10.0) / (1 + kCornerDistance)},
      // The vertex's diffuse colour (0.5 grey) as the specular material colour.
      {"specular colour from the vertex", 0, D3DMCS_COLOR1, 0.502 * std::pow(nh, 10.0)},
  };
  for (const auto& c : cases) {
    // Black diffuse light keeps the grey vertex colour out of the result, except where it serves
    // as the specular material colour.
    D3DLIGHT8 light = Light(D3DLIGHT_POINT, {0, 0, 0, 0});
    light.Specular = {1, 1, 1, 1};
    light.Attenuation1 = c.attenuation1;
    device->SetLight(0, &light);
    device->LightEnable(0, TRUE);
    device->SetRenderState(D3DRS_SPECULARMATERIALSOURCE, c.specularSource);
    ClearAll();
    DrawWorldQuad(-1, -1, 1, 1, 0.5f, 0xff808080);
    EXPECT_TRUE(ColourNear(Pixel(kWidth / 2, kHeight / 2), Grey(c.expected), 2)) << c.name;
  }
  // Lighting off: a vertex's own specular colour is added only while SPECULARENABLE is on.
  struct SpecularVertex {
    // The layout matches the XYZRHW, DIFFUSE and SPECULAR flags set below. Positions with rhw are
    // already in screen space, so neither transforms nor lights apply to them.
    float x, y, z, rhw;
    D3DCOLOR diffuse, specular;
  };
  const SpecularVertex quad[4] = {{0, 120, 0.5f, 1, 0xff400000, 0xff004020}, {0, 0, 0.5f, 1, 0xff400000, 0xff004020},
                                  {160, 120, 0.5f, 1, 0xff400000, 0xff004020},
                                  {160, 0, 0.5f, 1, 0xff400000, 0xff004020}};
  device->SetRenderState(D3DRS_LIGHTING, FALSE);
  device->SetVertexShader(D3DFVF_XYZRHW | D3DFVF_DIFFUSE | D3DFVF_SPECULAR);
  for (DWORD enable : {TRUE, FALSE}) {
    device->SetRenderState(D3DRS_SPECULARENABLE, enable);
    ClearAll();
    device->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, quad, sizeof(SpecularVertex));
    // The two colours use different channels, so the sum 0x400000 + 0x004020 = 0x404020 shows both
    // parts intact; with the state off, the diffuse red alone remains.
    EXPECT_TRUE(ColourNear(Pixel(kWidth / 2, kHeight / 2), enable ? 0xff404020 : 0xff400000, 1))
        << "vertex specular, SPECULARENABLE " << enable;
  }
}

TEST_F(Lighting, LightsLiveInWorldSpace) {
  // The view turns the world half a turn about y and moves it 2 further away. A directional light
  // along world +z then shines away from the viewer; the quad, placed at world z = -2.5 facing
  // world +z (its normal, as seen, points back at the viewer), is lit only by a light along world -z.
  D3DMATRIX view = Identity();
  view._11 = -1;
  view._33 = -1;
  view._43 = -2;  // world z -2.5 ends at camera z 0.5
  device->SetTransform(D3DTS_VIEW, &view);
  // The half turn negates x, so the corners run counter-clockwise as seen by the viewer and the
  // default culling would drop the quad.
  device->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
  auto material = WhiteMaterial();
  device->SetMaterial(&material);
  LitVertex quad[4] = {{-1, -1, -2.5f, 0, 0, 1, 0xffffffff, 0, 0},
                       {-1, 1, -2.5f, 0, 0, 1, 0xffffffff, 0, 0},
                       {1, -1, -2.5f, 0, 0, 1, 0xffffffff, 0, 0},
                       {1, 1, -2.5f, 0, 0, 1, 0xffffffff, 0, 0}};
  struct Case {
    // Directions are in world space, where the normal is +z. If they were taken as camera-space
    // directions the two results would swap, because the view turns the normal to -z.
    D3DVECTOR direction;
    double expected;
  } cases[] = {{{0, 0, 1}, 0.0}, {{0, 0, -1}, 1.0}};
  device->SetVertexShader(kLitFvf);
  for (const auto& c : cases) {
    D3DLIGHT8 light = Light(D3DLIGHT_DIRECTIONAL, {1, 1, 1, 1});
    light.Direction = c.direction;
    device->SetLight(0, &light);
    device->LightEnable(0, TRUE);
    ClearAll();
    device->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, quad, sizeof(LitVertex));
    EXPECT_TRUE(ColourNear(Pixel(kWidth / 2, kHeight / 2), Grey(c.expected), 2))
        << "light direction z " << c.direction.z;
  }
}

TEST_F(Lighting, LitAlphaComesFromTheDiffuseSource) {
  // Alpha test at 0x80 shows whether the lit alpha is the material's or the vertex's.
  auto light = Light(D3DLIGHT_DIRECTIONAL, {1, 1, 1, 1});
  device->SetLight(0, &light);
  device->LightEnable(0, TRUE);
  // Blending is not enabled, so alpha would not show in the colour. The test discards pixels below
  // 0x80 and leaves the black background, which makes the alpha visible.
  device->SetRenderState(D3DRS_ALPHATESTENABLE, TRUE);
  device->SetRenderState(D3DRS_ALPHAREF, 0x80);
  device->SetRenderState(D3DRS_ALPHAFUNC, D3DCMP_GREATEREQUAL);
  struct Case {
    DWORD source;
    // Material and vertex carry opposite alphas in each case, one full and the other about 0x40,
    // so reading the wrong source always flips the result.
    float materialAlpha;
    D3DCOLOR vertex;
    bool visible;
  } cases[] = {{D3DMCS_MATERIAL, 0.25f, 0xffffffff, false},
               {D3DMCS_MATERIAL, 1, 0x40ffffff, true},
               {D3DMCS_COLOR1, 1, 0x40ffffff, false},
               {D3DMCS_COLOR1, 0.25f, 0xffffffff, true}};
  for (const auto& c : cases) {
    D3DMATERIAL8 material{};
    material.Diffuse = {1, 1, 1, c.materialAlpha};
    device->SetMaterial(&material);
    device->SetRenderState(D3DRS_DIFFUSEMATERIALSOURCE, c.source);
    ClearAll();
    DrawWorldQuad(-1, -1, 1, 1, 0.5f, c.vertex);
    EXPECT_TRUE(ColourNear(Pixel(kWidth / 2, kHeight / 2), c.visible ? 0xffffffff : 0xff000000, 1))
        << "source " << c.source << ", material alpha " << c.materialAlpha << ", vertex " << Hex(c.vertex);
  }
}

TEST_F(Lighting, LightsReadBackAsSet) {
  D3DLIGHT8 light = Light(D3DLIGHT_SPOT, {0.1f, 0.2f, 0.3f, 0.4f});
  ASSERT_EQ(device->SetLight(5, &light), D3D_OK);
  D3DLIGHT8 got{};
  ASSERT_EQ(device->GetLight(5, &got), D3D_OK);
  // Comparing bytes covers all fields at once. It works because the structure consists of
  // four-byte members and has no padding that could differ.
  EXPECT_EQ(std::memcmp(&got, &light, sizeof light), 0);
  // Light 5 exists but 4 was never set. Setting a higher index must not bring the lower ones into
  // being.
  EXPECT_EQ(device->GetLight(4, &got), D3DERR_INVALIDCALL);
  // Starts as TRUE so that the call has to write the answer. Setting a light does not enable it.
  BOOL enabled = TRUE;
  device->GetLightEnable(5, &enabled);
  EXPECT_FALSE(enabled);
  // Enabling a light never set makes Direct3D's default white directional light.
  ASSERT_EQ(device->LightEnable(9, TRUE), D3D_OK);
  ASSERT_EQ(device->GetLight(9, &got), D3D_OK);
  EXPECT_EQ(got.Type, D3DLIGHT_DIRECTIONAL);
  EXPECT_EQ(got.Diffuse.r, 1.0f);
  EXPECT_EQ(got.Direction.z, 1.0f);
  // A copy of a light that was accepted above, with nothing but the type changed, so the type is
  // the reason for the refusal. The defined types are 1 to 3.
  D3DLIGHT8 bad = light;
  bad.Type = static_cast<D3DLIGHTTYPE>(9);
  EXPECT_EQ(device->SetLight(0, &bad), D3DERR_INVALIDCALL);
}

}  // namespace
}  // namespace d3d8_test
