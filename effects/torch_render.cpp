// CTorches' drawing: the flames at every visible fire and the halos over all of them.
#include "effects/billboard.h"
#include "effects/effect_states.h"
#include "effects/effect_texture.h"
#include "effects/torches.h"

namespace {

D3DXMATRIX Translation(const D3DXVECTOR3& v) {
  D3DXMATRIX m;
  D3DXMatrixTranslation(&m, v.x, v.y, v.z);
  return m;
}

D3DXMATRIX Scaling(float x, float y, float z) {
  D3DXMATRIX m;
  D3DXMatrixScaling(&m, x, y, z);
  return m;
}

// Reads back what the overload above writes. D3DX matrices multiply row vectors, so the
// translation sits in the fourth row.
D3DXVECTOR3 Translation(const D3DXMATRIX& m) { return D3DXVECTOR3(m._41, m._42, m._43); }

}  // namespace

// A repeated call first releases the halo texture it holds, so the reference is not lost when the
// pointer is overwritten.
HRESULT CTorches::InitDeviceObjects(IDirect3DDevice8* newDevice) {
  device = newDevice;
  if (haloTexture) {
    haloTexture->Release();
    haloTexture = nullptr;
  }
  // Without the halo texture the flames still burn, untextured; the failure is returned.
  const HRESULT hr = LoadEffectTexture(loader, device, "flame.tga", &haloTexture);
  const HRESULT flameResult = flame->InitDeviceObjects(device);
  // The halo's failure takes precedence, and the flame's result is returned only when the halo
  // texture loaded.
  return FAILED(hr) ? hr : flameResult;
}

HRESULT CTorches::DeleteDeviceObjects() {
  // With a null device, Render returns 1 and RenderHalos returns 0, both without drawing.
  device = nullptr;
  flame->DeleteDeviceObjects();
  if (haloTexture) haloTexture->Release();
  // Cleared so that neither the destructor nor the next InitDeviceObjects releases the texture
  // twice.
  haloTexture = nullptr;
  return 0;
}

HRESULT CTorches::Render() {
  if (!device) return 1;
  D3DXMATRIX saved;
  device->GetTransform(D3DTS_WORLD, &saved);
  const D3DXVECTOR3 centre = TorchCentre();
  for (size_t j = 0; j < torchMeshes.size(); ++j) {
    if (!visible[j]) continue;
    const CFrameMesh& torch = *torchMeshes[j];
    D3DXVECTOR3 points[2];
    TorchFlamePoints(torch.GetMeshBox(), Translation(torch.GetWorldMatrix()), centre, 0.9f, points);
    for (const D3DXVECTOR3& point : points) {
      // The leftmost matrix acts first: the flame is moved to its point in mesh coordinates, then
      // placed by the mesh's frame. The other order would shift it along the world axes, and a
      // turned bracket would lose its flames.
      const D3DXMATRIX world = Translation(point) * torch.GetWorldMatrix();
      device->SetTransform(D3DTS_WORLD, &world);
      flame->Render();
    }
  }
  const D3DXMATRIX stretch = Scaling(2.5f, 1.5f, 2.5f);
  for (size_t i = 0; i < fireplaceMeshes.size(); ++i) {
    // Fireplace flags follow the torch flags: with 4 torches, the second fireplace is visible[5].
    if (!visible[torchMeshes.size() + i]) continue;
    const D3DXMATRIX world = stretch * fireplaceMeshes[i]->GetWorldMatrix();
    device->SetTransform(D3DTS_WORLD, &world);
    flame->Render();
  }
  device->SetTransform(D3DTS_WORLD, &saved);
  return 0;
}

// A camera-facing square of side 2 × flicker over each torch flame, and one and a half
// times that, 10 units above its origin, over each fireplace.
HRESULT CTorches::RenderHalos() {
  // Having no device counts as success here, unlike in Render.
  if (!device) return 0;
  D3DXMATRIX saved, view;
  device->GetTransform(D3DTS_WORLD, &saved);
  device->GetTransform(D3DTS_VIEW, &view);
  // The flicker is the half side of the square, so 40 gives a square 80 wide. It is 0 until the
  // first FrameMove, and the halos then shrink to a point.
  const D3DXMATRIX size = Scaling(flicker, flicker, flicker);

  device->SetRenderState(D3DRS_LIGHTING, FALSE);
  // The halos overlap and are blended additively, so none may write depth and hide another drawn
  // after it.
  device->SetRenderState(D3DRS_ZWRITEENABLE, FALSE);
  SetAdditiveEffectStates(device);
  device->SetVertexShader(kEffectVertexFvf);
  device->SetTexture(0, haloTexture);

  const D3DXVECTOR3 centre = TorchCentre();
  // Each halo faces the camera however its fire's frame is turned.
  for (const CFrameMesh* torch : torchMeshes) {
    const D3DXMATRIX facing = size * CameraFacingRotation(view, torch->GetWorldMatrix());
    D3DXVECTOR3 points[2];
    TorchFlamePoints(torch->GetMeshBox(), Translation(torch->GetWorldMatrix()), centre, 1.4f, points);
    for (const D3DXVECTOR3& point : points) {
      // Scaling and turning come before the move to the flame point, so the halo pulses about the
      // flame. Scaling after the move would also multiply the point's offset.
      const D3DXMATRIX world = facing * Translation(point) * torch->GetWorldMatrix();
      device->SetTransform(D3DTS_WORLD, &world);
      device->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, haloQuad, sizeof(EffectVertex));
    }
  }
  const D3DXMATRIX wide = Scaling(1.5f, 1.5f, 1.5f) * size;
  const D3DXMATRIX lift = Translation(D3DXVECTOR3(0.0f, 10.0f, 0.0f));
  for (const CFrameMesh* fireplace : fireplaceMeshes) {
    const D3DXMATRIX& placement = fireplace->GetWorldMatrix();
    // The lift follows the camera-facing turn, so the 10 units run along the fireplace's own y
    // axis and not along the camera's up direction.
    const D3DXMATRIX world = wide * CameraFacingRotation(view, placement) * lift * placement;
    device->SetTransform(D3DTS_WORLD, &world);
    device->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, haloQuad, sizeof(EffectVertex));
  }

  device->SetTransform(D3DTS_WORLD, &saved);
  // These states are set to fixed values, not to what they were on entry. The halo texture and
  // vertex format stay set.
  device->SetRenderState(D3DRS_ZWRITEENABLE, TRUE);
  device->SetRenderState(D3DRS_LIGHTING, TRUE);
  device->SetRenderState(D3DRS_ALPHABLENDENABLE, FALSE);
  return 0;
}
