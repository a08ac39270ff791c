// Vertex and index buffers, the indexed and memory draw calls, and vertex
// blending with 1 to 4 matrices.
#include "tests/d3d8/d3d8_fixture.h"

namespace d3d8_test {
namespace {

using Geometry = DeviceTest;

// Both quads share one buffer and one set of indices, so the colour that appears tells which
// vertices were read: green for 4 to 7, red for 0 to 3.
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
  for (int i = 0; i < 4; ++i) {
    v[i] = left[i];
    v[4 + i] = left[i];
    // The green copy covers x 80 to 160 and the red one 0 to 80, so pixel (120, 60) lies only in
    // green and (40, 60) only in red.
    v[4 + i].x += 80;
    v[4 + i].colour = 0xff00ff00;
  }
  vb->Unlock();
  IDirect3DIndexBuffer8* ib = nullptr;
  ASSERT_EQ(device->CreateIndexBuffer(6 * sizeof(WORD), 0, D3DFMT_INDEX16, D3DPOOL_DEFAULT, &ib), D3D_OK);
  WORD* indices = nullptr;
  ASSERT_EQ(ib->Lock(0, 0, reinterpret_cast<BYTE**>(&indices), 0), D3D_OK);
  const WORD list[6] = {0, 1, 2, 2, 1, 3};
  std::memcpy(indices, list, sizeof list);
  ib->Unlock();
  device->SetVertexShader(kScreenFvf);
  device->SetStreamSource(0, vb, sizeof(ScreenVertex));
  // Direct3D 8 takes the base vertex here, not in the draw call. It is added to each index, so
  // index 3 fetches vertex 3 + 4 = 7.
  device->SetIndices(ib, 4);
  ClearAll();
  ASSERT_EQ(device->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 0, 4, 0, 2), D3D_OK);
  EXPECT_TRUE(ColourNear(Pixel(120, 60), 0xff00ff00, 0));
  EXPECT_TRUE(ColourNear(Pixel(40, 60), 0xff000000, 0));
  device->SetIndices(ib, 0);
  ASSERT_EQ(device->DrawPrimitive(D3DPT_TRIANGLESTRIP, 0, 2), D3D_OK);
  EXPECT_TRUE(ColourNear(Pixel(40, 60), 0xffff0000, 0));
  // Two strip triangles need 4 vertices; from 6 they would run to vertex 9, but the buffer ends at
  // 7.
  EXPECT_EQ(device->DrawPrimitive(D3DPT_TRIANGLESTRIP, 6, 2), D3DERR_INVALIDCALL) << "past the buffer's end";
  // The buffer reads back what was written; its description is as created.
  ASSERT_EQ(vb->Lock(4 * sizeof(ScreenVertex), sizeof(ScreenVertex), reinterpret_cast<BYTE**>(&v), D3DLOCK_READONLY),
            D3D_OK);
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

// A buffer is bound beforehand so that the null found afterwards has to come from the memory draw,
// which uses stream 0 for the caller's array.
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
  // Both outputs start with values the checks reject, so a call that wrote nothing would fail the
  // test.
  IDirect3DVertexBuffer8* bound = vb;
  UINT stride = 1;
  device->GetStreamSource(0, &bound, &stride);
  EXPECT_EQ(bound, nullptr);
  EXPECT_EQ(stride, 0u);
  vb->Release();
}

TEST_F(Geometry, VertexBlendingWeighsTheWorldMatrices) {
  device->SetRenderState(D3DRS_LIGHTING, FALSE);
  // Each world matrix moves the square 0.1-wide at the centre to a different x; the
  // blended position is the weighted sum of those positions.
  struct BlendVertex {
    float x, y, z;
    // The last matrix in use takes 1 minus the sum of the weights before it, so three stored
    // weights serve four matrices.
    float beta[3];
    D3DCOLOR colour;
  };
  const float shifts[4] = {-0.8f, -0.2f, 0.4f, 0.8f};
  for (int m = 0; m < 4; ++m) {
    D3DMATRIX world = Identity();
    world._41 = shifts[m];
    device->SetTransform(D3DTS_WORLDMATRIX(m), &world);
  }
  struct Case {
    const char* name;
    DWORD blend;
    // The disabled case carries weights on purpose: if they were applied, the shift would be 0.5 *
    // -0.8 + 0.5 * -0.2 = -0.5 instead of -0.8.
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
    const float corners[4][2] = {{-0.05f, -0.5f}, {-0.05f, 0.5f}, {0.05f, -0.5f}, {0.05f, 0.5f}};
    for (int i = 0; i < 4; ++i)
      quad[i] = {corners[i][0], corners[i][1], 0.5f, {c.beta[0], c.beta[1], c.beta[2]}, 0xffffffff};
    ClearAll();
    // The format declares three weights in each case; only the render state changes how many are
    // used.
    device->SetVertexShader(D3DFVF_XYZB3 | D3DFVF_DIFFUSE);
    ASSERT_EQ(device->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, quad, sizeof(BlendVertex)), D3D_OK);
    // The column at the expected centre is lit; 0.1 NDC is 8 pixels wide.
    const auto column = static_cast<UINT>((c.expectedShift + 1) * 0.5f * kWidth);
    auto pixels = ReadBackBuffer();
    // For one weight the shift is -0.2 - 0.15 = -0.35, giving (-0.35 + 1) * 0.5 * 160, about
    // column 52. The square spans 48 to 56, so 12 columns to either side, at 40 and 64, the
    // background shows. Row 60 is the middle, which the square crosses with its height of -0.5 to
    // 0.5.
    EXPECT_TRUE(ColourNear(pixels[60 * kWidth + column], 0xffffffff, 0)) << c.name;
    EXPECT_TRUE(ColourNear(pixels[60 * kWidth + column + 12], 0xff000000, 0)) << c.name;
    EXPECT_TRUE(ColourNear(pixels[60 * kWidth + column - 12], 0xff000000, 0)) << c.name;
  }
}

}  // namespace
}  // namespace d3d8_test
