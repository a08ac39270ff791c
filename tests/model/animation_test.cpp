// Key playback: the key search (wrap, one-key lists, exact keys) and the two ways keys set
// the driven frame (matrix keys, or scale/rotation/position keys).
#include <gtest/gtest.h>

#include <cmath>

#include "model/xfile_scene.h"

namespace {

constexpr float kEps = 1e-4f;

struct TimedKey {
  uint32_t time;
};

TEST(KeySearch, FindsTheSpanAndWraps) {
  const TimedKey two[] = {{0}, {16160}};
  const TimedKey three[] = {{0}, {100}, {300}};
  const TimedKey one[] = {{50}};
  const TimedKey atZero[] = {{0}};
  struct Case {
    const char* name;
    const TimedKey* keys;
    unsigned count;
    float time;
    unsigned i1, i2;
    float s;
  } cases[] = {
      {"start gives the first key", two, 2, 0.0f, 0, 1, 0.0f},
      {"the loop length wraps to 0", two, 2, 16160.0f, 0, 1, 0.0f},
      {"halfway", two, 2, 8080.0f, 0, 1, 0.5f},
      {"second loop", two, 2, 16160.0f + 4040.0f, 0, 1, 0.25f},
      {"inner span", three, 3, 200.0f, 1, 2, 0.5f},
      {"exactly on an inner key", three, 3, 100.0f, 1, 2, 0.0f},
      {"one key", one, 1, 1234.0f, 0, 0, 0.0f},
      {"one key at zero", atZero, 1, 77.0f, 0, 0, 0.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const KeySpan span = FindKeySpan(c.keys, c.count, c.time);
    EXPECT_EQ(c.i1, span.i1);
    EXPECT_EQ(c.i2, span.i2);
    EXPECT_NEAR(c.s, span.s, 1e-6f);
  }
}

void ExpectMatrixNear(const D3DXMATRIX& a, const D3DXMATRIX& b) {
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c) EXPECT_NEAR(a.m[r][c], b.m[r][c], kEps) << r << "," << c;
}

// An animation frame driving `target`.
struct Rig {
  XFrame target;
  XFrame animation;
  Rig() { animation.driven = &target; }
  ~Rig() { animation.driven = nullptr; }
};

TEST(KeyPlayback, MatrixKeysInterpolateRotationAndPosition) {
  Rig rig;
  D3DXMATRIX a, b;
  D3DXMatrixRotationY(&a, 0.0f);
  a._41 = 0;
  D3DXMatrixRotationY(&b, 1.0f);
  b._41 = 8;
  b._42 = 4;
  rig.animation.matrixKeys = new MatrixKey[2]{{0, a}, {16160, b}};
  rig.animation.matrixKeyCount = 2;

  rig.animation.ApplyKeys(0.0f);
  ExpectMatrixNear(a, rig.target.transform);
  rig.animation.ApplyKeys(16160.0f);  // wraps to the first key
  ExpectMatrixNear(a, rig.target.transform);

  rig.animation.ApplyKeys(8080.0f);
  D3DXMATRIX half;
  D3DXMatrixRotationY(&half, 0.5f);
  // With two keys i0 = i1 and i3 = i2, so both tangents are 0 and the midpoint is halfway.
  half._41 = 4;
  half._42 = 2;
  ExpectMatrixNear(half, rig.target.transform);

  // Scaling in a key matrix is dropped: only its rotation and translation play.
  MatrixKey scaled[1] = {{0, b}};
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 3; ++c) scaled[0].matrix.m[r][c] *= 3.0f;
  Rig still;
  still.animation.matrixKeys = new MatrixKey[1]{scaled[0]};
  still.animation.matrixKeyCount = 1;
  still.animation.ApplyKeys(500.0f);
  ExpectMatrixNear(b, still.target.transform);
}

TEST(KeyPlayback, SeparateKeysComposeScaleRotationTranslation) {
  const float kAngle = 0.8f;
  // The file stores rotations the other way round: the conjugate of D3DX's quaternion.
  D3DXQUATERNION q;
  D3DXVECTOR3 y(0, 1, 0);
  D3DXQuaternionRotationAxis(&q, &y, -kAngle);
  struct Case {
    const char* name;
    bool scale, rotation, position;
  } cases[] = {
      {"all three", true, true, true},
      {"rotation only keeps the file translation", false, true, false},
      {"scale and position", true, false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Rig rig;
    D3DXMatrixTranslation(&rig.target.fileTransform, 7, 8, 9);
    D3DXMATRIX expected, step;
    D3DXMatrixIdentity(&expected);
    if (c.scale) {
      rig.animation.scaleKeys = new VectorKey[2]{{0, {1, 1, 1}}, {100, {3, 3, 3}}};
      rig.animation.scaleKeyCount = 2;
      expected *= *D3DXMatrixScaling(&step, 2, 2, 2);
    }
    if (c.rotation) {
      rig.animation.rotationKeys = new RotationKey[1]{{0, q}};
      rig.animation.rotationKeyCount = 1;
      expected *= *D3DXMatrixRotationY(&step, kAngle);
    }
    if (c.position) {
      rig.animation.positionKeys = new VectorKey[2]{{0, {0, 0, 0}}, {100, {10, 20, 30}}};
      rig.animation.positionKeyCount = 2;
      expected *= *D3DXMatrixTranslation(&step, 5, 10, 15);
    } else {
      expected *= *D3DXMatrixTranslation(&step, 7, 8, 9);
    }
    rig.animation.ApplyKeys(50.0f);
    ExpectMatrixNear(expected, rig.target.transform);
  }

  // An animation without keys leaves its frame alone.
  Rig empty;
  D3DXMatrixTranslation(&empty.target.transform, 1, 2, 3);
  const D3DXMATRIX before = empty.target.transform;
  empty.animation.ApplyKeys(10.0f);
  EXPECT_EQ(before, empty.target.transform);
}

TEST(KeyPlayback, FrameMoveAdvancesAt4800TicksPerSecond) {
  const std::string file = R"(xof 0303txt 0032
Frame F { FrameTransformMatrix { 1,0,0,0, 0,1,0,0, 0,0,1,0, 0,0,0,1;; } }
AnimationSet Anim { Animation { {F} AnimationKey { 2; 2; 0;3;0,0,0;;, 4800;3;48,0,0;;; } } }
)";
  CXFileScene scene;
  ASSERT_EQ(S_OK, scene.LoadFromMemory(file.data(), file.size()));
  XFrame* f = scene.FindFrame("F", true);
  ASSERT_NE(nullptr, f);
  scene.FrameMove(0.25f);  // 1200 ticks: a quarter of the way
  EXPECT_NEAR(12.0f, f->transform._41, kEps);
  scene.FrameMove(1.0f);  // 6000 ticks wraps to 1200 again
  EXPECT_NEAR(12.0f, f->transform._41, kEps);
  // The combined matrix follows on the next update.
  EXPECT_NE(12.0f, f->combined._41);
  D3DXMATRIX identity;
  scene.UpdateFrames(*D3DXMatrixIdentity(&identity));
  EXPECT_NEAR(12.0f, f->combined._41, kEps);
}

}  // namespace
