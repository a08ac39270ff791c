#include <gtest/gtest.h>

#include <cmath>

#include "scene/track_player.h"

namespace {

D3DXVECTOR3 Through(const D3DXMATRIX& m, const D3DXVECTOR3& p) {
  D3DXVECTOR3 out;
  D3DXVec3TransformCoord(&out, &p, &m);
  return out;
}

void ExpectOrthonormal(const D3DXMATRIX& m) {
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) {
      float dot = 0;
      for (int k = 0; k < 3; ++k) dot += m.m[k][i] * m.m[k][j];
      EXPECT_NEAR(dot, i == j ? 1.0f : 0.0f, 1e-5) << i << "," << j;
    }
}

}  // namespace

TEST(TrackView, MatchesTheD3DXLookAtForOrdinaryViews) {
  const D3DXVECTOR3 up(0, 1, 0);
  const D3DXVECTOR3 cases[][2] = {
      {{0, 0, 0}, {0, 0, 1}},
      {{-280, 170, -300}, {0, 90, 0}},
      {{10, 20, 30}, {10.5f, 25, 29}},
  };
  for (const auto& c : cases) {
    D3DXMATRIX expected;
    D3DXMatrixLookAtLH(&expected, &c[0], &c[1], &up);
    const D3DXMATRIX view = LookAtView(c[0], c[1], up);
    for (int i = 0; i < 16; ++i) EXPECT_NEAR((&view._11)[i], (&expected._11)[i], 1e-3) << i;
  }
}

TEST(TrackView, DegenerateViews) {
  const D3DXVECTOR3 eye(5, 6, 7), up(0, 1, 0);
  // Looking straight up or down: up is parallel to the view, (0, 0, 1) stands in.
  for (float sign : {1.0f, -1.0f}) {
    const D3DXMATRIX view = LookAtView(eye, eye + D3DXVECTOR3(0, sign, 0), up);
    ExpectOrthonormal(view);
    const D3DXVECTOR3 ahead = Through(view, eye + D3DXVECTOR3(0, 3 * sign, 0));
    EXPECT_NEAR(ahead.x, 0, 1e-5);
    EXPECT_NEAR(ahead.y, 0, 1e-5);
    EXPECT_NEAR(ahead.z, 3, 1e-5);
  }
  // Looking at the eye itself: the identity.
  D3DXMATRIX identity;
  D3DXMatrixIdentity(&identity);
  EXPECT_EQ(LookAtView(eye, eye, up), identity);
}

TEST(TrackView, ViewFromThePlayersPose) {
  // A player without tracks stands at the origin with yaw 0 and pitch 0: it looks along +x.
  CTrackPlayer player;
  const D3DXMATRIX view = ViewFromPlayer(player);
  ExpectOrthonormal(view);
  const D3DXVECTOR3 ahead = Through(view, D3DXVECTOR3(4, 0, 0));
  EXPECT_NEAR(ahead.z, 4, 1e-5);
  EXPECT_NEAR(ahead.x, 0, 1e-5);
  const D3DXVECTOR3 above = Through(view, D3DXVECTOR3(0, 2, 0));
  EXPECT_NEAR(above.y, 2, 1e-5);
  // +z lies to the left of a left-handed view along +x.
  EXPECT_LT(Through(view, D3DXVECTOR3(0, 0, 1)).x, 0);
}
