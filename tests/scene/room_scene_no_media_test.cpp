// A scene in a program without the scene archive: no room model, no light maps, no
// textures. It still initialises, runs and draws (nothing) without failing.
#include <gtest/gtest.h>

#include "scene/room_scene.h"
#include "tests/support/test_device.h"

namespace {

TEST(RoomSceneWithoutMedia, InitialisesRunsAndDrawsNothing) {
  VELMORA_REQUIRE_DEVICE(t);
  CRoomScene scene;
  EXPECT_EQ(scene.InitDeviceObjects(t.device), 0);
  EXPECT_TRUE(scene.AllMeshes().empty());
  EXPECT_TRUE(scene.RestGroup().empty());
  for (int slot = 0; slot < kLightMapSlots; ++slot) EXPECT_EQ(scene.LightMap(slot), nullptr) << slot;
  IDirect3DTexture8* texture = nullptr;
  EXPECT_EQ(LoadSceneTexture(t.device, "floor2.jpg", &texture), E_FAIL);
  EXPECT_EQ(texture, nullptr);

  for (int frame = 0; frame < 5; ++frame) {
    scene.FrameMove(0.2f);
    t.device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0, 1.0f, 0);
    t.device->BeginScene();
    EXPECT_EQ(scene.Render(), 0);
    t.device->EndScene();
  }
  EXPECT_EQ(t.Pixel(32, 32) & 0xFFFFFF, 0u);
  EXPECT_EQ(scene.CellCount(), 0);
  EXPECT_EQ(scene.DeleteDeviceObjects(), 0);
}

}  // namespace
