#include "tools/roompreview/d3d_view.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>

#include <stb_image_write.h>

#include "model/xfile_scene.h"
#include "platform/d3d8.h"
#include "platform/d3dx8.h"
#include "platform/win32.h"
#include "tests/support/test_device.h"

namespace roompreview {

namespace {

std::string g_media;

std::vector<uint8_t> ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<uint8_t>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

HRESULT LoadMediaTexture(IDirect3DDevice8* device, const char* name, IDirect3DTexture8** texture) {
  std::vector<uint8_t> bytes = ReadFile(g_media + "/" + name);
  if (bytes.empty()) return E_FAIL;
  return D3DXCreateTextureFromFileInMemory(device, bytes.data(), UINT(bytes.size()), texture);
}

const char* const kWallShields[4][9] = {
    {"s_shield01", "s_shield", "Swords02", "Swords01", nullptr},
    {"RoundShield14", "BigShield13", "RoundShield17", "BigShield17", "RoundShield21", "BigShield21",
     "RoundShield22", "BigShield22", nullptr},
    {nullptr},
    {"BigShield26", "RoundShield26", "BigShield27", "RoundShield27", "BigShield28", "RoundShield28",
     "BigShield29", "RoundShield29", nullptr},
};

bool Has(const char* name, const char* part) { return name && std::strstr(name, part); }

// The light-map texture transform for one surface (inverse view, box frame, turn, offset).
void SetLightMapProjection(IDirect3DDevice8* device, const CFrameMesh& object) {
  D3DXMATRIX view, vinv, s, t, a, r, off, tex;
  device->GetTransform(D3DTS_VIEW, &view);
  D3DXMatrixInverse(&vinv, nullptr, &view);
  const float* box = object.GetMeshBox();
  D3DXVECTOR3 size(box[3] - box[0], box[4] - box[1], box[5] - box[2]);
  D3DXVECTOR3 centre(box[0] + size.x / 2, box[1] + size.y / 2, box[2] + size.z / 2);
  float m = size.x < size.y ? size.x : size.y;
  float* thin = size.x < size.y ? &size.x : &size.y;
  if (!(m < size.z)) {
    thin = &size.z;
    m = size.z;
  }
  if (m == size.y)
    D3DXMatrixRotationX(&r, D3DX_PI / 2);
  else if (m == size.x)
    D3DXMatrixRotationY(&r, D3DX_PI / 2);
  else
    D3DXMatrixRotationZ(&r, 0);
  *thin = 1.0f;
  size.y = -size.y;
  D3DXMatrixScaling(&s, size.x, size.y, size.z);
  D3DXMatrixTranslation(&t, centre.x, centre.y, centre.z);
  D3DXMATRIX st = s * t * object.GetWorldMatrix();
  D3DXMatrixInverse(&a, nullptr, &st);
  D3DXMatrixTranslation(&off, 0.5f, 0.5f, 0);
  tex = vinv * a * r * off;
  device->SetTransform(D3DTS_TEXTURE1, &tex);
  device->SetTextureStageState(1, D3DTSS_TEXTURETRANSFORMFLAGS, D3DTTFF_COUNT3);
  device->SetTextureStageState(1, D3DTSS_TEXCOORDINDEX, D3DTSS_TCI_CAMERASPACEPOSITION);
  device->SetTextureStageState(1, D3DTSS_ADDRESSU, D3DTADDRESS_BORDER);
  device->SetTextureStageState(1, D3DTSS_ADDRESSV, D3DTADDRESS_BORDER);
}

void SetupLights(IDirect3DDevice8* device, D3DXVECTOR3 centre) {
  D3DLIGHT8 l{};
  D3DXVECTOR3 d(0, -1, 0.1f);
  D3DXVec3Normalize(&d, &d);
  l.Type = D3DLIGHT_DIRECTIONAL;
  l.Diffuse = {1, 1, 1, 1};
  l.Specular = {1, 1, 1, 1};
  l.Ambient = {0.3f, 0.3f, 0, 1};
  l.Direction = d;
  l.Position = {centre.x, centre.y + 800, centre.z};
  l.Range = 10000;
  l.Falloff = 1;
  l.Attenuation0 = 1;
  l.Theta = 0.44879895f;
  l.Phi = 1.0471976f;
  device->SetLight(0, &l);
  device->LightEnable(0, TRUE);
  const float i = 0.5f;
  l.Type = D3DLIGHT_POINT;
  l.Position = centre;
  l.Diffuse = {i, i, i, 1};
  l.Ambient = {i, 0, 0, 1};
  device->SetLight(1, &l);
  device->LightEnable(1, TRUE);
}

}  // namespace

bool RenderThroughDirect3D(const std::string& media, int width, int height, const std::vector<Shot>& shots) {
  g_media = media;
  velmora::test::DeviceWindow host(width, height);
  D3DPRESENT_PARAMETERS p = velmora::test::PresentParameters(width, height, D3DFMT_D24S8);
  p.hDeviceWindow = host.window;
  p.Windowed = FALSE;
  if (FAILED(host.CreateDevice(&p))) {
    std::fprintf(stderr, "velmora-roompreview: no Direct3D device\n");
    return false;
  }
  IDirect3DDevice8* device = host.device;

  bool ok = true;
  {
    CXFileScene scene;
    scene.SetTextureLoader(LoadMediaTexture);
    scene.InitDeviceObjects(device);
    std::vector<uint8_t> x = ReadFile(media + "/velmora_room.X");
    scene.LoadFromMemory(x.data(), x.size());
    std::vector<CFrameMesh> all;
    scene.CollectMeshes(all, nullptr);
    for (CFrameMesh& m : all) {
      m.Partition(scene.GetRadius() / 2);
      for (int i = 0; i < m.GetMaterialCount(); ++i) m.GetMaterial(i)->Ambient = {1, 1, 1, m.GetMaterial(i)->Ambient.a};
    }
    std::vector<CFrameMesh*> walls, arches, floor, dome, shields[4], rest, gems, dragon, banners;
    for (CFrameMesh& m : all) {
      const char* n = m.GetName();
      bool mapped = false;
      if (Has(n, "wall")) walls.push_back(&m), mapped = true;
      if (Has(n, "arches")) arches.push_back(&m), mapped = true;
      if (n && (!std::strcmp(n, "floor") || !std::strcmp(n, "gold"))) floor.push_back(&m), mapped = true;
      if (n && !std::strcmp(n, "dome")) dome.push_back(&m), mapped = true;
      for (int w = 0; w < 4; ++w)
        for (const char* const* s = kWallShields[w]; *s; ++s)
          if (n && !std::strcmp(n, *s)) shields[w].push_back(&m), mapped = true;
      if (Has(n, "giantgem"))
        gems.push_back(&m);
      else if (Has(n, "Draco"))
        dragon.push_back(&m);
      else if (Has(n, "banner"))
        banners.push_back(&m);
      else if (!mapped)
        rest.push_back(&m);
    }
    IDirect3DTexture8 *floorMap = nullptr, *wall1 = nullptr, *wall2 = nullptr, *ceiling = nullptr;
    LoadMediaTexture(device, "floor_IL0006.jpg", &floorMap);
    LoadMediaTexture(device, "wall1_IL0006.jpg", &wall1);
    LoadMediaTexture(device, "wall2_IL0006.jpg", &wall2);
    LoadMediaTexture(device, "ceiling_IL0006.jpg", &ceiling);

    D3DXMATRIX proj, identity;
    D3DXMatrixPerspectiveFovLH(&proj, D3DX_PI / 4, float(width) / float(height), 10, 1500);
    D3DXMatrixIdentity(&identity);
    for (const Shot& shot : shots) {
      // A shot may ask for the room's animation to have run for a while first.
      if (shot.time > 0) scene.FrameMove(shot.time);
      D3DXVECTOR3 eye(shot.eye.x, shot.eye.y, shot.eye.z), at(shot.at.x, shot.at.y, shot.at.z), up(0, 1, 0);
      D3DXMATRIX view;
      D3DXMatrixLookAtLH(&view, &eye, &at, &up);
      device->SetTransform(D3DTS_PROJECTION, &proj);
      device->SetTransform(D3DTS_VIEW, &view);
      device->SetTransform(D3DTS_WORLD, &identity);
      device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0, 1.0f, 0);
      device->BeginScene();
      device->SetRenderState(D3DRS_ZENABLE, TRUE);
      device->SetRenderState(D3DRS_LIGHTING, TRUE);
      device->SetRenderState(D3DRS_CULLMODE, D3DCULL_CCW);
      device->SetRenderState(D3DRS_ALPHABLENDENABLE, FALSE);
      device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_MODULATE);
      device->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
      device->SetTextureStageState(0, D3DTSS_COLORARG2, D3DTA_DIFFUSE);
      device->SetTextureStageState(0, D3DTSS_MINFILTER, D3DTEXF_LINEAR);
      device->SetTextureStageState(0, D3DTSS_MAGFILTER, D3DTEXF_LINEAR);
      device->SetTextureStageState(0, D3DTSS_MIPFILTER, D3DTEXF_LINEAR);
      // As the saver's frames find it once its particles have drawn: alpha = texture x diffuse.
      device->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_MODULATE);
      device->SetTextureStageState(0, D3DTSS_ALPHAARG1, D3DTA_TEXTURE);
      device->SetTextureStageState(0, D3DTSS_ALPHAARG2, D3DTA_DIFFUSE);
      scene.UpdateFramesFromWorld();
      SetupLights(device, scene.GetCenter());

      // Light-mapped surfaces: texture times light map, unlit.
      device->SetTextureStageState(1, D3DTSS_COLOROP, D3DTOP_MODULATE);
      device->SetTextureStageState(1, D3DTSS_COLORARG1, D3DTA_TEXTURE);
      device->SetTextureStageState(1, D3DTSS_COLORARG2, D3DTA_CURRENT);
      device->SetTextureStageState(1, D3DTSS_ALPHAOP, D3DTOP_DISABLE);
      device->SetTextureStageState(1, D3DTSS_MINFILTER, D3DTEXF_LINEAR);
      device->SetTextureStageState(1, D3DTSS_MAGFILTER, D3DTEXF_LINEAR);
      device->SetRenderState(D3DRS_LIGHTING, FALSE);
      device->SetTexture(1, wall1);
      for (int i = 3; i >= 0; --i) {
        if (i >= int(walls.size()) || i >= int(arches.size())) continue;
        SetLightMapProjection(device, *walls[i]);
        if (i == 0) device->SetTexture(1, wall2);
        device->SetTransform(D3DTS_WORLD, &walls[i]->GetWorldMatrix());
        walls[i]->DrawSubsets(device, true, true, nullptr);
        device->SetTransform(D3DTS_WORLD, &arches[i]->GetWorldMatrix());
        arches[i]->DrawSubsets(device, true, true, nullptr);
        for (CFrameMesh* s : shields[i]) scene.RenderMesh(*s);
      }
      for (auto [group, map] : {std::pair{&floor, floorMap}, std::pair{&dome, ceiling}}) {
        if (group->empty()) continue;
        device->SetTexture(1, map);
        SetLightMapProjection(device, *(*group)[0]);
        for (CFrameMesh* m : *group) {
          device->SetTransform(D3DTS_WORLD, &m->GetWorldMatrix());
          m->DrawSubsets(device, true, true, nullptr);
        }
      }
      device->SetTextureStageState(1, D3DTSS_TEXCOORDINDEX, 0);
      device->SetTextureStageState(1, D3DTSS_TEXTURETRANSFORMFLAGS, D3DTTFF_DISABLE);
      device->SetTextureStageState(1, D3DTSS_COLOROP, D3DTOP_DISABLE);
      device->SetRenderState(D3DRS_LIGHTING, TRUE);

      for (CFrameMesh* m : rest) scene.RenderMesh(*m);
      for (CFrameMesh* m : dragon) scene.RenderMesh(*m);
      device->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
      device->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
      device->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
      for (CFrameMesh* m : gems) scene.RenderMesh(*m);
      for (CFrameMesh* m : banners) scene.RenderMesh(*m);
      device->SetRenderState(D3DRS_ALPHABLENDENABLE, FALSE);
      device->EndScene();

      const velmora::test::BackBufferPixels pixels = velmora::test::ReadBackBuffer(device);
      std::vector<uint8_t> rgb(size_t(width) * height * 3);
      for (size_t i = 0; i < pixels.argb.size() && i * 3 < rgb.size(); ++i) {
        const DWORD px = pixels.argb[i];
        rgb[i * 3] = uint8_t(px >> 16), rgb[i * 3 + 1] = uint8_t(px >> 8), rgb[i * 3 + 2] = uint8_t(px);
      }
      if (!stbi_write_png(shot.path.c_str(), width, height, 3, rgb.data(), width * 3)) {
        std::fprintf(stderr, "velmora-roompreview: cannot write %s\n", shot.path.c_str());
        ok = false;
      }
    }
    for (IDirect3DTexture8* t : {floorMap, wall1, wall2, ceiling})
      if (t) t->Release();
    device->SetTexture(0, nullptr);
    device->SetTexture(1, nullptr);
    scene.DeleteDeviceObjects();
  }
  return ok;
}

}  // namespace roompreview
