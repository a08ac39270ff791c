// D3DX maths against values worked out by hand from the documented formulas
// (row vectors, left-handed, translation in the fourth row).
#include <gtest/gtest.h>

#include <cmath>

#include "platform/d3dx8.h"

namespace {

// Default absolute tolerance for both helpers; checks that accumulate more rounding pass 1e-4f
// explicitly, and the tiny slerp value needs a tighter one.
constexpr float kEps = 1e-5f;
constexpr float kHalfPi = 1.5707963f;

void ExpectMatrixNear(const D3DXMATRIX& expected, const D3DXMATRIX& actual, float eps = kEps) {
  // Prints one-based names in the style of the matrix's own _11 to _44 members, so a mismatch at r
  // = 3, c = 0 is reported as "element _41".
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c)
      EXPECT_NEAR(expected.m[r][c], actual.m[r][c], eps) << "element _" << r + 1 << c + 1;
}

void ExpectVecNear(const D3DXVECTOR3& expected, const D3DXVECTOR3& actual, float eps = kEps) {
  EXPECT_NEAR(expected.x, actual.x, eps);
  EXPECT_NEAR(expected.y, actual.y, eps);
  EXPECT_NEAR(expected.z, actual.z, eps);
}

// Treats v as (x, y, z, 1) and divides the result by its w, so translation and perspective both
// take effect. Returning by value lets callers pass braced literals and nest the call inside an
// expectation.
D3DXVECTOR3 TransformCoord(const D3DXVECTOR3& v, const D3DXMATRIX& m) {
  D3DXVECTOR3 out;
  D3DXVec3TransformCoord(&out, &v, &m);
  return out;
}

TEST(D3dx8Math, RotationsTurnAxesTheLeftHandedWay) {
  // Rotating by +90 degrees about one axis (looking from the positive end towards the origin,
  // clockwise in a left-handed frame) carries one basis vector onto another.
  struct Case {
    const char* name;
    // Captureless lambdas convert to this plain function pointer. Each returns the matrix by
    // value, because the D3DX call hands back a pointer to the lambda's local m, which is gone
    // after the return.
    D3DXMATRIX (*make)();
    D3DXVECTOR3 in, out;
  } cases[] = {
      {"X: y->z", [] { D3DXMATRIX m; return *D3DXMatrixRotationX(&m, kHalfPi); }, {0, 1, 0}, {0, 0, 1}},
      {"Y: z->x", [] { D3DXMATRIX m; return *D3DXMatrixRotationY(&m, kHalfPi); }, {0, 0, 1}, {1, 0, 0}},
      {"Z: x->y", [] { D3DXMATRIX m; return *D3DXMatrixRotationZ(&m, kHalfPi); }, {1, 0, 0}, {0, 1, 0}},
      {"axis x", [] { D3DXMATRIX m; D3DXVECTOR3 a(2, 0, 0); return *D3DXMatrixRotationAxis(&m, &a, kHalfPi); },
       {0, 1, 0}, {0, 0, 1}},
      {"axis y", [] { D3DXMATRIX m; D3DXVECTOR3 a(0, 3, 0); return *D3DXMatrixRotationAxis(&m, &a, kHalfPi); },
       {0, 0, 1}, {1, 0, 0}},
      {"axis diag 120", [] { D3DXMATRIX m; D3DXVECTOR3 a(1, 1, 1);
         // The angle is 2π/3. A 120 degree turn about the diagonal cycles the axes x -> y -> z ->
         // x. The axes in these rows are deliberately not unit length, so the function has to
         // normalise them itself.
         return *D3DXMatrixRotationAxis(&m, &a, 2.0943951f); }, {1, 0, 0}, {0, 1, 0}},
      {"quaternion z", [] { D3DXMATRIX m; D3DXQUATERNION q(0, 0, std::sin(kHalfPi / 2), std::cos(kHalfPi / 2));
         // A quaternion stores the half angle, so 90 degrees about z is (0, 0, sin 45°, cos 45°).
         return *D3DXMatrixRotationQuaternion(&m, &q); }, {1, 0, 0}, {0, 1, 0}},
      {"yaw", [] { D3DXMATRIX m; return *D3DXMatrixRotationYawPitchRoll(&m, kHalfPi, 0, 0); }, {0, 0, 1}, {1, 0, 0}},
      {"pitch", [] { D3DXMATRIX m; return *D3DXMatrixRotationYawPitchRoll(&m, 0, kHalfPi, 0); }, {0, 1, 0}, {0, 0, 1}},
      {"roll", [] { D3DXMATRIX m; return *D3DXMatrixRotationYawPitchRoll(&m, 0, 0, kHalfPi); }, {1, 0, 0}, {0, 1, 0}},
      // Roll first, then pitch, then yaw: x -> y (roll) -> z (pitch) -> x (yaw).
      {"roll pitch yaw order", [] { D3DXMATRIX m;
         return *D3DXMatrixRotationYawPitchRoll(&m, kHalfPi, kHalfPi, kHalfPi); }, {1, 0, 0}, {1, 0, 0}},
      {"translation", [] { D3DXMATRIX m; return *D3DXMatrixTranslation(&m, 1, 2, 3); }, {1, 1, 1}, {2, 3, 4}},
      {"scaling", [] { D3DXMATRIX m; return *D3DXMatrixScaling(&m, 2, 3, 4); }, {1, 1, 1}, {2, 3, 4}},
  };
  for (const Case& c : cases) {
    // Names the table row in any failure, since the expectation itself sits in a shared helper.
    SCOPED_TRACE(c.name);
    ExpectVecNear(c.out, TransformCoord(c.in, c.make()));
  }
}

TEST(D3dx8Math, MultiplyAppliesTheLeftMatrixFirst) {
  D3DXMATRIX t, r, tr, rt;
  D3DXMatrixTranslation(&t, 1, 0, 0);
  D3DXMatrixRotationZ(&r, kHalfPi);
  D3DXMatrixMultiply(&tr, &t, &r);  // translate, then rotate
  D3DXMatrixMultiply(&rt, &r, &t);  // rotate, then translate
  // The origin exposes the order: translating first gives (1,0,0), which the rotation carries to
  // (0,1,0). In the other order the rotation leaves the origin in place and only the translation
  // shows.
  ExpectVecNear({0, 1, 0}, TransformCoord({0, 0, 0}, tr));
  ExpectVecNear({1, 0, 0}, TransformCoord({0, 0, 0}, rt));
  // Has to run before the aliased multiply below, which overwrites t.
  ExpectMatrixNear(tr, t * r);
  // The output may alias an input.
  D3DXMatrixMultiply(&t, &t, &r);
  ExpectMatrixNear(tr, t);
}

TEST(D3dx8Math, InverseAndDeterminant) {
  D3DXMATRIX m, inv, product, identity;
  D3DXMatrixIdentity(&identity);
  D3DXMATRIX a, b;
  D3DXMatrixRotationYawPitchRoll(&a, 0.3f, -1.1f, 2.0f);
  D3DXMatrixScaling(&b, 2, 4, 0.5f);
  m = a * b;
  // Fills in the translation row. The fourth column stays (0,0,0,1), so the determinant is
  // unaffected.
  m._41 = 5;
  m._42 = -7;
  m._43 = 11;
  float det = 0;
  // ASSERT rather than EXPECT, because the checks that follow read inv, which is only meaningful
  // when the call succeeds.
  ASSERT_NE(nullptr, D3DXMatrixInverse(&inv, &det, &m));
  EXPECT_NEAR(4.0f, det, 1e-4f);  // rotations keep volume, the scaling multiplies it by 2·4·0.5
  EXPECT_NEAR(4.0f, D3DXMatrixDeterminant(&m), 1e-4f);
  D3DXMatrixMultiply(&product, &m, &inv);
  ExpectMatrixNear(identity, product, 1e-5f);

  // A general (non-affine) matrix, with its inverse worked out by hand.
  D3DXMATRIX g(2, 0, 0, 0, 0, 1, 0, 1, 0, 0, 1, 0, 0, 0, 0, 1);
  ASSERT_NE(nullptr, D3DXMatrixInverse(&inv, &det, &g));
  EXPECT_FLOAT_EQ(2.0f, det);
  // The 1 in _24 adds y to w, so undoing it takes -1 in the same place; the 2 in _11 becomes 0.5.
  ExpectMatrixNear(D3DXMATRIX(0.5f, 0, 0, 0, 0, 1, 0, -1, 0, 0, 1, 0, 0, 0, 0, 1), inv);

  // A singular matrix gives null and leaves the output alone.
  D3DXMATRIX singular(1, 2, 3, 4, 2, 4, 6, 8, 0, 0, 1, 0, 0, 0, 0, 1);
  // Starts as the identity so that any write by the failing call shows up in the IsIdentity check.
  D3DXMATRIX untouched = identity;
  // Row 2 is twice row 1, which makes the determinant zero. det still holds 2 from the previous
  // inverse, so reading 0 afterwards proves that the failing call stores it.
  EXPECT_EQ(nullptr, D3DXMatrixInverse(&untouched, &det, &singular));
  EXPECT_EQ(0.0f, det);
  EXPECT_TRUE(D3DXMatrixIsIdentity(&untouched));
  // The determinant pointer is optional, on the failure path too.
  EXPECT_EQ(nullptr, D3DXMatrixInverse(&untouched, nullptr, &singular));
}

TEST(D3dx8Math, TransposeAndTransforms) {
  D3DXMATRIX m(1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16), t;
  D3DXMatrixTranspose(&t, &m);
  EXPECT_EQ(5.0f, t._12);
  EXPECT_EQ(4.0f, t._41);
  D3DXVECTOR3 v(1, 0, 0);
  D3DXVECTOR4 v4;
  D3DXVec3Transform(&v4, &v, &m);  // row 1 + row 4
  // (1,0,0,1) times m gives (1+13, 2+14, 3+15, 4+16). Small whole numbers are exact in float, so
  // equality is used here.
  EXPECT_EQ(D3DXVECTOR4(14, 16, 18, 20), v4);
  D3DXVECTOR3 n;
  D3DXVec3TransformNormal(&n, &v, &m);  // row 1 only
  ExpectVecNear({1, 2, 3}, n);
  // The same sum as above, divided by its w of 20.
  ExpectVecNear({14.0f / 20, 16.0f / 20, 18.0f / 20}, TransformCoord(v, m));
}

TEST(D3dx8Math, LookAtAndPerspective) {
  D3DXMATRIX view, proj;
  D3DXVECTOR3 eye(0, 0, 0), at(0, 0, 1), up(0, 1, 0);
  D3DXMatrixLookAtLH(&view, &eye, &at, &up);
  // An eye at the origin looking along +z with +y up is already view space.
  EXPECT_TRUE(D3DXMatrixIsIdentity(&view));

  // Eye at (10, 0, 0) looking at the origin: world -x becomes view +z, world +z becomes view +x.
  eye = D3DXVECTOR3(10, 0, 0);
  at = D3DXVECTOR3(0, 0, 0);
  D3DXMatrixLookAtLH(&view, &eye, &at, &up);
  // The view z axis is at - eye normalised, (-1,0,0), and the x axis is up × z = (0,0,1). The
  // world origin therefore lies 10 units straight ahead.
  ExpectVecNear({0, 0, 10}, TransformCoord({0, 0, 0}, view));
  ExpectVecNear({1, 0, 10}, TransformCoord({0, 0, 1}, view));
  ExpectVecNear({0, 1, 10}, TransformCoord({0, 1, 0}, view));

  D3DXMatrixPerspectiveFovLH(&proj, D3DX_PI / 4, 4.0f / 3.0f, 10, 1500);
  // Cotangent of half the 45 degree vertical field of view, about 2.414. The horizontal scale
  // divides it by the 4/3 aspect, hence the 0.75 below.
  const float ys = 1.0f / std::tan(D3DX_PI / 8);
  ExpectMatrixNear(D3DXMATRIX(ys * 0.75f, 0, 0, 0, 0, ys, 0, 0, 0, 0, 1500.0f / 1490, 1, 0, 0,
                              -10.0f * 1500 / 1490, 0),
                   proj);
  // The near plane maps to depth 0, the far plane to 1.
  EXPECT_NEAR(0.0f, TransformCoord({0, 0, 10}, proj).z, kEps);
  // The 1 in _34 copies view z into w for the divide. At z = 1500 the depth is (1500·1500 - 15000)
  // / 1490 / 1500 = 1; at z = 10 the two terms cancel.
  EXPECT_NEAR(1.0f, TransformCoord({0, 0, 1500}, proj).z, kEps);
}

TEST(D3dx8Math, QuaternionsMatchTheirMatrices) {
  // The last two axes are not unit length, so both axis functions must normalise. The three basis
  // axes each make a different diagonal element of the matrix the largest.
  const D3DXVECTOR3 axes[] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {1, 2, -3}, {-1, -1, 0.5f}};
  // A rotation's diagonal sums to 1 + 2·cos(angle), which is negative for 3.0 and -2.5. There w is
  // small, and converting a matrix back to a quaternion usually takes a different branch.
  const float angles[] = {0.0f, 0.4f, 1.5f, 3.0f, -2.5f};
  for (const D3DXVECTOR3& axis : axes) {
    for (float angle : angles) {
      SCOPED_TRACE(angle);
      D3DXQUATERNION q, back;
      D3DXMATRIX fromQ, fromAxis;
      D3DXQuaternionRotationAxis(&q, &axis, angle);
      D3DXMatrixRotationQuaternion(&fromQ, &q);
      D3DXMatrixRotationAxis(&fromAxis, &axis, angle);
      ExpectMatrixNear(fromAxis, fromQ);
      D3DXQuaternionRotationMatrix(&back, &fromAxis);
      // q and -q are the same rotation.
      const float sign = D3DXQuaternionDot(&back, &q) < 0 ? -1.0f : 1.0f;
      // Looser than kEps because back has been through a matrix and square roots.
      EXPECT_NEAR(q.x, sign * back.x, 1e-4f);
      EXPECT_NEAR(q.y, sign * back.y, 1e-4f);
      EXPECT_NEAR(q.z, sign * back.z, 1e-4f);
      EXPECT_NEAR(q.w, sign * back.w, 1e-4f);
    }
  }
  // Multiply(q1, q2) is the rotation q1 followed by q2.
  D3DXQUATERNION q1, q2, q12;
  D3DXVECTOR3 ax(1, 0, 0), ay(0, 1, 0);
  D3DXQuaternionRotationAxis(&q1, &ax, 0.7f);
  D3DXQuaternionRotationAxis(&q2, &ay, -1.2f);
  // The order is the reverse of the textbook Hamilton product, and it matches the row-vector
  // matrix product m1 * m2 checked below.
  D3DXQuaternionMultiply(&q12, &q1, &q2);
  D3DXMATRIX m1, m2, m12;
  D3DXMatrixRotationQuaternion(&m1, &q1);
  D3DXMatrixRotationQuaternion(&m2, &q2);
  D3DXMatrixRotationQuaternion(&m12, &q12);
  ExpectMatrixNear(m1 * m2, m12);
}

TEST(D3dx8Math, SlerpFollowsTheShorterArc) {
  D3DXVECTOR3 az(0, 0, 1);
  D3DXQUATERNION q0, q90, mid, expected;
  D3DXQuaternionIdentity(&q0);
  D3DXQuaternionRotationAxis(&q90, &az, kHalfPi);
  struct Case {
    // Slerp turns at a constant rate, so the expected angle is t times 90 degrees; t = 0.25 gives
    // 22.5.
    float t, angle;
  } cases[] = {{0, 0}, {1, kHalfPi}, {0.5f, kHalfPi / 2}, {0.25f, kHalfPi / 4}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.t);
    D3DXQuaternionSlerp(&mid, &q0, &q90, c.t);
    D3DXQuaternionRotationAxis(&expected, &az, c.angle);
    EXPECT_NEAR(expected.z, mid.z, kEps);
    EXPECT_NEAR(expected.w, mid.w, kEps);
    // Together with the z and w checks, unit length also keeps x and y near zero.
    EXPECT_NEAR(1.0f, D3DXQuaternionLength(&mid), kEps);
  }
  // The negated end quaternion is the same rotation: the halfway point is still 45 degrees.
  const D3DXQUATERNION negated = -q90;
  // The dot product with q0 is now about -0.707, so slerp has to flip one end. Without that, the
  // midpoint would be a turn of -135 degrees.
  D3DXQuaternionSlerp(&mid, &q0, &negated, 0.5f);
  D3DXMATRIX m;
  D3DXMatrixRotationQuaternion(&m, &mid);
  // Compares the rotated vector instead of components, because mid and -mid would be equally
  // correct.
  ExpectVecNear({std::cos(kHalfPi / 2), std::sin(kHalfPi / 2), 0}, TransformCoord({1, 0, 0}, m));
  // Nearly equal quaternions interpolate linearly without dividing by a tiny sine.
  D3DXQUATERNION a(0, 0, 0, 1), b(0, 0, 1e-4f, 1);
  D3DXQuaternionSlerp(&mid, &a, &b, 0.5f);
  // kEps would be a fifth of the expected value, too coarse to mean much here.
  EXPECT_NEAR(0.5e-4f, mid.z, 1e-7f);

  D3DXQUATERNION c, n;
  D3DXQuaternionConjugate(&c, &q90);
  EXPECT_EQ(-q90.z, c.z);
  EXPECT_EQ(q90.w, c.w);
  D3DXQUATERNION big(0, 3, 0, 4);
  D3DXQuaternionNormalize(&n, &big);
  // The length is 5, giving 3/5 and 4/5.
  EXPECT_NEAR(0.6f, n.y, kEps);
  EXPECT_NEAR(0.8f, n.w, kEps);
}

TEST(D3dx8Math, VectorsAndSplines) {
  D3DXVECTOR3 a(1, 2, 3), b(4, 5, 6), out;
  EXPECT_FLOAT_EQ(32.0f, D3DXVec3Dot(&a, &b));
  // The D3DX vector functions return their output pointer, so the result can be dereferenced in
  // place; out is reused by each check.
  ExpectVecNear({-3, 6, -3}, *D3DXVec3Cross(&out, &a, &b));
  EXPECT_FLOAT_EQ(std::sqrt(14.0f), D3DXVec3Length(&a));
  EXPECT_FLOAT_EQ(14.0f, D3DXVec3LengthSq(&a));
  ExpectVecNear({2.5f, 3.5f, 4.5f}, *D3DXVec3Lerp(&out, &a, &b, 0.5f));
  D3DXVECTOR3 three4(3, 0, 4), zero(0, 0, 0);
  ExpectVecNear({0.6f, 0, 0.8f}, *D3DXVec3Normalize(&out, &three4));
  // A zero vector normalises to zero rather than to NaN from a division by zero length.
  ExpectVecNear({0, 0, 0}, *D3DXVec3Normalize(&out, &zero));

  // Hermite: the end points at s = 0 and 1; at s = 0.5 the weights are 1/2, 1/8, 1/2, -1/8.
  D3DXVECTOR3 p1(0, 0, 0), t1(1, 0, 0), p2(2, 2, 0), t2(0, 4, 0);
  ExpectVecNear(p1, *D3DXVec3Hermite(&out, &p1, &t1, &p2, &t2, 0.0f));
  ExpectVecNear(p2, *D3DXVec3Hermite(&out, &p1, &t1, &p2, &t2, 1.0f));
  // x = 1/8·1 + 1/2·2 and y = 1/2·2 - 1/8·4.
  ExpectVecNear({1.0f + 0.125f, 1.0f - 0.5f, 0}, *D3DXVec3Hermite(&out, &p1, &t1, &p2, &t2, 0.5f));
  // Catmull-Rom through evenly spaced points on a line stays on the line.
  D3DXVECTOR3 c0(0, 0, 0), c1(1, 0, 0), c2(2, 0, 0), c3(3, 0, 0);
  // s runs between the two middle points, so 0.25 lies a quarter of the way from c1 to c2; c0 and
  // c3 only shape the tangents.
  ExpectVecNear({1.25f, 0, 0}, *D3DXVec3CatmullRom(&out, &c0, &c1, &c2, &c3, 0.25f));

  D3DXVECTOR2 v2(3, 4), n2;
  EXPECT_FLOAT_EQ(5.0f, D3DXVec2Length(&v2));
  D3DXVec2Normalize(&n2, &v2);
  EXPECT_FLOAT_EQ(0.6f, n2.x);
}

TEST(D3dx8Math, PlanesAndColours) {
  D3DXPLANE p;
  D3DXVECTOR3 p1(0, 2, 0), p2(0, 2, 1), p3(1, 2, 0);
  D3DXPlaneFromPoints(&p, &p1, &p2, &p3);  // (p2 - p1) × (p3 - p1) = (0,0,1) × (1,0,0) = (0,1,0)
  // d is minus the dot product of the normal with a point on the plane, so y = 2 gives -2.
  EXPECT_EQ(D3DXPLANE(0, 1, 0, -2), p);
  D3DXVECTOR3 above(5, 7, 5);
  // DotCoord includes d and gives the signed distance, 7 - 2 = 5; DotNormal leaves d out and gives
  // 7.
  EXPECT_FLOAT_EQ(5.0f, D3DXPlaneDotCoord(&p, &above));
  EXPECT_FLOAT_EQ(7.0f, D3DXPlaneDotNormal(&p, &above));
  D3DXPLANE raw(0, 0, 2, 4), n;
  // All four terms are divided by the normal's length of 2, d included, so the plane itself stays
  // where it was.
  EXPECT_EQ(D3DXPLANE(0, 0, 1, 2), *D3DXPlaneNormalize(&n, &raw));

  // Packed as alpha, red, green, blue from the high byte down: 80, FF, 40, 00.
  const D3DXCOLOR c(0x80FF4000u);
  EXPECT_FLOAT_EQ(1.0f, c.r);
  EXPECT_FLOAT_EQ(64 / 255.0f, c.g);
  EXPECT_FLOAT_EQ(128 / 255.0f, c.a);
  EXPECT_EQ(0x80FF4000u, static_cast<DWORD>(c));
  // Packing clamps each channel to 0..1 first, so -1 becomes 00 and 2 becomes FF. Then 0.5·255 =
  // 127.5 rounds up to 80 hex.
  EXPECT_EQ(0xFF00FF80u, static_cast<DWORD>(D3DXCOLOR(-1.0f, 2.0f, 0.5f, 1.0f)));
  D3DXCOLOR lerp;
  const D3DXCOLOR black(0, 0, 0, 0), white(1, 1, 1, 1);
  D3DXColorLerp(&lerp, &black, &white, 0.25f);
  EXPECT_FLOAT_EQ(0.25f, lerp.g);
}

}  // namespace
