// Culling cells: the grid split, the merge rule, and partitioning a real mesh object.
#include <gtest/gtest.h>

#include <cstring>

#include "model/xfile_scene.h"

namespace {

// Quads (two triangles each) of `size` lying in the z = 0 plane, one per origin.
struct Soup {
  std::vector<D3DXVECTOR3> positions;
  std::vector<DWORD> indices;
  void Quad(float x, float y, float size) {
    const DWORD base = static_cast<DWORD>(positions.size());
    positions.insert(positions.end(), {{x, y, 0}, {x + size, y, 0}, {x + size, y + size, 0}, {x, y + size, 0}});
    indices.insert(indices.end(), {base, base + 1, base + 2, base, base + 2, base + 3});
  }
  DWORD Faces() const { return static_cast<DWORD>(indices.size() / 3); }
};

D3DXATTRIBUTERANGE Range(DWORD attribute, DWORD first, DWORD count) { return {attribute, first, count, 0, 0}; }

TEST(Partition, SmallRangesStayWholeAndMaterialsNeverMerge) {
  Soup soup;
  soup.Quad(0, 0, 1);  // faces 0, 1: material 0
  soup.Quad(0, 0, 1);  // faces 2, 3: material 1, the very same place
  const PartitionResult r =
      PartitionFaces(soup.positions, soup.indices, {Range(0, 0, 2), Range(1, 2, 2)}, 1.0f);  // extent 1 < 1.5
  ASSERT_EQ(2u, r.cells.size());
  EXPECT_EQ(0, r.cells[0].materialId);
  EXPECT_EQ(1, r.cells[1].materialId);
  EXPECT_EQ(2, r.cells[0].faceCount);
  EXPECT_EQ((std::vector<DWORD>{0, 0, 1, 1}), r.faceCells);
  const float expectedBox[6] = {0, 0, 0, 1, 1, 0};
  EXPECT_EQ(0, std::memcmp(expectedBox, r.cells[1].box, sizeof expectedBox));
}

TEST(Partition, LongRangesSplitOnTheGrid) {
  // A strip of four quads along x, each inside one grid cell of size 1 (the strip spans 0.1 to
  // 3.9, so the grid is 4 cells from 0 to 4): four cells. Neighbours do not merge, since their
  // union more than doubles the extent.
  Soup soup;
  for (int i = 0; i < 4; ++i) soup.Quad(static_cast<float>(i) + 0.1f, 0, 0.8f);
  const PartitionResult r = PartitionFaces(soup.positions, soup.indices, {Range(5, 0, soup.Faces())}, 1.0f);
  ASSERT_EQ(4u, r.cells.size());
  for (int i = 0; i < 4; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(i, r.cells[i].index);
    EXPECT_EQ(5, r.cells[i].materialId);
    EXPECT_EQ(2, r.cells[i].faceCount);
    EXPECT_EQ(static_cast<DWORD>(i), r.faceCells[2 * i]);
    EXPECT_EQ(static_cast<DWORD>(i), r.faceCells[2 * i + 1]);
  }
  // A zero cell size never splits.
  EXPECT_EQ(1u, PartitionFaces(soup.positions, soup.indices, {Range(5, 0, soup.Faces())}, 0.0f).cells.size());
}

TEST(Partition, FlatCellsOfOneMaterialMergeWhileCompact) {
  struct Case {
    const char* name;
    float gap;  // distance between two unit quads in one plane, both material 0
    size_t cells;
  } cases[] = {
      {"overlapping: extent unchanged", -0.8f, 1},
      {"touching within 1.3x", -0.75f, 1},
      {"just past 1.3x", -0.65f, 2},
      {"far apart", 2.0f, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Soup soup;
    soup.Quad(0, 0, 1);
    soup.Quad(1 + c.gap, 0, 1);
    // Two ranges of the same material (as two attribute groups would give after a split).
    const PartitionResult r = PartitionFaces(soup.positions, soup.indices, {Range(0, 0, 2), Range(0, 2, 2)}, 10.0f);
    ASSERT_EQ(c.cells, r.cells.size());
    if (c.cells == 1) {
      EXPECT_EQ(4, r.cells[0].faceCount);
      EXPECT_EQ((std::vector<DWORD>{0, 0, 0, 0}), r.faceCells);
    } else {
      EXPECT_EQ((std::vector<DWORD>{0, 0, 1, 1}), r.faceCells);
    }
  }
}

TEST(Partition, MeshObjectBecomesOneSubsetPerCell) {
  // Build the frame and container by hand around a mesh without a device.
  Soup soup;
  for (int i = 0; i < 4; ++i) soup.Quad(static_cast<float>(i) * 3.0f, 0, 1);
  ID3DXMesh* mesh = nullptr;
  ASSERT_EQ(S_OK, D3DXCreateMeshFVF(soup.Faces(), static_cast<DWORD>(soup.positions.size()), 0, D3DFVF_XYZ,
                                    nullptr, &mesh));
  BYTE* v = nullptr;
  mesh->LockVertexBuffer(0, &v);
  std::memcpy(v, soup.positions.data(), soup.positions.size() * 12);
  mesh->UnlockVertexBuffer();
  BYTE* ib = nullptr;
  mesh->LockIndexBuffer(0, &ib);
  for (size_t i = 0; i < soup.indices.size(); ++i) reinterpret_cast<WORD*>(ib)[i] = static_cast<WORD>(soup.indices[i]);
  mesh->UnlockIndexBuffer();
  DWORD* attributes = nullptr;
  mesh->LockAttributeBuffer(0, &attributes);
  for (DWORD f = 0; f < soup.Faces(); ++f) attributes[f] = f < 4 ? 1 : 0;  // quads 0-1 material 1, 2-3 material 0
  mesh->UnlockAttributeBuffer();

  XFrame frame;
  D3DXMatrixTranslation(&frame.combined, 0, 0, 100);
  auto* c = new XMeshContainer;
  frame.meshList = c;
  c->mesh = mesh;
  c->materialCount = 2;
  c->materials = new D3DMATERIAL8[2]();
  c->textures = new IDirect3DTexture8*[2]();
  c->subsetCount = 2;
  c->visible = {1, 1};
  c->subsetMaterial = {0, 1};

  CFrameMesh object(&frame);
  EXPECT_EQ(4, object.Partition(2.0f));  // each material's range spans 4 ≥ 1.5 × 2: one cell per quad
  EXPECT_EQ(4, object.GetCellCount());
  EXPECT_EQ(4u, c->subsetCount);
  EXPECT_EQ((std::vector<int>{0, 0, 1, 1}), c->subsetMaterial);  // material 0 sorts first
  DWORD tableSize = 0;
  mesh->GetAttributeTable(nullptr, &tableSize);
  EXPECT_EQ(4u, tableSize);
  const float* cell0 = object.GetCellBox(0);
  ASSERT_NE(nullptr, cell0);
  EXPECT_FLOAT_EQ(6.0f, cell0[0]);  // material 0 holds the quads at x = 6 and 9
  // The corners follow the frame's matrix: (min x, max y, min z) first.
  EXPECT_FLOAT_EQ(6.0f, cell0[6]);
  EXPECT_FLOAT_EQ(1.0f, cell0[7]);
  EXPECT_FLOAT_EQ(100.0f, cell0[8]);
  EXPECT_FLOAT_EQ(0.0f, object.GetMeshBox()[0]);
  EXPECT_FLOAT_EQ(10.0f, object.GetMeshBox()[3]);
  EXPECT_EQ(nullptr, object.GetCellBox(4));

  // Corners are recomputed only when the matrix changes.
  D3DXMatrixTranslation(&frame.combined, 0, 0, -5);
  object.RefreshCells();
  EXPECT_FLOAT_EQ(-5.0f, object.GetCellBox(0)[8]);

  object.SetAllSubsetsVisible(false);
  EXPECT_FALSE(object.AnySubsetVisible());
  object.SetSubsetVisible(2, true);
  EXPECT_TRUE(object.AnySubsetVisible());
  object.SetSubsetVisible(99, true);  // out of range: ignored
}

}  // namespace
