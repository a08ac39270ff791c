// The banner cloth built from a model and run frame by frame: the edges become springs
// once each, the top tenth is pinned, long frames are cut to 0.1 s, the clock wraps, the
// write-back keeps the drawn cloth on the room side of z = 2, and a model without banners
// is left alone.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <set>
#include <utility>

#include "effects/banner.h"
#include "tests/effects/cloth_fixture.h"

namespace {

using velmora::test::GridFrame;
using velmora::test::LoadedModel;

// Text models go through LoadedModel into CFrameMesh objects, FindBanners picks the banners and
// builds the cloth from the first, and FrameMove advances it and writes the result into the mesh.
// The tests then compare the particles in Cloth() with the vertices that MeshPositions reads from
// the mesh, pairing particle i with vertex i. The banner keeps pointers into model.meshes, so each
// model is declared before its banner and its vector is not resized afterwards.
constexpr int kColumns = 5;
// The top tenth is 10 units deep: row 1 hangs at 6.67 and is pinned, row 2 at 13.33 is free.
constexpr int kRows = 16;  // rows 6.67 apart over a height of 100: the top two are pinned
const float kOrigin[3] = {0, 200, -300};

// The wall comes first, so the banners are meshes 1 and 2. The second banner's name has a letter
// in front, so a match on the start of the name alone would miss it.
std::string Room(float bannerZ = 0.0f) {
  return GridFrame("wall01", 3, 3, 500, 300, 10, kOrigin) + GridFrame("banner01", kColumns, kRows, 40, 100, bannerZ, kOrigin) +
         GridFrame("xbanner02", kColumns, kRows, 40, 100, bannerZ, kOrigin);
}

std::vector<D3DXVECTOR3> MeshPositions(ID3DXMesh* mesh) {
  std::vector<D3DXVECTOR3> out(mesh->GetNumVertices());
  BYTE* bytes = nullptr;
  EXPECT_EQ(S_OK, mesh->LockVertexBuffer(D3DLOCK_READONLY, &bytes));
  // The position is the first 12 bytes of a vertex; the stride comes from the mesh because other
  // data may follow it.
  for (size_t i = 0; i < out.size(); ++i) std::memcpy(&out[i], bytes + i * mesh->GetNumBytesPerVertex(), 12);
  mesh->UnlockVertexBuffer();
  return out;
}

TEST(Banner, EveryBannerFrameFoundAndTheFirstBecomesTheCloth) {
  LoadedModel model(Room());
  ASSERT_EQ(3u, model.meshes.size());
  CBanner banner;
  ASSERT_EQ(2, banner.FindBanners(model.meshes));
  EXPECT_EQ(&model.meshes[1], banner.Banners()[0]);
  EXPECT_EQ(&model.meshes[2], banner.Banners()[1]);

  const CCloth& cloth = banner.Cloth();
  ASSERT_EQ(static_cast<size_t>(kColumns * kRows), cloth.particles.size());
  for (size_t i = 0; i < cloth.particles.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(i < 2 * kColumns ? 1 : 0, cloth.particles[i].pinned);
    EXPECT_EQ(1.0f, cloth.particles[i].mass);
  }
  // Each edge of the grid once: rows, columns and one diagonal per quad.
  const size_t edges = (kColumns - 1) * kRows + kColumns * (kRows - 1) + (kColumns - 1) * (kRows - 1);
  // For this grid 4 × 16 + 5 × 15 + 4 × 15 = 199. An inner edge belongs to two triangles, so one
  // spring per triangle side would give more.
  ASSERT_EQ(edges, cloth.springs.size());
  std::set<std::pair<int, int>> seen;
  for (const ClothSpring& s : cloth.springs) {
    // The ends are sorted first, so a spring b–a counts as a repeat of a–b; insert then returns
    // false.
    EXPECT_TRUE(seen.insert({std::min(s.a, s.b), std::max(s.a, s.b)}).second);
    const D3DXVECTOR3 d = cloth.particles[s.b].position - cloth.particles[s.a].position;
    EXPECT_FLOAT_EQ(D3DXVec3Length(&d), s.restLength);
    EXPECT_EQ(15.0f, s.stiffness);
    EXPECT_EQ(0.1f, s.damping);
  }
}

TEST(Banner, PinnedTopNeverMovesWhileTheRestWaves) {
  LoadedModel model(Room());
  CBanner banner;
  banner.FindBanners(model.meshes);
  // A copy, because the frames below change the particles in place.
  const std::vector<ClothParticle> rest = banner.Cloth().particles;
  for (int i = 0; i < 300; ++i) ASSERT_EQ(1, banner.FrameMove(1.0f / 60));
  const std::vector<ClothParticle>& now = banner.Cloth().particles;
  const std::vector<D3DXVECTOR3> drawn = MeshPositions(model.meshes[1].GetMesh());
  for (size_t i = 0; i < now.size(); ++i) {
    SCOPED_TRACE(i);
    if (rest[i].pinned)
      EXPECT_EQ(rest[i].position, now[i].position);
    else
      EXPECT_NE(rest[i].position, now[i].position);
    EXPECT_EQ(now[i].position, drawn[i]);  // all in front of z = 2: written as they are
  }
}

TEST(Banner, LongFramesAreSimulatedAsATenthOfASecond) {
  // Each banner writes into its own model's meshes, so the two runs need separate models.
  LoadedModel a(Room()), b(Room());
  CBanner slow, clamped;
  slow.FindBanners(a.meshes);
  clamped.FindBanners(b.meshes);
  slow.FrameMove(0.1f);
  clamped.FrameMove(0.5f);
  // The clock also advances by the shortened 0.1 s, not by the 0.5 s passed in.
  EXPECT_EQ(0.1f, clamped.Time());
  EXPECT_EQ(slow.Wind(), clamped.Wind());
  for (size_t i = 0; i < slow.Cloth().particles.size(); ++i)
    EXPECT_EQ(slow.Cloth().particles[i].position, clamped.Cloth().particles[i].position);
}

TEST(Banner, ClockWrapsAt2000Pi) {
  LoadedModel model(GridFrame("banner01", 2, 2, 10, 10, 0, kOrigin));
  CBanner banner;
  banner.FindBanners(model.meshes);
  float last = 0.0f;
  // The loop ends at the first frame where the clock falls back. 2000π / 0.1 is about 62,832
  // frames, so 63,000 leaves room for float rounding and still stops a clock that does not wrap.
  for (int i = 0; i < 63000 && banner.Time() >= last; ++i) {
    last = banner.Time();
    banner.FrameMove(0.1f);
  }
  EXPECT_GT(last, 6283.0f);
  EXPECT_LE(last, 6283.1855f);
  // The remainder past the wrap is kept and is shorter than one step.
  EXPECT_LT(banner.Time(), 0.1f);
}

TEST(Banner, WriteBackHoldsTheDrawnClothAtZ2) {
  // This z is in the mesh's own coordinates; the -300 of kOrigin does not enter the comparison
  // with 2.
  LoadedModel model(Room(5.0f));  // the whole banner starts behind z = 2
  CBanner banner;
  banner.FindBanners(model.meshes);
  banner.FrameMove(0.05f);
  const std::vector<D3DXVECTOR3> drawn = MeshPositions(model.meshes[1].GetMesh());
  for (size_t i = 0; i < drawn.size(); ++i) {
    const D3DXVECTOR3& particle = banner.Cloth().particles[i].position;
    SCOPED_TRACE(i);
    // Only z is held back; x and y are written unchanged.
    EXPECT_EQ(2.0f, drawn[i].z);
    EXPECT_GT(particle.z, 4.0f);  // the particle goes on from its true place
    EXPECT_EQ(particle.x, drawn[i].x);
    EXPECT_EQ(particle.y, drawn[i].y);
  }
}

TEST(Banner, WindStaysWithinItsStrengthAndTurnsAround) {
  LoadedModel model(GridFrame("banner01", 2, 2, 10, 10, 0, kOrigin));
  CBanner banner;
  banner.FindBanners(model.meshes);
  bool east = false, west = false, north = false, south = false;
  for (int i = 0; i < 2000; ++i) {
    banner.FrameMove(0.05f);
    const D3DXVECTOR3 w = banner.Wind();
    const float strength = D3DXVec3Length(&w);
    ASSERT_LE(strength, 6.0f);
    // Near zero strength the ratio below would be mostly rounding error, so those frames are left
    // out.
    if (strength > 1e-3f) {
      // Turning about the y axis keeps the y share at 0.1 / √1.01 ≈ 0.0995. The absolute value
      // allows for a wind that reverses.
      EXPECT_NEAR(0.1f / std::sqrt(1.01f), std::fabs(w.y) / strength, 1e-4f);  // (1, 0.1, 0) turned
    }
    // The flags only collect, so the directions may come up in any order within the 100 s
    // simulated.
    east |= w.x > 1;
    west |= w.x < -1;
    north |= w.z > 1;
    south |= w.z < -1;
  }
  EXPECT_TRUE(east && west && north && south);
}

TEST(Banner, ModelWithoutBannersIsLeftAlone) {
  LoadedModel model(GridFrame("wall01", 3, 3, 500, 300, 10, kOrigin));
  const std::vector<D3DXVECTOR3> before = MeshPositions(model.meshes[0].GetMesh());
  CBanner banner;
  EXPECT_EQ(0, banner.FindBanners(model.meshes));
  EXPECT_EQ(0, banner.FrameMove(0.1f));
  // With nothing found, FrameMove returns before the clock advances.
  EXPECT_EQ(0.0f, banner.Time());
  EXPECT_TRUE(banner.Cloth().particles.empty());
  EXPECT_EQ(before, MeshPositions(model.meshes[0].GetMesh()));
  EXPECT_EQ(0, banner.BuildCloth(nullptr));
  EXPECT_EQ(0, banner.Render(nullptr));
}

}  // namespace
