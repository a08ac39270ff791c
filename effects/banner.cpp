#include "effects/banner.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string_view>

namespace {

constexpr float kTimeWrap = 6283.1855f;           // 2000π, the scene clocks' wrap
constexpr double kTwoPi = 6.2831854820251465;     // 2π as the single-precision value
constexpr float kMaxStep = 0.1f;                  // longest step the explicit cloth survives
constexpr float kSpringStiffness = 15.0f;
constexpr float kSpringDamping = 0.1f;
constexpr float kWallSideZ = 2.0f;                // vertices never drawn past the wall side

bool IsBanner(const CFrameMesh& object) {
  const char* name = object.GetName();
  return name && std::string_view(name).find("banner") != std::string_view::npos;
}

}  // namespace

int CBanner::FindBanners(std::vector<CFrameMesh>& meshList) {
  banners.clear();
  for (CFrameMesh& object : meshList)
    if (IsBanner(object)) banners.push_back(&object);
  if (!banners.empty()) BuildCloth(banners.front()->GetMesh());
  return static_cast<int>(banners.size());
}

int CBanner::BuildCloth(ID3DXMesh* clothMesh) {
  if (!clothMesh) return 0;
  const DWORD vertexCount = clothMesh->GetNumVertices();
  const DWORD faceCount = clothMesh->GetNumFaces();
  const DWORD stride = clothMesh->GetNumBytesPerVertex();
  if (stride < sizeof(D3DXVECTOR3)) return 0;

  std::vector<D3DXVECTOR3> positions(vertexCount);
  BYTE* vertexBytes = nullptr;
  if (FAILED(clothMesh->LockVertexBuffer(0, &vertexBytes)) || !vertexBytes) return 0;
  for (DWORD v = 0; v < vertexCount; ++v)
    std::memcpy(&positions[v], vertexBytes + static_cast<size_t>(v) * stride, sizeof(D3DXVECTOR3));
  clothMesh->UnlockVertexBuffer();

  // Meshes of more than 65536 vertices carry 32-bit indices; read what the mesh holds.
  BYTE* indexBytes = nullptr;
  if (FAILED(clothMesh->LockIndexBuffer(0, &indexBytes)) || !indexBytes) return 0;
  const std::vector<DWORD> indices = platform::d3dx8::ReadMeshIndices(
      indexBytes, platform::d3dx8::MeshIndexSize(clothMesh->GetOptions()), static_cast<size_t>(faceCount) * 3);
  clothMesh->UnlockIndexBuffer();

  std::vector<DWORD> adjacency(static_cast<size_t>(faceCount) * 3);
  if (FAILED(clothMesh->GenerateAdjacency(0.0f, adjacency.data()))) return 0;

  cloth.Clear();
  D3DXVECTOR3 boxMin(100000.0f, 100000.0f, 100000.0f);
  D3DXVECTOR3 boxMax(-99999.0f, -99999.0f, -99999.0f);
  for (const D3DXVECTOR3& p : positions) {
    cloth.AddParticle(p, 1.0f);
    D3DXVec3Minimize(&boxMin, &boxMin, &p);
    D3DXVec3Maximize(&boxMax, &boxMax, &p);
  }
  // Pin the top tenth of the height: the top of the box shrunk to 0.8 about its centre.
  const float pinAbove = (boxMin.y + boxMax.y) * 0.5f + (boxMax.y - boxMin.y) * 0.5f * 0.8f;
  for (ClothParticle& p : cloth.particles) p.pinned = p.position.y > pinAbove ? 1 : 0;

  // Each edge once: from the face of lower number, or from its only face on a border.
  for (DWORD f = 0; f < faceCount; ++f) {
    const DWORD* corner = &indices[static_cast<size_t>(f) * 3];
    for (int e = 0; e < 3; ++e) {
      const int32_t neighbour = static_cast<int32_t>(adjacency[static_cast<size_t>(f) * 3 + e]);
      if (neighbour >= 0 && static_cast<int32_t>(f) >= neighbour) continue;
      const DWORD a = corner[e], b = corner[(e + 1) % 3];
      if (a >= vertexCount || b >= vertexCount) continue;  // an index past the vertices
      cloth.AddSpring(static_cast<int32_t>(a), static_cast<int32_t>(b), kSpringStiffness, kSpringDamping);
    }
  }
  mesh = clothMesh;
  return 1;
}

int CBanner::FrameMove(float dt) {
  if (!mesh) return 0;
  if (dt > kMaxStep) dt = kMaxStep;
  time += dt;
  if (time > kTimeWrap) time -= kTimeWrap;
  UpdateWind();
  cloth.wind = wind;
  cloth.Step(dt);
  WriteBack();
  return 1;
}

// A slow swing of ±1 plus gusts of up to ±5 while the third wave is positive, blowing
// along a direction that turns once around the vertical every 1.7·2π seconds.
void CBanner::UpdateWind() {
  const double t = time;
  const double s1 = 5.0 * std::sin(std::fmod(t / 0.7, kTwoPi));
  const double s2 = std::cos(std::fmod(t / 0.9, kTwoPi));
  double gust = std::cos(std::fmod(t / 0.3, kTwoPi));
  if (gust < 0.0) gust = 0.0;
  const float strength = static_cast<float>(s1 * gust + s2);

  const float angle = static_cast<float>(std::fmod(t / 1.7, kTwoPi) - kTwoPi / 2.0);
  const D3DXVECTOR3 up(0.0f, 1.0f, 0.0f);
  const D3DXVECTOR3 base(1.0f, 0.1f, 0.0f);
  D3DXMATRIX turn;
  D3DXMatrixRotationAxis(&turn, &up, angle);
  D3DXVECTOR3 dir;
  D3DXVec3TransformCoord(&dir, &base, &turn);
  D3DXVec3Normalize(&dir, &dir);
  wind = dir * strength;
}

void CBanner::WriteBack() {
  BYTE* vertexBytes = nullptr;
  if (FAILED(mesh->LockVertexBuffer(0, &vertexBytes)) || !vertexBytes) return;
  const size_t stride = mesh->GetNumBytesPerVertex();
  const size_t count = std::min<size_t>(mesh->GetNumVertices(), cloth.particles.size());
  for (size_t i = 0; i < count; ++i) {
    // The drawn vertex stays on the room side of the wall; the particle keeps its own z.
    D3DXVECTOR3 p = cloth.particles[i].position;
    if (p.z > kWallSideZ) p.z = kWallSideZ;
    std::memcpy(vertexBytes + i * stride, &p, sizeof p);
  }
  mesh->UnlockVertexBuffer();
}

HRESULT CBanner::Render(IDirect3DDevice8* device) {
  if (!device) return 0;
  device->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
  device->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
  device->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
  D3DMATRIX saved;
  device->GetTransform(D3DTS_WORLD, &saved);
  for (CFrameMesh* banner : banners) {
    if (!banner->AnySubsetVisible()) continue;
    // Turn the one cloth towards the room: a banner whose mesh is wider along x than along
    // z hangs on a wall facing ±z, else on one facing ±x.
    const D3DXMATRIX& world = banner->GetWorldMatrix();
    const float* box = banner->GetMeshBox();
    float angle;
    if (box[3] >= box[5])
      angle = world._43 > 0.0f ? 0.0f : D3DX_PI;
    else
      angle = world._41 > 0.0f ? D3DX_PI / 2.0f : -D3DX_PI / 2.0f;
    D3DXMATRIX turn;
    D3DXMatrixRotationY(&turn, angle);
    const D3DXMATRIX placed = turn * world;
    device->SetTransform(D3DTS_WORLD, &placed);
    banners.front()->SetAllSubsetsVisible(true);
    banners.front()->DrawSubsets(device, true, true, nullptr);
  }
  device->SetRenderState(D3DRS_ALPHABLENDENABLE, FALSE);
  device->SetTransform(D3DTS_WORLD, &saved);
  return 0;
}
