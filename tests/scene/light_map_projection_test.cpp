// The light-map projection: which axis of a surface's box is thin, and where a known
// world point falls on the light map, through the view the camera happens to have.
#include <gtest/gtest.h>

#include "scene/room_scene.h"

namespace {

// The light-map (u, v) of a world point, fed in as the device does: in camera space.
D3DXVECTOR2 TexelOf(const float box[6], const D3DXMATRIX& world, const D3DXMATRIX& view, D3DXVECTOR3 point) {
  D3DXMATRIX texture;
  LightMapTextureMatrix(box, world, view, &texture);
  D3DXVECTOR3 cameraSpace;
  D3DXVec3TransformCoord(&cameraSpace, &point, &view);
  D3DXVECTOR4 uv;
  D3DXVec3Transform(&uv, &cameraSpace, &texture);
  return D3DXVECTOR2(uv.x, uv.y);
}

TEST(LightMapProjection, KnownPointsOfEachThinAxis) {
  D3DXMATRIX identity, view, moved;
  D3DXMatrixIdentity(&identity);
  const D3DXVECTOR3 eye(30, 80, -200), at(0, 20, 40), up(0, 1, 0);
  D3DXMatrixLookAtLH(&view, &eye, &at, &up);
  D3DXMatrixTranslation(&moved, 500, 0, -20);
  const struct {
    const char* what;
    float box[6];
    const D3DXMATRIX* world;
    D3DXVECTOR3 point;  // in the mesh's own coordinates
    float u, v;
  } cases[] = {
      // A wall (thin z): u along x, v down from the top.
      {"wall", {0, 0, 0, 100, 50, 2}, &identity, {25, 40, 1}, 0.25f, 0.2f},
      {"wall, top left", {0, 0, 0, 100, 50, 2}, &identity, {0, 50, 0}, 0.0f, 0.0f},
      {"wall, placed", {0, 0, 0, 100, 50, 2}, &moved, {75, 10, 2}, 0.75f, 0.8f},
      // A floor (thin y, turned about x): u along x, v from the far edge.
      {"floor", {0, 0, 0, 200, 2, 100}, &identity, {50, 1, 25}, 0.25f, 0.75f},
      // A side wall (thin x, turned about y).
      {"side wall", {0, 0, 0, 2, 50, 100}, &identity, {1, 40, 25}, 0.25f, 0.2f},
      // x and y equal and below z: y is the thin axis, as with the floor.
      {"tie", {0, 0, 0, 10, 10, 50}, &identity, {5, 3, 40}, 0.5f, 0.2f},
  };
  for (const auto& c : cases) {
    D3DXVECTOR3 world;
    D3DXVec3TransformCoord(&world, &c.point, c.world);
    const D3DXVECTOR2 uv = TexelOf(c.box, *c.world, view, world);
    EXPECT_NEAR(uv.x, c.u, 1e-4f) << c.what;
    EXPECT_NEAR(uv.y, c.v, 1e-4f) << c.what;
  }
}

// The map falls straight through the thin axis: moving along it changes nothing.
TEST(LightMapProjection, TheThinAxisDoesNotMoveTheTexel) {
  D3DXMATRIX identity;
  D3DXMatrixIdentity(&identity);
  const struct {
    float box[6];
    D3DXVECTOR3 step;
  } cases[] = {{{0, 0, 0, 100, 50, 2}, {0, 0, 7}}, {{0, 0, 0, 200, 2, 100}, {0, 9, 0}},
               {{0, 0, 0, 2, 50, 100}, {5, 0, 0}}, {{0, 0, 0, 10, 10, 50}, {0, 4, 0}}};
  for (const auto& c : cases) {
    const D3DXVECTOR3 point(1, 1, 1);
    const D3DXVECTOR2 a = TexelOf(c.box, identity, identity, point);
    const D3DXVECTOR2 b = TexelOf(c.box, identity, identity, point + c.step);
    EXPECT_NEAR(a.x, b.x, 1e-4f);
    EXPECT_NEAR(a.y, b.y, 1e-4f);
  }
}

}  // namespace
