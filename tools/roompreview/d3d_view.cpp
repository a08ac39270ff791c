#include "tools/roompreview/d3d_view.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>

#include <stb_image_write.h>

#include "app/device_state.h"
#include "effects/random.h"
#include "platform/d3d8.h"
#include "platform/d3dx8.h"
#include "scene/room_scene.h"
#include "tests/support/test_device.h"

namespace roompreview {

namespace {

// The media folder the scene's sources read; the sources are plain functions.
std::string g_media;

bool ReadMediaFile(const char* name, BYTE** data, DWORD* size) {
  std::ifstream in(g_media + "/" + name, std::ios::binary);
  const std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (bytes.empty()) return false;
  *data = static_cast<BYTE*>(std::malloc(bytes.size()));
  if (*data == nullptr) return false;
  std::memcpy(*data, bytes.data(), bytes.size());
  *size = static_cast<DWORD>(bytes.size());
  return true;
}

HRESULT LoadMediaTexture(IDirect3DDevice8* device, const char* name, IDirect3DTexture8** texture) {
  return LoadTextureFrom(ReadMediaFile, device, name, texture);
}

// The light-map image every shot shows (the sixth of each set), as long as the scene
// is not moved on.
constexpr int kLightMapImage = 5;
// A shot's animation is played in steps no longer than this, as the saver's frames are.
constexpr float kLongestStep = 0.1f;

bool WriteShot(IDirect3DDevice8* device, int width, int height, const std::string& path) {
  const velmora::test::BackBufferPixels pixels = velmora::test::ReadBackBuffer(device);
  std::vector<uint8_t> rgb(size_t(width) * height * 3);
  for (size_t i = 0; i < pixels.argb.size() && i * 3 < rgb.size(); ++i) {
    const DWORD px = pixels.argb[i];
    rgb[i * 3] = uint8_t(px >> 16), rgb[i * 3 + 1] = uint8_t(px >> 8), rgb[i * 3 + 2] = uint8_t(px);
  }
  if (!stbi_write_png(path.c_str(), width, height, 3, rgb.data(), width * 3)) {
    std::fprintf(stderr, "velmora-roompreview: cannot write %s\n", path.c_str());
    return false;
  }
  return true;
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
  // The render state and projection a saver run starts from.
  SetDefaultRenderState(device);
  SetRoomTransforms(device);

  bool ok = true;
  CRoomScene scene(SceneSources{ReadMediaFile, LoadMediaTexture});
  crt::srand(1);  // the same pictures at every run
  scene.InitDeviceObjects(device);
  scene.SetFlickerState(kLightMapImage, kLightMapImage, 0.0f);
  for (const Shot& shot : shots) {
    // A shot may ask for the room's animation to have run for a while first.
    if (shot.time > 0) {
      const int steps = static_cast<int>(std::ceil(shot.time / kLongestStep));
      for (int i = 0; i < steps; ++i) scene.FrameMove(shot.time / static_cast<float>(steps));
    }
    const D3DXVECTOR3 eye(shot.eye.x, shot.eye.y, shot.eye.z), at(shot.at.x, shot.at.y, shot.at.z), up(0, 1, 0);
    D3DXMATRIX view;
    D3DXMatrixLookAtLH(&view, &eye, &at, &up);
    device->SetTransform(D3DTS_VIEW, &view);
    device->BeginScene();
    device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0, 1.0f, 0);
    scene.Render();
    device->EndScene();
    ok &= WriteShot(device, width, height, shot.path);
  }
  device->SetTexture(0, nullptr);
  device->SetTexture(1, nullptr);
  scene.DeleteDeviceObjects();
  return ok;
}

}  // namespace roompreview
