// Meshes without a device: buffers, adjacency, attribute sorting, skin influences and the
// conversion to vertex-blended meshes.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "platform/d3dx8.h"

namespace {

// A strip of `quads` unit squares along x: vertices 2 per column, two triangles per square.
ID3DXMesh* MakeStrip(int quads, DWORD fvf = D3DFVF_XYZ) {
  const DWORD vertices = 2 * (quads + 1), faces = 2 * quads;
  ID3DXMesh* mesh = nullptr;
  EXPECT_EQ(S_OK, D3DXCreateMeshFVF(faces, vertices, 0, fvf, nullptr, &mesh));
  BYTE* v = nullptr;
  mesh->LockVertexBuffer(0, &v);
  const DWORD stride = mesh->GetNumBytesPerVertex();
  for (DWORD i = 0; i < vertices; ++i) {
    const float p[3] = {static_cast<float>(i / 2), static_cast<float>(i % 2), 0.0f};
    std::memcpy(v + i * stride, p, 12);
  }
  mesh->UnlockVertexBuffer();
  BYTE* ib = nullptr;
  mesh->LockIndexBuffer(0, &ib);
  auto* idx = reinterpret_cast<WORD*>(ib);
  for (int q = 0; q < quads; ++q) {
    const WORD a = static_cast<WORD>(2 * q), b = static_cast<WORD>(a + 1), c = static_cast<WORD>(a + 2),
               d = static_cast<WORD>(a + 3);
    const WORD tri[6] = {a, b, c, c, b, d};
    std::memcpy(idx + 6 * q, tri, sizeof tri);
  }
  mesh->UnlockIndexBuffer();
  return mesh;
}

TEST(D3dx8Mesh, CreationChecksAndLayout) {
  ID3DXMesh* mesh = nullptr;
  EXPECT_EQ(D3DERR_INVALIDCALL, D3DXCreateMeshFVF(0, 3, 0, D3DFVF_XYZ, nullptr, &mesh));
  EXPECT_EQ(D3DERR_INVALIDCALL, D3DXCreateMeshFVF(1, 70000, 0, D3DFVF_XYZ, nullptr, &mesh));  // 16-bit indices
  EXPECT_EQ(nullptr, mesh);
  ASSERT_EQ(S_OK, D3DXCreateMeshFVF(1, 70000, D3DXMESH_32BIT, D3DFVF_XYZ, nullptr, &mesh));
  mesh->Release();
  struct Case {
    DWORD fvf;
    UINT size;
  } sizes[] = {{D3DFVF_XYZ, 12}, {D3DFVF_XYZ | D3DFVF_NORMAL | D3DFVF_TEX1, 32},
               {D3DFVF_XYZB3 | D3DFVF_NORMAL | D3DFVF_TEX1, 44}, {D3DFVF_XYZ | D3DFVF_DIFFUSE | D3DFVF_TEX2, 32},
               {D3DFVF_XYZ | D3DFVF_TEX1 | D3DFVF_TEXCOORDSIZE3(0), 24}};
  for (const Case& c : sizes) EXPECT_EQ(c.size, D3DXGetFVFVertexSize(c.fvf)) << c.fvf;
  ID3DXMesh* strip = MakeStrip(2, D3DFVF_XYZ | D3DFVF_NORMAL);
  EXPECT_EQ(4u, strip->GetNumFaces());
  EXPECT_EQ(6u, strip->GetNumVertices());
  EXPECT_EQ(24u, strip->GetNumBytesPerVertex());
  EXPECT_EQ(static_cast<DWORD>(D3DFVF_XYZ | D3DFVF_NORMAL), strip->GetFVF());
  // No device: everything but drawing works.
  EXPECT_EQ(D3DERR_INVALIDCALL, strip->DrawSubset(0));
  IDirect3DDevice8* device = reinterpret_cast<IDirect3DDevice8*>(1);
  EXPECT_EQ(S_OK, strip->GetDevice(&device));
  EXPECT_EQ(nullptr, device);
  EXPECT_EQ(0u, strip->Release());
}

// The index reader and writer on both widths, through the mesh's own index buffer: values
// above 16 bits survive only in a 32-bit mesh.
TEST(D3dx8Mesh, IndexDataReadsAndWritesBothWidths) {
  const std::vector<DWORD> values = {0, 1, 0xFFFF, 65536 + 7, 2, 0x12345678};
  for (const DWORD options : {0u, static_cast<unsigned>(D3DXMESH_32BIT)}) {
    ID3DXMesh* mesh = nullptr;
    ASSERT_EQ(S_OK, D3DXCreateMeshFVF(2, 3, options, D3DFVF_XYZ, nullptr, &mesh));
    const UINT size = platform::d3dx8::MeshIndexSize(mesh->GetOptions());
    EXPECT_EQ(options ? 4u : 2u, size);
    BYTE* ib = nullptr;
    ASSERT_EQ(S_OK, mesh->LockIndexBuffer(0, &ib));
    platform::d3dx8::WriteMeshIndices(ib, size, values);
    const std::vector<DWORD> read = platform::d3dx8::ReadMeshIndices(ib, size, values.size());
    mesh->UnlockIndexBuffer();
    for (size_t i = 0; i < values.size(); ++i) {
      const DWORD expected = size == 4 ? values[i] : (values[i] & 0xFFFF);
      EXPECT_EQ(expected, read[i]) << "width " << size << ", entry " << i;
    }
    // A mesh copy reads what the original holds, entry by entry.
    ID3DXMesh* clone = nullptr;
    ASSERT_EQ(S_OK, mesh->CloneMeshFVF(D3DXMESH_32BIT, D3DFVF_XYZ, nullptr, &clone));
    BYTE* wide = nullptr;
    ASSERT_EQ(S_OK, clone->LockIndexBuffer(D3DLOCK_READONLY, &wide));
    EXPECT_EQ(read, platform::d3dx8::ReadMeshIndices(wide, 4, values.size()));
    clone->UnlockIndexBuffer();
    EXPECT_EQ(0u, clone->Release());
    EXPECT_EQ(0u, mesh->Release());
  }
}

TEST(D3dx8Mesh, AdjacencyFindsSharedEdges) {
  ID3DXMesh* strip = MakeStrip(2);
  std::vector<DWORD> adjacency(12);
  ASSERT_EQ(S_OK, strip->GenerateAdjacency(0.0f, adjacency.data()));
  const DWORD none = 0xFFFFFFFFu;
  // Face 0 (0,1,2) meets face 1 on edge 1-2; face 1 (2,1,3) meets face 2 (2,3,4) on edge 3-2.
  EXPECT_EQ((std::vector<DWORD>{none, 1, none, 0, none, 2, 1, 3, none, 2, none, none}), adjacency);

  // Split the shared column into separate but coincident vertices: exact matching still
  // joins them; a small epsilon joins slightly moved ones.
  ID3DXMesh* mesh = nullptr;
  ASSERT_EQ(S_OK, D3DXCreateMeshFVF(2, 6, 0, D3DFVF_XYZ, nullptr, &mesh));
  const float p[6][3] = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 0.001f, 0}, {1, 1, 0}, {0, 1.0005f, 0}};
  BYTE* v = nullptr;
  mesh->LockVertexBuffer(0, &v);
  std::memcpy(v, p, sizeof p);
  mesh->UnlockVertexBuffer();
  BYTE* ib = nullptr;
  mesh->LockIndexBuffer(0, &ib);
  const WORD idx[6] = {0, 1, 2, 3, 4, 5};  // edge 5-3 of face 1 lies almost on edge 1-2 of face 0
  std::memcpy(ib, idx, sizeof idx);
  mesh->UnlockIndexBuffer();
  std::vector<DWORD> far(6), near(6);
  mesh->GenerateAdjacency(0.0f, far.data());
  mesh->GenerateAdjacency(0.01f, near.data());
  EXPECT_EQ(std::vector<DWORD>(6, none), far);
  EXPECT_EQ((std::vector<DWORD>{none, 1, none, none, none, 0}), near);
  mesh->Release();
  strip->Release();
}

TEST(D3dx8Mesh, AttributeSortBuildsTheTable) {
  ID3DXMesh* strip = MakeStrip(3);  // six faces
  DWORD* attributes = nullptr;
  strip->LockAttributeBuffer(0, &attributes);
  const DWORD before[6] = {2, 0, 2, 1, 0, 2};
  std::memcpy(attributes, before, sizeof before);
  strip->UnlockAttributeBuffer();
  DWORD size = 99;
  strip->GetAttributeTable(nullptr, &size);
  EXPECT_EQ(0u, size);  // not sorted yet
  std::vector<DWORD> adjacency(18), sortedAdjacency(18), remap(6);
  strip->GenerateAdjacency(0.0f, adjacency.data());
  ASSERT_EQ(S_OK, strip->OptimizeInplace(D3DXMESHOPT_ATTRSORT, adjacency.data(), sortedAdjacency.data(),
                                         remap.data(), nullptr));
  EXPECT_EQ((std::vector<DWORD>{1, 4, 3, 0, 2, 5}), remap);  // stable within an attribute
  strip->GetAttributeTable(nullptr, &size);
  ASSERT_EQ(3u, size);
  D3DXATTRIBUTERANGE table[3];
  strip->GetAttributeTable(table, &size);
  EXPECT_EQ(0u, table[0].AttribId);
  EXPECT_EQ(0u, table[0].FaceStart);
  EXPECT_EQ(2u, table[0].FaceCount);
  EXPECT_EQ(1u, table[1].AttribId);
  EXPECT_EQ(2u, table[1].FaceStart);
  EXPECT_EQ(2u, table[2].AttribId);
  EXPECT_EQ(3u, table[2].FaceCount);
  // Old faces 1 (2,1,3) and 4 (4,5,6) use vertices 1 to 6.
  EXPECT_EQ(1u, table[0].VertexStart);
  EXPECT_EQ(6u, table[0].VertexCount);
  // The adjacency follows the faces: old face 0's neighbour old face 1 is now face 0.
  EXPECT_EQ(0u, sortedAdjacency[3 * 3 + 1]);
  // Sorting regenerates the faces' indices: old face 1 (c,b,d of quad 0) is now first.
  BYTE* ib = nullptr;
  strip->LockIndexBuffer(D3DLOCK_READONLY, &ib);
  EXPECT_EQ(2, reinterpret_cast<WORD*>(ib)[0]);
  strip->UnlockIndexBuffer();
  EXPECT_EQ(D3DERR_INVALIDCALL, strip->OptimizeInplace(0, nullptr, nullptr, nullptr, nullptr));
  strip->Release();
}

TEST(D3dx8SkinMesh, BlendedMeshGroupsFacesByBones) {
  // Three quads: vertices of column 0 on bone 0, column 1 half bone 0 half bone 1, columns 2
  // and 3 on bone 2. Faces of quad 0 see bones {0, 1}; quad 1 {0, 1, 2}; quad 2 {2}.
  ID3DXSkinMesh* skin = nullptr;
  ASSERT_EQ(S_OK, D3DXCreateSkinMeshFVF(6, 8, 3, 0, D3DFVF_XYZ | D3DFVF_NORMAL, nullptr, &skin));
  ID3DXMesh* original = nullptr;
  skin->GetOriginalMesh(&original);
  {
    ID3DXMesh* strip = MakeStrip(3, D3DFVF_XYZ | D3DFVF_NORMAL);
    BYTE *src = nullptr, *dst = nullptr;
    strip->LockVertexBuffer(D3DLOCK_READONLY, &src);
    original->LockVertexBuffer(0, &dst);
    std::memcpy(dst, src, 8 * 24);
    strip->UnlockVertexBuffer();
    original->UnlockVertexBuffer();
    strip->LockIndexBuffer(D3DLOCK_READONLY, &src);
    original->LockIndexBuffer(0, &dst);
    std::memcpy(dst, src, 18 * 2);
    strip->UnlockIndexBuffer();
    original->UnlockIndexBuffer();
    strip->Release();
  }
  const DWORD v0[] = {0, 1, 2, 3};
  const float w0[] = {1, 1, 0.5f, 0.5f};
  const DWORD v1[] = {2, 3};
  const float w1[] = {0.5f, 0.5f};
  const DWORD v2[] = {4, 5, 6, 7};
  const float w2[] = {1, 1, 1, 1};
  ASSERT_EQ(S_OK, skin->SetBoneInfluence(0, 4, v0, w0));
  ASSERT_EQ(S_OK, skin->SetBoneInfluence(1, 2, v1, w1));
  ASSERT_EQ(S_OK, skin->SetBoneInfluence(2, 4, v2, w2));
  const DWORD bad[] = {8};
  EXPECT_EQ(D3DERR_INVALIDCALL, skin->SetBoneInfluence(2, 1, bad, w2));
  EXPECT_EQ(3u, skin->GetNumBones());
  EXPECT_EQ(4u, skin->GetNumBoneInfluences(0));
  DWORD influences = 0;
  skin->GetMaxVertexInfluences(&influences);
  EXPECT_EQ(2u, influences);
  skin->GetMaxFaceInfluences(&influences);
  EXPECT_EQ(3u, influences);

  DWORD combinations = 0;
  ID3DXBuffer* table = nullptr;
  ID3DXMesh* blended = nullptr;
  ASSERT_EQ(S_OK, skin->ConvertToBlendedMesh(0, nullptr, nullptr, &combinations, &table, nullptr, nullptr, &blended));
  // Three bones per combination fit quads 0 and 1 together; quad 2's {2} joins them too.
  EXPECT_EQ(1u, combinations);
  EXPECT_EQ(static_cast<DWORD>(D3DFVF_XYZB2 | D3DFVF_NORMAL), blended->GetFVF());
  const auto* combo = static_cast<const D3DXBONECOMBINATION*>(table->GetBufferPointer());
  EXPECT_EQ(6u, combo[0].FaceCount);
  EXPECT_EQ(0u, combo[0].BoneId[0]);
  EXPECT_EQ(1u, combo[0].BoneId[1]);
  EXPECT_EQ(2u, combo[0].BoneId[2]);
  // Vertex 2 (half bone 0, half bone 1): weights 0.5, 0.5 and the implied third 0.
  BYTE* v = nullptr;
  blended->LockVertexBuffer(D3DLOCK_READONLY, &v);
  const UINT stride = blended->GetNumBytesPerVertex();
  bool found = false;
  for (DWORD i = 0; i < blended->GetNumVertices(); ++i) {
    float f[5];
    std::memcpy(f, v + i * stride, sizeof f);
    if (f[0] == 1.0f && f[1] == 0.0f) {
      EXPECT_FLOAT_EQ(0.5f, f[3]);
      EXPECT_FLOAT_EQ(0.5f, f[4]);
      found = true;
    }
  }
  blended->UnlockVertexBuffer();
  EXPECT_TRUE(found);
  table->Release();
  blended->Release();
  original->Release();
  EXPECT_EQ(0u, skin->Release());
}

}  // namespace
