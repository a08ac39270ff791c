// Adjacency edge cases: points joined exactly at epsilon, signed zeros, and edges used by
// more than two faces.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "platform/d3dx8.h"

namespace {

constexpr DWORD kNone = 0xFFFFFFFFu;

std::vector<DWORD> Adjacency(const std::vector<float>& positions, const std::vector<WORD>& indices, float epsilon) {
  ID3DXMesh* mesh = nullptr;
  const DWORD faces = static_cast<DWORD>(indices.size() / 3), vertices = static_cast<DWORD>(positions.size() / 3);
  EXPECT_EQ(S_OK, D3DXCreateMeshFVF(faces, vertices, 0, D3DFVF_XYZ, nullptr, &mesh));
  if (!mesh) return {};
  BYTE* data = nullptr;
  mesh->LockVertexBuffer(0, &data);
  std::memcpy(data, positions.data(), positions.size() * 4);
  mesh->UnlockVertexBuffer();
  mesh->LockIndexBuffer(0, &data);
  std::memcpy(data, indices.data(), indices.size() * 2);
  mesh->UnlockIndexBuffer();
  std::vector<DWORD> adjacency(indices.size());
  EXPECT_EQ(S_OK, mesh->GenerateAdjacency(epsilon, adjacency.data()));
  mesh->Release();
  return adjacency;
}

TEST(D3dx8Adjacency, PointsMeetWithinEpsilonInclusive) {
  // Face 0 (0,1,2); face 1 (3,4,5) has its edge 5-3 on copies of points 1 and 2, moved by
  // `offset` on one axis.
  struct Case {
    const char* what;
    float offset, epsilon;
    bool joined;
  } cases[] = {
      {"signed zero at epsilon 0", -0.0f, 0.0f, true},
      {"exactly epsilon apart", 0.5f, 0.5f, true},
      {"just over epsilon", 0.5f, 0.4999f, false},
      {"apart at epsilon 0", 0.5f, 0.0f, false},
  };
  for (const Case& c : cases) {
    for (int axis = 0; axis < 3; ++axis) {
      std::vector<float> p = {0, 0, 0, 2, 0, 0, 0, 2, 0, 0, 2, 0, 2, 2, 0, 2, 0, 0};
      p[3 * 3 + axis] += c.offset;
      p[5 * 3 + axis] += c.offset;
      const std::vector<DWORD> got = Adjacency(p, {0, 1, 2, 3, 4, 5}, c.epsilon);
      const std::vector<DWORD> joined = {kNone, 1, kNone, kNone, kNone, 0};
      EXPECT_EQ(c.joined ? joined : std::vector<DWORD>(6, kNone), got) << c.what << ", axis " << axis;
    }
  }
}

TEST(D3dx8Adjacency, EdgesOfMoreThanTwoFacesJoinNone) {
  // Face 1 is face 0 turned over, so they share all three edges; face 2 is a third face on
  // edge 0-1. That edge joins nobody, the other two still join faces 0 and 1 both ways.
  const std::vector<float> p = {0, 0, 0, 1, 0, 0, 0, 1, 0, 1, -1, 0};
  EXPECT_EQ((std::vector<DWORD>{kNone, 1, 1, 0, kNone, 0, kNone, kNone, kNone}),
            Adjacency(p, {0, 1, 2, 2, 1, 0, 0, 1, 3}, 0.0f));
  // The same with the third face first.
  EXPECT_EQ((std::vector<DWORD>{kNone, kNone, kNone, kNone, 2, 2, 1, kNone, 1}),
            Adjacency(p, {0, 1, 3, 0, 1, 2, 2, 1, 0}, 0.0f));
}

}  // namespace
