// Vertex and index buffers, the indexed and memory draw calls, and vertex
// blending with 1 to 4 matrices.
#include "tests/platform/d3d8/d3d8_fixture.h"

namespace d3d8_test {
namespace {

using Geometry = DeviceTest;

// Draws one eight-vertex buffer twice, first through indices with a base vertex of 4 and then
// directly from vertex 0. The two halves differ in place and colour, so the pixels tell which
// vertices each draw fetched.
TEST_F(Geometry, IndexedDrawFromBuffersUsesTheBaseVertex) {
  device->SetRenderState(D3DRS_LIGHTING, FALSE);
  // Two quads in one buffer; the indices name the second through the base vertex.
  IDirect3DVertexBuffer8* vb = nullptr;
  ASSERT_EQ(device->CreateVertexBuffer(8 * sizeof(ScreenVertex), D3DUSAGE_WRITEONLY, kScreenFvf, D3DPOOL_MANAGED, &vb),
            D3D_OK);
  ScreenVertex* v = nullptr;
  ASSERT_EQ(vb->Lock(0, 0, reinterpret_cast<BYTE**>(&v), 0), D3D_OK);
  const ScreenVertex left[4] = {{0, 0, 0.5f, 1, 0xffff0000, 0, 0}, {80, 0, 0.5f, 1, 0xffff0000, 0, 0},
                                {0, 120, 0.5f, 1, 0xffff0000, 0, 0}, {80, 120, 0.5f, 1, 0xffff0000, 0, 0}};
  // The second quad is the first moved right by 80 pixels and turned green, so vertices 0 to 3
  // span x 0 to 80 and vertices 4 to 7 span x 80 to 160.
  for (int i = 0; i < 4; ++i) {
    v[i] = left[i];
    v[4 + i] = left[i];
    v[4 + i].x += 80;
    v[4 + i].colour = 0xff00ff00;
  }
  vb->Unlock();
  IDirect3DIndexBuffer8* ib = nullptr;
  ASSERT_EQ(device->CreateIndexBuffer(6 * sizeof(WORD), 0, D3DFMT_INDEX16, D3DPOOL_DEFAULT, &ib), D3D_OK);
  WORD* indices = nullptr;
  ASSERT_EQ(ib->Lock(0, 0, reinterpret_cast<BYTE**>(&indices), 0), D3D_OK);
  // The triangles share the edge between vertices 1 and 2. The second starts 2, 1 so that both run
  // clockwise on screen; the default cull mode drops counter-clockwise ones.
  const WORD list[6] = {0, 1, 2, 2, 1, 3};
  std::memcpy(indices, list, sizeof list);
  ib->Unlock();
  device->SetVertexShader(kScreenFvf);
  device->SetStreamSource(0, vb, sizeof(ScreenVertex));
  // Direct3D 8 takes the base vertex here, together with the index buffer, and not in the draw
  // call. With 4, index 0 fetches vertex 4 and index 3 fetches vertex 7.
  device->SetIndices(ib, 4);
  ClearAll();
  // The arguments after the type are the minimum index, the number of vertices, the start index
  // and the triangle count. The first two describe the indices as stored, before the base vertex
  // is added.
  ASSERT_EQ(device->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 0, 4, 0, 2), D3D_OK);
  EXPECT_TRUE(ColourNear(Pixel(120, 60), 0xff00ff00, 0));
  // The left half must still show the clear colour. A draw that ignored the base vertex would have
  // put the red quad here.
  EXPECT_TRUE(ColourNear(Pixel(40, 60), 0xff000000, 0));
  device->SetIndices(ib, 0);
  // An unindexed draw counts from its own start vertex, so this strip is vertices 0 to 3, the red
  // quad on the left.
  ASSERT_EQ(device->DrawPrimitive(D3DPT_TRIANGLESTRIP, 0, 2), D3D_OK);
  EXPECT_TRUE(ColourNear(Pixel(40, 60), 0xffff0000, 0));
  // Two strip triangles need four vertices. Starting at 6 they would be 6 to 9, but the buffer
  // ends at 7, so the call has to be refused and not cut short.
  EXPECT_EQ(device->DrawPrimitive(D3DPT_TRIANGLESTRIP, 6, 2), D3DERR_INVALIDCALL) << "past the buffer's end";
  // The buffer reads back what was written; its description is as created.
  ASSERT_EQ(vb->Lock(4 * sizeof(ScreenVertex), sizeof(ScreenVertex), reinterpret_cast<BYTE**>(&v), D3DLOCK_READONLY),
            D3D_OK);
  // The lock began at the offset of vertex 4, so v points at that vertex and its x is 0 + 80. The
  // buffer was created write-only, yet a read-only lock still has to return its contents.
  EXPECT_EQ(v->x, 80.0f);
  vb->Unlock();
  D3DVERTEXBUFFER_DESC desc{};
  vb->GetDesc(&desc);
  EXPECT_EQ(desc.FVF, kScreenFvf);
  EXPECT_EQ(desc.Pool, D3DPOOL_MANAGED);
  device->SetStreamSource(0, nullptr, 0);
  device->SetIndices(nullptr, 0);
  ib->Release();
  vb->Release();
}

// A draw from memory takes over stream 0 and leaves it empty, so whoever draws from a buffer
// afterwards must call SetStreamSource again, even for the buffer that was bound before.
TEST_F(Geometry, MemoryDrawsLeaveStreamZeroUnset) {
  device->SetRenderState(D3DRS_LIGHTING, FALSE);
  IDirect3DVertexBuffer8* vb = nullptr;
  ASSERT_EQ(device->CreateVertexBuffer(4 * sizeof(ScreenVertex), 0, kScreenFvf, D3DPOOL_MANAGED, &vb), D3D_OK);
  device->SetStreamSource(0, vb, sizeof(ScreenVertex));
  ClearAll();
  const ScreenVertex quad[4] = {{0, 0, 0.5f, 1, 0xff0000ff, 0, 0}, {160, 0, 0.5f, 1, 0xff0000ff, 0, 0},
                                {0, 120, 0.5f, 1, 0xff0000ff, 0, 0}, {160, 120, 0.5f, 1, 0xff0000ff, 0, 0}};
  const WORD indices[6] = {0, 1, 2, 2, 1, 3};
  device->SetVertexShader(kScreenFvf);
  ASSERT_EQ(device->DrawIndexedPrimitiveUP(D3DPT_TRIANGLELIST, 0, 4, 2, indices, D3DFMT_INDEX16, quad,
                                           sizeof(ScreenVertex)),
            D3D_OK);
  EXPECT_TRUE(ColourNear(Pixel(80, 60), 0xff0000ff, 0));
  // Both outputs start with values that differ from the expected ones, so the checks pass only if
  // the call really writes null and 0.
  IDirect3DVertexBuffer8* bound = vb;
  UINT stride = 1;
  device->GetStreamSource(0, &bound, &stride);
  EXPECT_EQ(bound, nullptr);
  EXPECT_EQ(stride, 0u);
  vb->Release();
}

// A blend of n weights uses n + 1 matrices, and the last matrix gets 1 minus the sum of the stored
// weights. With one weight of 0.25, world 0 counts 0.25 and world 1 counts 0.75, which gives a
// shift of -0.2 - 0.15 = -0.35.
TEST_F(Geometry, VertexBlendingWeighsTheWorldMatrices) {
  device->SetRenderState(D3DRS_LIGHTING, FALSE);
  // Each world matrix moves the square 0.1-wide at the centre to a different x; the
  // blended position is the weighted sum of those positions.
  struct BlendVertex {
    // The members must follow the order of D3DFVF_XYZB3 | D3DFVF_DIFFUSE without gaps: three
    // position floats, three weights and the colour, 28 bytes, which is also the stride passed to
    // the draw.
    float x, y, z;
    float beta[3];
    D3DCOLOR colour;
  };
  const float shifts[4] = {-0.8f, -0.2f, 0.4f, 0.8f};
  // All four matrices are set once and stay in place for all cases; the blend state alone decides
  // how many of them take part.
  for (int m = 0; m < 4; ++m) {
    D3DMATRIX world = Identity();
    world._41 = shifts[m];
    device->SetTransform(D3DTS_WORLDMATRIX(m), &world);
  }
  struct Case {
    const char* name;
    DWORD blend;
    float beta[3];
    float expectedShift;
  } cases[] = {
      {"disabled: world 0 only", D3DVBF_DISABLE, {0.5f, 0.5f, 0}, -0.8f},
      {"one weight", D3DVBF_1WEIGHTS, {0.25f, 0, 0}, 0.25f * -0.8f + 0.75f * -0.2f},
      {"two weights", D3DVBF_2WEIGHTS, {0.5f, 0.25f, 0}, 0.5f * -0.8f + 0.25f * -0.2f + 0.25f * 0.4f},
      {"three weights", D3DVBF_3WEIGHTS, {0.25f, 0.25f, 0.25f}, 0.25f * (-0.8f - 0.2f + 0.4f + 0.8f)},
  };
  for (const auto& c : cases) {
    device->SetRenderState(D3DRS_VERTEXBLEND, c.blend);
    BlendVertex quad[4];
    // The corners are in strip order, lower left, upper left, lower right, upper right. That makes
    // the first triangle clockwise, so it survives the default culling.
    const float corners[4][2] = {{-0.05f, -0.5f}, {-0.05f, 0.5f}, {0.05f, -0.5f}, {0.05f, 0.5f}};
    for (int i = 0; i < 4; ++i)
      quad[i] = {corners[i][0], corners[i][1], 0.5f, {c.beta[0], c.beta[1], c.beta[2]}, 0xffffffff};
    ClearAll();
    // The format holds three weights in all cases, including those that use fewer. With blending
    // disabled the stored 0.5 and 0.5 must have no effect, and the square follows world 0 alone.
    device->SetVertexShader(D3DFVF_XYZB3 | D3DFVF_DIFFUSE);
    ASSERT_EQ(device->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, quad, sizeof(BlendVertex)), D3D_OK);
    // The column at the expected centre is lit; 0.1 NDC is 8 pixels wide.
    const auto column = static_cast<UINT>((c.expectedShift + 1) * 0.5f * kWidth);
    auto pixels = ReadBackBuffer();
    // For a shift of -0.35 the column is 0.65 * 0.5 * 160 = 52, and the square covers about 48 to
    // 56.
    EXPECT_TRUE(ColourNear(pixels[60 * kWidth + column], 0xffffffff, 0)) << c.name;
    // The square reaches 4 pixels to each side of its centre, so a pixel 12 away lies 8 pixels
    // outside it. Checking both sides catches a wrong shift as well as corners that moved by
    // different amounts.
    EXPECT_TRUE(ColourNear(pixels[60 * kWidth + column + 12], 0xff000000, 0)) << c.name;
    EXPECT_TRUE(ColourNear(pixels[60 * kWidth + column - 12], 0xff000000, 0)) << c.name;
  }
}

// The bytes of one vertex: position, `betas` weights, an optional normal, a colour.
std::vector<uint8_t> BlendVertexBytes(float x, float y, float z, const std::vector<float>& betas, bool normal,
                                      D3DCOLOR colour) {
  std::vector<float> floats = {x, y, z};
  floats.insert(floats.end(), betas.begin(), betas.end());
  // An FVF vertex has a fixed order in which the normal comes after the weights and before the
  // colour. This one points along -z, against a light that shines along +z.
  if (normal) floats.insert(floats.end(), {0, 0, -1});
  // Four bytes for each float and four for the colour, with no padding. One weight without a
  // normal makes 4 floats and a colour, 20 bytes; the callers work out their stride from this
  // size.
  std::vector<uint8_t> bytes(floats.size() * 4 + 4);
  std::memcpy(bytes.data(), floats.data(), floats.size() * 4);
  std::memcpy(bytes.data() + floats.size() * 4, &colour, 4);
  return bytes;
}

// The number of weights stored in the vertex and the number used by the blend state are separate
// settings. These cases vary both, and one of them also fetches its vertices through indices and a
// base vertex.
TEST_F(Geometry, VertexBlendingWithFewerWeightsInTheVertexAndFromBuffers) {
  device->SetRenderState(D3DRS_LIGHTING, FALSE);
  const float shifts[4] = {-0.8f, -0.2f, 0.4f, 0.8f};
  for (int m = 0; m < 4; ++m) {
    D3DMATRIX world = Identity();
    world._41 = shifts[m];
    device->SetTransform(D3DTS_WORLDMATRIX(m), &world);
  }
  struct Case {
    // fvfPosition sets how many weights the vertex stores and blend how many of them count. The
    // list of betas must have as many entries as the format declares, or the colour would be read
    // from the wrong offset. In the case with the ignored beta the centre is column 52; using that
    // beta as well would move it to 64.
    const char* name;
    DWORD fvfPosition, blend;
    std::vector<float> betas;
    bool fromBuffer;
    float expectedShift;
  } cases[] = {
      {"XYZB1, one weight", D3DFVF_XYZB1, D3DVBF_1WEIGHTS, {0.25f}, false, 0.25f * -0.8f + 0.75f * -0.2f},
      {"XYZB2, two weights", D3DFVF_XYZB2, D3DVBF_2WEIGHTS, {0.25f, 0.5f}, false,
       0.25f * -0.8f + 0.5f * -0.2f + 0.25f * 0.4f},
      {"XYZB2, one weight: the second beta is ignored", D3DFVF_XYZB2, D3DVBF_1WEIGHTS, {0.25f, 0.5f}, false,
       0.25f * -0.8f + 0.75f * -0.2f},
      {"XYZB3, four matrices, indexed from a buffer", D3DFVF_XYZB3, D3DVBF_3WEIGHTS, {0.5f, 0.25f, 0.125f}, true,
       0.5f * -0.8f + 0.25f * -0.2f + 0.125f * 0.4f + 0.125f * 0.8f},
  };
  for (const auto& c : cases) {
    device->SetRenderState(D3DRS_VERTEXBLEND, c.blend);
    const float corners[4][2] = {{-0.05f, -0.5f}, {-0.05f, 0.5f}, {0.05f, -0.5f}, {0.05f, 0.5f}};
    std::vector<uint8_t> vertices;
    for (const auto& corner : corners) {
      auto bytes = BlendVertexBytes(corner[0], corner[1], 0.5f, c.betas, false, 0xffffffff);
      vertices.insert(vertices.end(), bytes.begin(), bytes.end());
    }
    const UINT stride = static_cast<UINT>(vertices.size() / 4);
    const DWORD fvf = c.fvfPosition | D3DFVF_DIFFUSE;
    device->SetVertexShader(fvf);
    ClearAll();
    if (c.fromBuffer) {
      // Four unused vertices first; the base vertex skips them.
      IDirect3DVertexBuffer8* vb = nullptr;
      ASSERT_EQ(device->CreateVertexBuffer(8 * stride, 0, fvf, D3DPOOL_MANAGED, &vb), D3D_OK);
      BYTE* bits = nullptr;
      vb->Lock(0, 0, &bits, 0);
      // Zeroed vertices all land on one point and cover no pixels, so a draw that lost the base
      // vertex would leave the expected column black.
      std::memset(bits, 0, 4 * stride);
      std::memcpy(bits + 4 * stride, vertices.data(), vertices.size());
      vb->Unlock();
      IDirect3DIndexBuffer8* ib = nullptr;
      ASSERT_EQ(device->CreateIndexBuffer(4 * sizeof(WORD), 0, D3DFMT_INDEX16, D3DPOOL_MANAGED, &ib), D3D_OK);
      BYTE* indexBits = nullptr;
      ib->Lock(0, 0, &indexBits, 0);
      const WORD strip[4] = {0, 1, 2, 3};
      std::memcpy(indexBits, strip, sizeof strip);
      ib->Unlock();
      device->SetStreamSource(0, vb, stride);
      device->SetIndices(ib, 4);
      // EXPECT lets a failed draw go on to the unbinding and releases below, where ASSERT would
      // leave the test at once.
      EXPECT_EQ(device->DrawIndexedPrimitive(D3DPT_TRIANGLESTRIP, 0, 4, 0, 2), D3D_OK) << c.name;
      device->SetStreamSource(0, nullptr, 0);
      device->SetIndices(nullptr, 0);
      ib->Release();
      vb->Release();
    } else {
      ASSERT_EQ(device->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, vertices.data(), stride), D3D_OK) << c.name;
    }
    const auto column = static_cast<UINT>((c.expectedShift + 1) * 0.5f * kWidth);
    auto pixels = ReadBackBuffer();
    EXPECT_TRUE(ColourNear(pixels[60 * kWidth + column], 0xffffffff, 0)) << c.name;
    EXPECT_TRUE(ColourNear(pixels[60 * kWidth + column + 12], 0xff000000, 0)) << c.name;
    EXPECT_TRUE(ColourNear(pixels[60 * kWidth + column - 12], 0xff000000, 0)) << c.name;
  }
}

// Normals have to be blended with the same weights as positions. The mirror keeps z = 0.5 where it
// is, since 1 - 0.5 = 0.5, so the brightness changes through the normal alone.
TEST_F(Geometry, BlendedNormalsAreLitThroughTheirMatrices) {
  // World 1 mirrors z about 0.5 (z -> 1 - z): positions stay, the normal turns away from the light.
  D3DMATRIX mirror = Identity();
  mirror._33 = -1;
  mirror._43 = 1;
  device->SetTransform(D3DTS_WORLDMATRIX(1), &mirror);
  D3DMATERIAL8 material{};
  material.Diffuse = {1, 1, 1, 1};
  device->SetMaterial(&material);
  D3DLIGHT8 light{};
  light.Type = D3DLIGHT_DIRECTIONAL;
  light.Diffuse = {1, 1, 1, 1};
  light.Direction = {0, 0, 1};
  device->SetLight(0, &light);
  device->LightEnable(0, TRUE);
  device->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
  // Blending shortens a normal. For beta 0.75 its z is 0.75 * -1 + 0.25 * 1 = -0.5, which would
  // light the quad at half strength; scaled back to length 1 it gives full white.
  device->SetRenderState(D3DRS_NORMALIZENORMALS, TRUE);
  device->SetRenderState(D3DRS_VERTEXBLEND, D3DVBF_1WEIGHTS);
  device->SetRenderState(D3DRS_COLORVERTEX, FALSE);
  struct Case {
    // This is the weight of world 0, and world 1 gets the rest. At 1 the normal faces the light,
    // and at 0 it is fully turned away, which gives black.
    float beta;
    uint32_t expected;
  } cases[] = {{1, 0xffffffff}, {0, 0xff000000}, {0.75f, 0xffffffff}};
  device->SetVertexShader(D3DFVF_XYZB1 | D3DFVF_NORMAL | D3DFVF_DIFFUSE);
  for (const auto& c : cases) {
    std::vector<uint8_t> vertices;
    const float corners[4][2] = {{-1, -1}, {-1, 1}, {1, -1}, {1, 1}};
    for (const auto& corner : corners) {
      auto bytes = BlendVertexBytes(corner[0], corner[1], 0.5f, {c.beta}, true, 0xffffffff);
      vertices.insert(vertices.end(), bytes.begin(), bytes.end());
    }
    // The blue background separates an unlit, black quad from one that was not drawn at all.
    ClearAll(0xff0000ff);
    ASSERT_EQ(device->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, vertices.data(), static_cast<UINT>(vertices.size() / 4)),
              D3D_OK);
    EXPECT_TRUE(ColourNear(Pixel(kWidth / 2, kHeight / 2), c.expected, 2)) << "beta " << c.beta;
  }
}

TEST_F(Geometry, LitTwoSetVerticesFromADefaultPoolBuffer) {
  // FVF 0x252: position, normal, colour and two coordinate sets, from a default-pool buffer.
  struct Vertex {
    float x, y, z, nx, ny, nz;
    D3DCOLOR colour;
    float u0, v0, u1, v1;
  };
  // The flags add up as 0x002 + 0x010 + 0x040 + 0x200, so the literal used for the buffer and for
  // the vertex format cannot drift from them unnoticed.
  static_assert(D3DFVF_XYZ + D3DFVF_NORMAL + D3DFVF_DIFFUSE + D3DFVF_TEX2 == 0x252);
  IDirect3DVertexBuffer8* vb = nullptr;
  ASSERT_EQ(device->CreateVertexBuffer(4 * sizeof(Vertex), D3DUSAGE_WRITEONLY, 0x252, D3DPOOL_DEFAULT, &vb), D3D_OK);
  Vertex* v = nullptr;
  vb->Lock(0, 0, reinterpret_cast<BYTE**>(&v), 0);
  const float corners[4][2] = {{-1, -1}, {-1, 1}, {1, -1}, {1, 1}};
  // In a texture two texels wide, u = 0.25 is the centre of the left texel and 0.75 that of the
  // right. All corners share the same coordinates, so each pixel samples the same spot. If either
  // stage read the other's set, it would hit a black texel and the product would be black.
  for (int i = 0; i < 4; ++i) v[i] = {corners[i][0], corners[i][1], 0.5f, 0, 0, -1, 0xffffffff, 0.25f, 0.5f, 0.75f, 0.5f};
  vb->Unlock();
  // Set 0 must land on the left texel of the first texture, set 1 on the right texel of the second.
  IDirect3DTexture8* first =
      MakeTexture(2, 1, D3DFMT_X8R8G8B8, [](UINT x, UINT, UINT) { return x == 0 ? 0xff80ff80u : 0xff000000u; });
  IDirect3DTexture8* second =
      MakeTexture(2, 1, D3DFMT_X8R8G8B8, [](UINT x, UINT, UINT) { return x == 0 ? 0xff000000u : 0xffff8080u; });
  D3DMATERIAL8 material{};
  material.Diffuse = {1, 1, 1, 1};
  device->SetMaterial(&material);
  D3DLIGHT8 light{};
  light.Type = D3DLIGHT_DIRECTIONAL;
  light.Diffuse = {1, 1, 1, 1};
  light.Direction = {0, 0, 1};
  device->SetLight(0, &light);
  device->LightEnable(0, TRUE);
  device->SetTexture(0, first);
  device->SetTexture(1, second);
  // Stage 1 is disabled by default, so its operation must be set before the second texture has any
  // effect. It multiplies that texture by the result of stage 0 and by default reads coordinate
  // set 1.
  device->SetTextureStageState(1, D3DTSS_COLOROP, D3DTOP_MODULATE);
  device->SetTextureStageState(1, D3DTSS_COLORARG1, D3DTA_TEXTURE);
  device->SetTextureStageState(1, D3DTSS_COLORARG2, D3DTA_CURRENT);
  device->SetVertexShader(0x252);
  device->SetStreamSource(0, vb, sizeof(Vertex));
  ClearAll();
  ASSERT_EQ(device->DrawPrimitive(D3DPT_TRIANGLESTRIP, 0, 2), D3D_OK);
  // White light x (0.5, 1, 0.5) x (1, 0.5, 0.5).
  EXPECT_TRUE(ColourNear(Pixel(kWidth / 2, kHeight / 2), 0xff808040, 2));
  device->SetStreamSource(0, nullptr, 0);
  device->SetTexture(0, nullptr);
  device->SetTexture(1, nullptr);
  second->Release();
  first->Release();
  vb->Release();
}

TEST_F(Geometry, PrimitiveTypesFromMemory) {
  device->SetRenderState(D3DRS_LIGHTING, FALSE);
  auto at = [](float x, float y) { return ScreenVertex{x, y, 0.5f, 1, 0xffffffff, 0, 0}; };
  // The second field counts primitives, not vertices: a strip of 2 lines takes 3 vertices, and the
  // fan of 4 triangles takes its hub, four corners and the first corner again to close the ring.
  // For the point list and the line strip the covered pixel belongs to the second primitive, so
  // drawing just the first would fail.
  struct Case {
    const char* name;
    D3DPRIMITIVETYPE type;
    UINT primitives;
    std::vector<ScreenVertex> vertices;
    UINT x, y;  // a pixel the primitives cover
    UINT offX, offY;  // a pixel they leave alone
  } cases[] = {
      {"point list", D3DPT_POINTLIST, 2, {at(30, 30), at(90, 70)}, 90, 70, 60, 50},
      {"line list", D3DPT_LINELIST, 1, {at(20, 60), at(140, 60)}, 80, 60, 80, 63},
      {"line strip", D3DPT_LINESTRIP, 2, {at(20, 20), at(140, 20), at(140, 100)}, 140, 60, 120, 60},
      {"triangle list", D3DPT_TRIANGLELIST, 1, {at(20, 20), at(140, 20), at(20, 100)}, 40, 40, 120, 90},
      {"triangle fan", D3DPT_TRIANGLEFAN, 4,
       {at(80, 60), at(20, 20), at(140, 20), at(140, 100), at(20, 100), at(20, 20)}, 130, 90, 150, 110},
  };
  device->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
  device->SetVertexShader(kScreenFvf);
  for (const auto& c : cases) {
    ClearAll();
    ASSERT_EQ(device->DrawPrimitiveUP(c.type, c.primitives, c.vertices.data(), sizeof(ScreenVertex)), D3D_OK) << c.name;
    auto pixels = ReadBackBuffer();
    EXPECT_TRUE(ColourNear(pixels[c.y * kWidth + c.x], 0xffffffff, 0)) << c.name;
    EXPECT_TRUE(ColourNear(pixels[c.offY * kWidth + c.offX], 0xff000000, 0)) << c.name;
  }
}

TEST_F(Geometry, IndexedRangesWithBaseVertexStartIndexAndMinimumIndex) {
  device->SetRenderState(D3DRS_LIGHTING, FALSE);
  D3DMATRIX world0 = Identity(), world1 = Identity();
  world0._41 = -0.5f;
  world1._41 = 0.5f;
  device->SetTransform(D3DTS_WORLDMATRIX(0), &world0);
  device->SetTransform(D3DTS_WORLDMATRIX(1), &world1);
  // Twelve vertices, the quad at 6..9 = base vertex 2 + indices 4..7; the indices start at 3.
  const float corners[4][2] = {{-0.05f, -0.5f}, {-0.05f, 0.5f}, {0.05f, -0.5f}, {0.05f, 0.5f}};
  std::vector<uint8_t> vertices;
  for (int i = 0; i < 12; ++i) {
    // The unused vertices sit at (5, 5), which stays outside the visible range of -1 to 1 under
    // both matrices. A fetch that is off by some vertices therefore drags corners away from the
    // expected square.
    const bool quad = i >= 6 && i < 10;
    auto bytes = BlendVertexBytes(quad ? corners[i - 6][0] : 5, quad ? corners[i - 6][1] : 5, 0.5f, {0.25f}, false,
                                  0xffffffff);
    vertices.insert(vertices.end(), bytes.begin(), bytes.end());
  }
  const UINT stride = static_cast<UINT>(vertices.size() / 12);
  const DWORD fvf = D3DFVF_XYZB1 | D3DFVF_DIFFUSE;
  IDirect3DVertexBuffer8* vb = nullptr;
  ASSERT_EQ(device->CreateVertexBuffer(static_cast<UINT>(vertices.size()), 0, fvf, D3DPOOL_MANAGED, &vb), D3D_OK);
  BYTE* bits = nullptr;
  vb->Lock(0, 0, &bits, 0);
  std::memcpy(bits, vertices.data(), vertices.size());
  vb->Unlock();
  IDirect3DIndexBuffer8* ib = nullptr;
  ASSERT_EQ(device->CreateIndexBuffer(7 * sizeof(WORD), 0, D3DFMT_INDEX16, D3DPOOL_MANAGED, &ib), D3D_OK);
  ib->Lock(0, 0, &bits, 0);
  const WORD indices[7] = {0, 1, 2, 4, 5, 6, 7};
  std::memcpy(bits, indices, sizeof indices);
  ib->Unlock();
  device->SetVertexShader(fvf);
  device->SetStreamSource(0, vb, stride);
  // The base vertex is added to each index, so indices 4 to 7 fetch vertices 6 to 9.
  device->SetIndices(ib, 2);
  struct Case {
    const char* name;
    DWORD blend;
    float expectedShift;
  } cases[] = {{"unblended: world 0", D3DVBF_DISABLE, -0.5f},
               {"blended on the CPU", D3DVBF_1WEIGHTS, 0.25f * -0.5f + 0.75f * 0.5f}};
  for (const auto& c : cases) {
    device->SetRenderState(D3DRS_VERTEXBLEND, c.blend);
    ClearAll();
    // Minimum index 4 and count 4 cover the stored indices 4 to 7, and start index 3 skips the
    // entries 0, 1 and 2. Code that processes just this range of vertices has to take base vertex
    // and minimum index into account together. The squares are expected at column 40 unblended
    // and, with a shift of 0.25, at column 100 blended.
    ASSERT_EQ(device->DrawIndexedPrimitive(D3DPT_TRIANGLESTRIP, 4, 4, 3, 2), D3D_OK) << c.name;
    const auto column = static_cast<UINT>((c.expectedShift + 1) * 0.5f * kWidth);
    auto pixels = ReadBackBuffer();
    EXPECT_TRUE(ColourNear(pixels[60 * kWidth + column], 0xffffffff, 0)) << c.name;
    EXPECT_TRUE(ColourNear(pixels[60 * kWidth + column + 12], 0xff000000, 0)) << c.name;
    EXPECT_TRUE(ColourNear(pixels[60 * kWidth + column - 12], 0xff000000, 0)) << c.name;
  }
  device->SetStreamSource(0, nullptr, 0);
  device->SetIndices(nullptr, 0);
  ib->Release();
  vb->Release();
}

}  // namespace
}  // namespace d3d8_test
