// CTorches' bookkeeping: finding the fires, their culling boxes and the flicker.
#include "effects/torches.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr float kClockWrap = 6283.1855f;  // 1000 × 2π: the flicker has no jump there

}  // namespace

// The quad is filled once, and its size on screen comes from the world matrix that RenderHalos
// builds.
CTorches::CTorches() : flame(std::make_unique<CFlame>()) { FillEffectQuad(haloQuad, 0x20AFAFFFu); }

// The halo texture goes with the object even when DeleteDeviceObjects never ran.
CTorches::~CTorches() {
  if (haloTexture) haloTexture->Release();
}

// Must be called before InitDeviceObjects, which loads the halo texture through the stored loader.
void CTorches::SetTextureLoader(TextureLoader textureLoader) {
  loader = textureLoader;
  flame->SetTextureLoader(textureLoader);
}

// The lists hold pointers into the vector's elements, so after the vector reallocates they dangle
// until this is called again.
int CTorches::FindMeshes(std::vector<CFrameMesh>& meshes) {
  torchMeshes.clear();
  fireplaceMeshes.clear();
  for (CFrameMesh& mesh : meshes) {
    const char* name = mesh.GetName();
    if (!name) continue;
    // The match is case-sensitive and finds the word anywhere in the name.
    if (std::strstr(name, "torch")) torchMeshes.push_back(&mesh);
    if (std::strstr(name, "fireplace")) fireplaceMeshes.push_back(&mesh);
  }
  // New entries start visible, so fires are drawn before any culling has run. On a repeated call,
  // entries that already exist keep their value.
  visible.resize(torchMeshes.size() + fireplaceMeshes.size(), 1);
  if (!torchMeshes.empty()) {
    const float* box = torchMeshes.front()->GetMeshBox();
    // The longest side of the first torch's box sets the size for every fire: a box of 12 x 24 x
    // 12 gives 24 / 2.4 = 10. Without torches the flame keeps the size it had.
    const float longest = std::max({box[3] - box[0], box[4] - box[1], box[5] - box[2]});
    flame->SetPosition(D3DXVECTOR3(0.0f, 0.0f, 0.0f));
    flame->SetSize(longest / 2.4f);
    flame->SetDirection(D3DXVECTOR3(0.0f, 1.0f, 0.0f));
  }
  BuildFlameVolumes();
  return static_cast<int>(torchMeshes.size());
}

// Rebuilt every frame so that the boxes follow frames the model's animation moves.
void CTorches::BuildFlameVolumes() {
  // Torches first, then fireplaces: the same order as the visible flags, so one index serves both.
  flameVolumes.resize(torchMeshes.size() + fireplaceMeshes.size());
  size_t j = 0;
  for (const CFrameMesh* mesh : torchMeshes)
    flameVolumes[j++] = MakeFlameVolume(mesh->GetMeshBox(), mesh->GetWorldMatrix(), true);
  for (const CFrameMesh* mesh : fireplaceMeshes)
    flameVolumes[j++] = MakeFlameVolume(mesh->GetMeshBox(), mesh->GetWorldMatrix(), false);
}

HRESULT CTorches::FrameMove(float dt) {
  // One simulation serves every fire; it freezes while none can be seen.
  if (std::any_of(visible.begin(), visible.end(), [](int v) { return v != 0; })) flame->FrameMove(dt);
  BuildFlameVolumes();
  time += dt;
  // One subtraction is enough as long as a single step is shorter than the wrap.
  if (time > kClockWrap) time -= kClockWrap;
  flicker = TorchFlicker(time);
  return 0;
}

// The pointer goes into the vector: FrameMove rewrites the box behind it, and a FindMeshes that
// changes the number of fires can invalidate it.
const FlameVolume* CTorches::GetFlameVolume(int index) const {
  if (index < 0 || static_cast<size_t>(index) >= flameVolumes.size()) return nullptr;
  return &flameVolumes[index];
}

// An index out of range is ignored, and any non-zero value counts as visible.
void CTorches::SetFlameVisible(int index, int value) {
  if (index < 0 || static_cast<size_t>(index) >= visible.size()) return;
  visible[index] = value;
}

int CTorches::CountVisibleFlames() const {
  return static_cast<int>(std::count_if(visible.begin(), visible.end(), [](int v) { return v != 0; }));
}

unsigned CTorches::CountParticles() const { return flame->Main().CountAlive() + flame->Core().CountAlive(); }

D3DXVECTOR3 CTorches::TorchCentre() const {
  D3DXVECTOR3 sum(0.0f, 0.0f, 0.0f);
  // Returning the origin here avoids a division by zero.
  if (torchMeshes.empty()) return sum;
  for (const CFrameMesh* mesh : torchMeshes) {
    const D3DXMATRIX& world = mesh->GetWorldMatrix();
    sum += D3DXVECTOR3(world._41, world._42, world._43);
  }
  return sum / static_cast<float>(torchMeshes.size());
}
