#include "scene/camera.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

D3DXMATRIX Identity() {
  D3DXMATRIX m;
  D3DXMatrixIdentity(&m);
  return m;
}

// A perspective projection with both scales 1 (90 degrees each way), near 10, far 1500:
// its side planes are exactly x = +-z and y = +-z, so points can sit exactly on them.
D3DXMATRIX SquareProjection() {
  D3DXMATRIX m = Identity();
  const float q = 1500.0f / (1500.0f - 10.0f);
  m._33 = q;
  m._34 = 1.0f;
  m._43 = -q * 10.0f;
  m._44 = 0.0f;
  return m;
}

// The eight corners of an axis-aligned box.
struct Box {
  float corners[8][3];
};

Box MakeBox(float x0, float y0, float z0, float x1, float y1, float z1) {
  Box b{};
  for (int i = 0; i < 8; ++i) {
    b.corners[i][0] = (i & 1) ? x1 : x0;
    b.corners[i][1] = (i & 2) ? y1 : y0;
    b.corners[i][2] = (i & 4) ? z1 : z0;
  }
  return b;
}

}  // namespace

// The room's camera (eye at the origin looking along +z) gives planes known in closed form.
TEST(Camera, PlanesOfTheRoomProjectionInOrderAndNormalised) {
  CCamera camera(4.0f / 3.0f, 0.7853982f, 10.0f, 1500.0f);
  const float ys = 1.0f / std::tan(0.7853982f / 2.0f);
  const float xs = ys / (4.0f / 3.0f);
  const float q = 1500.0f / 1490.0f;
  const float expected[6][4] = {
      {-xs / std::hypot(xs, 1.0f), 0, 1 / std::hypot(xs, 1.0f), 0},  // right
      {xs / std::hypot(xs, 1.0f), 0, 1 / std::hypot(xs, 1.0f), 0},   // left
      {0, ys / std::hypot(ys, 1.0f), 1 / std::hypot(ys, 1.0f), 0},   // bottom
      {0, -ys / std::hypot(ys, 1.0f), 1 / std::hypot(ys, 1.0f), 0},  // top
      {0, 0, -1, 1500},  // far (1 - q cancels in single precision: d is good to 0.02)
      {0, 0, 1, -10 * q / (1 + q)},                                  // near, behind z = 10
  };
  for (int p = 0; p < 6; ++p) {
    const D3DXPLANE& plane = camera.PlaneAt(p);
    EXPECT_NEAR(plane.a, expected[p][0], 1e-5) << "plane " << p;
    EXPECT_NEAR(plane.b, expected[p][1], 1e-5) << "plane " << p;
    EXPECT_NEAR(plane.c, expected[p][2], 1e-5) << "plane " << p;
    EXPECT_NEAR(plane.d, expected[p][3], 2e-2) << "plane " << p;
  }
}

// The planes follow the view into world space: a camera moved to (100, 0, 0) and turned to
// look along -x has its near plane facing -x through a point just in front of the eye.
TEST(Camera, PlanesFollowTheView) {
  CCamera camera(1.0f, 0.7853982f, 10.0f, 1500.0f);
  D3DXMATRIX view, projection;
  const D3DXVECTOR3 eye(100, 0, 0), at(0, 0, 0), up(0, 1, 0);
  D3DXMatrixLookAtLH(&view, &eye, &at, &up);
  D3DXMatrixPerspectiveFovLH(&projection, 0.7853982f, 1.0f, 10.0f, 1500.0f);
  camera.SetTransforms(view, projection);
  const D3DXPLANE& nearPlane = camera.PlaneAt(CCamera::kNear);
  EXPECT_NEAR(nearPlane.a, -1.0f, 1e-5);
  EXPECT_NEAR(nearPlane.b, 0.0f, 1e-5);
  EXPECT_NEAR(nearPlane.c, 0.0f, 1e-5);
  EXPECT_NEAR(-nearPlane.d / nearPlane.a, 100.0f - 5.0168f, 1e-2);

  EXPECT_EQ(camera.IsBoxVisible(MakeBox(-10, -10, -10, 10, 10, 10).corners), 1);
  EXPECT_EQ(camera.IsBoxVisible(MakeBox(150, -10, -10, 170, 10, 10).corners), 0);  // behind
}

TEST(Camera, BoxTests) {
  CCamera camera(1.0f, 0.7853982f, 10.0f, 1500.0f);
  camera.SetTransforms(Identity(), SquareProjection());

  // A flat box whose eight corners all lie exactly on the right plane x = z.
  Box onPlane{};
  for (int i = 0; i < 8; ++i) {
    const float t = (i & 1) ? 200.0f : 100.0f;
    onPlane.corners[i][0] = t;
    onPlane.corners[i][1] = (i & 2) ? 5.0f : -5.0f;
    onPlane.corners[i][2] = t;
  }
  // The same box pushed one unit out through that plane.
  Box pastPlane = onPlane;
  for (auto& c : pastPlane.corners) c[0] += 1.0f;

  struct Case {
    const char* name;
    Box box;
    int visible;
  } const cases[] = {
      {"inside", MakeBox(-10, -10, 100, 10, 10, 120), 1},
      {"corners exactly on the right plane", onPlane, 1},
      {"just outside the right plane", pastPlane, 0},
      {"straddling the left plane", MakeBox(-300, -10, 100, -50, 10, 120), 1},
      {"wholly behind the eye", MakeBox(-10, -10, -120, 10, 10, -20), 0},
      {"behind the eye and wide", MakeBox(-500, -500, -120, 500, 500, -20), 0},
      {"between the eye and the near plane", MakeBox(-1, -1, 6, 1, 1, 8), 1},
      {"beyond the far plane", MakeBox(-10, -10, 1600, 10, 10, 1700), 0},
      {"outside the right and top planes", MakeBox(150, 150, 100, 160, 160, 120), 0},
  };
  for (const Case& c : cases) EXPECT_EQ(camera.IsBoxVisible(c.box.corners), c.visible) << c.name;
}
