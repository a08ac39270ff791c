// D3DX8 maths: vectors, matrices, quaternions, planes and colours with D3DX's conventions.
// Row vectors (a point p becomes p × M), left-handed coordinates, angles in radians,
// row-major matrices with the translation in the fourth row.
#pragma once

#include "platform/d3d8.h"

// Declares plain float structures with inline arithmetic and the free functions that work on them
// through pointers. The vector3 and matrix types extend the Direct3D structures without adding
// data, so they can stand in for them in device calls. The types convert to float pointers, which
// gives element access by index and depends on the members staying adjacent and in order. Short
// operators are defined here; the matrix arithmetic, the quaternion product and the packed-colour
// conversions are defined out of line. Nothing is range-checked, and equality throughout is exact
// float comparison.
#define D3DX_PI 3.141592654f
// The argument is parenthesised, so D3DXToRadian(a + b) converts the whole sum. 180 gives D3DX_PI.
#define D3DXToRadian(degree) ((degree) * (D3DX_PI / 180.0f))
#define D3DXToDegree(radian) ((radian) * (180.0f / D3DX_PI))

// Two packed floats with no padding or virtual functions, so an array of them is a contiguous run
// of x, y pairs.
struct D3DXVECTOR2 {
  float x, y;

  // Defaulted, so a plain local declaration leaves x and y indeterminate, while empty braces zero
  // them. The other types here behave alike.
  D3DXVECTOR2() = default;
  D3DXVECTOR2(float fx, float fy) : x(fx), y(fy) {}
  // Reads two consecutive floats from f, which must not be null. Being explicit, it keeps a stray
  // float pointer from turning into a vector unnoticed.
  explicit D3DXVECTOR2(const float* f) : x(f[0]), y(f[1]) {}

  // Points at the first member, so v[1] reads y through the pointer. The pointer is valid only as
  // long as the object is.
  operator float*() { return &x; }
  operator const float*() const { return &x; }

  D3DXVECTOR2& operator+=(const D3DXVECTOR2& v) { x += v.x; y += v.y; return *this; }
  D3DXVECTOR2& operator-=(const D3DXVECTOR2& v) { x -= v.x; y -= v.y; return *this; }
  D3DXVECTOR2& operator*=(float f) { x *= f; y *= f; return *this; }
  // Divides per component without testing f; a zero divisor gives infinities or NaN, which is why
  // the normalising functions check the length first.
  D3DXVECTOR2& operator/=(float f) { x /= f; y /= f; return *this; }
  D3DXVECTOR2 operator+() const { return *this; }
  D3DXVECTOR2 operator-() const { return D3DXVECTOR2(-x, -y); }
  D3DXVECTOR2 operator+(const D3DXVECTOR2& v) const { return D3DXVECTOR2(x + v.x, y + v.y); }
  D3DXVECTOR2 operator-(const D3DXVECTOR2& v) const { return D3DXVECTOR2(x - v.x, y - v.y); }
  D3DXVECTOR2 operator*(float f) const { return D3DXVECTOR2(x * f, y * f); }
  D3DXVECTOR2 operator/(float f) const { return D3DXVECTOR2(x / f, y / f); }
  // Allows the scalar on the left, so that 2.0f * v and v * 2.0f give the same result.
  friend D3DXVECTOR2 operator*(float f, const D3DXVECTOR2& v) { return v * f; }
  // There is no tolerance, so computed values are better compared by the length of their
  // difference. NaN components compare unequal.
  bool operator==(const D3DXVECTOR2& v) const { return x == v.x && y == v.y; }
  bool operator!=(const D3DXVECTOR2& v) const { return !(*this == v); }
};

// Inherits x, y and z from D3DVECTOR and must not gain members or virtual functions: a pointer to
// it, or to an array of it, can then be used where D3DVECTOR is expected.
struct D3DXVECTOR3 : public D3DVECTOR {
  D3DXVECTOR3() = default;
  D3DXVECTOR3(float fx, float fy, float fz) : D3DVECTOR{fx, fy, fz} {}
  // Deliberately implicit in effect: a D3DVECTOR can be passed to the D3DXVec3 functions'
  // operators and assigned without a cast.
  D3DXVECTOR3(const D3DVECTOR& v) : D3DVECTOR(v) {}
  explicit D3DXVECTOR3(const float* f) : D3DVECTOR{f[0], f[1], f[2]} {}

  operator float*() { return &x; }
  operator const float*() const { return &x; }

  D3DXVECTOR3& operator+=(const D3DXVECTOR3& v) { x += v.x; y += v.y; z += v.z; return *this; }
  D3DXVECTOR3& operator-=(const D3DXVECTOR3& v) { x -= v.x; y -= v.y; z -= v.z; return *this; }
  D3DXVECTOR3& operator*=(float f) { x *= f; y *= f; z *= f; return *this; }
  D3DXVECTOR3& operator/=(float f) { x /= f; y /= f; z /= f; return *this; }
  D3DXVECTOR3 operator+() const { return *this; }
  D3DXVECTOR3 operator-() const { return D3DXVECTOR3(-x, -y, -z); }
  D3DXVECTOR3 operator+(const D3DXVECTOR3& v) const { return D3DXVECTOR3(x + v.x, y + v.y, z + v.z); }
  D3DXVECTOR3 operator-(const D3DXVECTOR3& v) const { return D3DXVECTOR3(x - v.x, y - v.y, z - v.z); }
  D3DXVECTOR3 operator*(float f) const { return D3DXVECTOR3(x * f, y * f, z * f); }
  D3DXVECTOR3 operator/(float f) const { return D3DXVECTOR3(x / f, y / f, z / f); }
  friend D3DXVECTOR3 operator*(float f, const D3DXVECTOR3& v) { return v * f; }
  bool operator==(const D3DXVECTOR3& v) const { return x == v.x && y == v.y && z == v.z; }
  bool operator!=(const D3DXVECTOR3& v) const { return !(*this == v); }
};

// Holds the homogeneous result of D3DXVec3Transform. The arithmetic treats w like the other three
// components and never divides by it.
struct D3DXVECTOR4 {
  float x, y, z, w;

  D3DXVECTOR4() = default;
  D3DXVECTOR4(float fx, float fy, float fz, float fw) : x(fx), y(fy), z(fz), w(fw) {}
  // Reads four consecutive floats, in the order x, y, z, w.
  explicit D3DXVECTOR4(const float* f) : x(f[0]), y(f[1]), z(f[2]), w(f[3]) {}

  operator float*() { return &x; }
  operator const float*() const { return &x; }

  D3DXVECTOR4& operator+=(const D3DXVECTOR4& v) { x += v.x; y += v.y; z += v.z; w += v.w; return *this; }
  D3DXVECTOR4& operator-=(const D3DXVECTOR4& v) { x -= v.x; y -= v.y; z -= v.z; w -= v.w; return *this; }
  D3DXVECTOR4& operator*=(float f) { x *= f; y *= f; z *= f; w *= f; return *this; }
  D3DXVECTOR4 operator-() const { return D3DXVECTOR4(-x, -y, -z, -w); }
  D3DXVECTOR4 operator+(const D3DXVECTOR4& v) const { return D3DXVECTOR4(x + v.x, y + v.y, z + v.z, w + v.w); }
  D3DXVECTOR4 operator-(const D3DXVECTOR4& v) const { return D3DXVECTOR4(x - v.x, y - v.y, z - v.z, w - v.w); }
  D3DXVECTOR4 operator*(float f) const { return D3DXVECTOR4(x * f, y * f, z * f, w * f); }
  friend D3DXVECTOR4 operator*(float f, const D3DXVECTOR4& v) { return v * f; }
  bool operator==(const D3DXVECTOR4& v) const { return x == v.x && y == v.y && z == v.z && w == v.w; }
  bool operator!=(const D3DXVECTOR4& v) const { return !(*this == v); }
};

// Adds operators but no data to D3DMATRIX, so its size and layout stay those of the base and it
// can be passed on as one.
struct D3DXMATRIX : public D3DMATRIX {
  // Leaves the sixteen elements unset in a plain declaration; it does not produce the identity,
  // for which D3DXMatrixIdentity has to be called.
  D3DXMATRIX() = default;
  D3DXMATRIX(const D3DMATRIX& mat) : D3DMATRIX(mat) {}
  // Reads sixteen consecutive floats row by row: f[4] becomes row 1, column 0, and f[12] to f[14]
  // are the translation.
  explicit D3DXMATRIX(const float* f);
  D3DXMATRIX(float f11, float f12, float f13, float f14, float f21, float f22, float f23, float f24, float f31,
             float f32, float f33, float f34, float f41, float f42, float f43, float f44);

  // Indices count from zero while the named members count from one, so mat(3, 0) is _41. Both must
  // be below 4; nothing checks them.
  float& operator()(unsigned row, unsigned col) { return m[row][col]; }
  float operator()(unsigned row, unsigned col) const { return m[row][col]; }
  // Exposes the elements in row order, so index row * 4 + col reaches the same element as
  // operator().
  operator float*() { return &_11; }
  operator const float*() const { return &_11; }

  // Appends mat: the transform already held is applied first and mat after it.
  D3DXMATRIX& operator*=(const D3DXMATRIX& mat);
  D3DXMATRIX& operator+=(const D3DXMATRIX& mat);
  D3DXMATRIX& operator-=(const D3DXMATRIX& mat);
  D3DXMATRIX& operator*=(float f);
  // Chains read left to right, so world * view * projection takes a row vector through world
  // first. The product is not commutative.
  D3DXMATRIX operator*(const D3DXMATRIX& mat) const;
  D3DXMATRIX operator+(const D3DXMATRIX& mat) const;
  D3DXMATRIX operator-(const D3DXMATRIX& mat) const;
  D3DXMATRIX operator*(float f) const;
  friend D3DXMATRIX operator*(float f, const D3DXMATRIX& mat) { return mat * f; }
  bool operator==(const D3DXMATRIX& mat) const;
  bool operator!=(const D3DXMATRIX& mat) const { return !(*this == mat); }
};

// For a rotation, x, y and z hold the unit axis times the sine of half the angle and w holds the
// cosine. A quarter turn about z is about (0, 0, 0.7071, 0.7071).
struct D3DXQUATERNION {
  float x, y, z, w;

  D3DXQUATERNION() = default;
  // w comes last, so the identity is (0, 0, 0, 1) and not (1, 0, 0, 0).
  D3DXQUATERNION(float fx, float fy, float fz, float fw) : x(fx), y(fy), z(fz), w(fw) {}
  explicit D3DXQUATERNION(const float* f) : x(f[0]), y(f[1]), z(f[2]), w(f[3]) {}

  operator float*() { return &x; }
  operator const float*() const { return &x; }

  D3DXQUATERNION operator+(const D3DXQUATERNION& q) const { return {x + q.x, y + q.y, z + q.z, w + q.w}; }
  D3DXQUATERNION operator-(const D3DXQUATERNION& q) const { return {x - q.x, y - q.y, z - q.z, w - q.w}; }
  // Negating all four components gives the same rotation, unlike D3DXQuaternionConjugate, which
  // keeps w and reverses it.
  D3DXQUATERNION operator-() const { return {-x, -y, -z, -w}; }
  // Scales the components and so changes the length, not the rotation's angle; the overload taking
  // a quaternion is the one that composes rotations.
  D3DXQUATERNION operator*(float f) const { return {x * f, y * f, z * f, w * f}; }
  // Quaternion product in D3DX's order: (a * b) rotates by a first, then by b.
  D3DXQUATERNION operator*(const D3DXQUATERNION& q) const;
  friend D3DXQUATERNION operator*(float f, const D3DXQUATERNION& q) { return q * f; }
  // Compares components, not rotations: q and -q turn things identically yet are unequal.
  bool operator==(const D3DXQUATERNION& q) const { return x == q.x && y == q.y && z == q.z && w == q.w; }
  bool operator!=(const D3DXQUATERNION& q) const { return !(*this == q); }
};

// A plane a·x + b·y + c·z + d = 0.
struct D3DXPLANE {
  // a, b and c are the normal. d is minus the normal's dot product with a point on the plane, so z
  // = 2 facing +z is (0, 0, 1, -2).
  float a, b, c, d;

  D3DXPLANE() = default;
  D3DXPLANE(float fa, float fb, float fc, float fd) : a(fa), b(fb), c(fc), d(fd) {}
  explicit D3DXPLANE(const float* f) : a(f[0]), b(f[1]), c(f[2]), d(f[3]) {}

  operator float*() { return &a; }
  operator const float*() const { return &a; }
  // Compares coefficients, so (0, 0, 1, -2) and (0, 0, 2, -4) are unequal although they describe
  // the same plane.
  bool operator==(const D3DXPLANE& p) const { return a == p.a && b == p.b && c == p.c && d == p.d; }
  bool operator!=(const D3DXPLANE& p) const { return !(*this == p); }
};

// A colour with float channels, 1.0 being full intensity.
struct D3DXCOLOR {
  // Stored as r, g, b, a, whereas the packed DWORD has alpha in its top byte. Reading the memory
  // as a packed colour would therefore be wrong; the conversions do the reordering.
  float r, g, b, a;

  D3DXCOLOR() = default;
  // Implicit, so a packed colour can be given wherever a D3DXCOLOR is wanted. The top byte is
  // alpha, so 0x00FFFFFF is white with zero alpha.
  D3DXCOLOR(DWORD argb);
  D3DXCOLOR(float fr, float fg, float fb, float fa) : r(fr), g(fg), b(fb), a(fa) {}
  D3DXCOLOR(const D3DCOLORVALUE& c) : r(c.r), g(c.g), b(c.b), a(c.a) {}
  explicit D3DXCOLOR(const float* f) : r(f[0]), g(f[1]), b(f[2]), a(f[3]) {}

  // Channels are clamped to 0..1 and rounded to the nearest 8-bit step.
  operator DWORD() const;
  operator D3DCOLORVALUE() const { return D3DCOLORVALUE{r, g, b, a}; }
  // Index 0 is red and index 3 is alpha.
  operator float*() { return &r; }
  operator const float*() const { return &r; }

  // Sums are not clamped: 0.8 + 0.5 stays 1.3, so later steps can bring it back down, and only the
  // conversion to DWORD limits it to 1.
  D3DXCOLOR operator+(const D3DXCOLOR& c) const { return {r + c.r, g + c.g, b + c.b, a + c.a}; }
  // May go negative, which D3DXColorLerp relies on when a channel falls from c1 to c2.
  D3DXCOLOR operator-(const D3DXCOLOR& c) const { return {r - c.r, g - c.g, b - c.b, a - c.a}; }
  D3DXCOLOR operator*(float f) const { return {r * f, g * f, b * f, a * f}; }
  friend D3DXCOLOR operator*(float f, const D3DXCOLOR& c) { return c * f; }
  bool operator==(const D3DXCOLOR& c) const { return r == c.r && g == c.g && b == c.b && a == c.a; }
  bool operator!=(const D3DXCOLOR& c) const { return !(*this == c); }
};

// Two-component vectors.
float D3DXVec2Length(const D3DXVECTOR2* v);
D3DXVECTOR2* D3DXVec2Normalize(D3DXVECTOR2* out, const D3DXVECTOR2* v);

// Three-component vectors.
float D3DXVec3Length(const D3DXVECTOR3* v);
// Skips the square root, which suits comparing distances: (3, 4, 0) gives 25, to be compared with
// the square of the limit.
float D3DXVec3LengthSq(const D3DXVECTOR3* v);
// For unit vectors this is the cosine of the angle between them; it is zero when they are
// perpendicular.
float D3DXVec3Dot(const D3DXVECTOR3* v1, const D3DXVECTOR3* v2);
D3DXVECTOR3* D3DXVec3Cross(D3DXVECTOR3* out, const D3DXVECTOR3* v1, const D3DXVECTOR3* v2);
// Together with D3DXVec3Maximize this can grow a bounding box point by point, with out also passed
// as an input.
D3DXVECTOR3* D3DXVec3Minimize(D3DXVECTOR3* out, const D3DXVECTOR3* v1, const D3DXVECTOR3* v2);
D3DXVECTOR3* D3DXVec3Maximize(D3DXVECTOR3* out, const D3DXVECTOR3* v1, const D3DXVECTOR3* v2);
// A zero vector normalises to zero.
D3DXVECTOR3* D3DXVec3Normalize(D3DXVECTOR3* out, const D3DXVECTOR3* v);
D3DXVECTOR3* D3DXVec3Lerp(D3DXVECTOR3* out, const D3DXVECTOR3* v1, const D3DXVECTOR3* v2, float s);
// Cubic Hermite spline through v1 (tangent t1) at s = 0 and v2 (tangent t2) at s = 1.
D3DXVECTOR3* D3DXVec3Hermite(D3DXVECTOR3* out, const D3DXVECTOR3* v1, const D3DXVECTOR3* t1,
                             const D3DXVECTOR3* v2, const D3DXVECTOR3* t2, float s);
// Catmull-Rom spline between v1 (s = 0) and v2 (s = 1).
D3DXVECTOR3* D3DXVec3CatmullRom(D3DXVECTOR3* out, const D3DXVECTOR3* v0, const D3DXVECTOR3* v1,
                                const D3DXVECTOR3* v2, const D3DXVECTOR3* v3, float s);
// (x, y, z, 1) × M, divided by the resulting w.
D3DXVECTOR3* D3DXVec3TransformCoord(D3DXVECTOR3* out, const D3DXVECTOR3* v, const D3DXMATRIX* m);
// (x, y, z, 0) × M: directions and normals, no translation.
D3DXVECTOR3* D3DXVec3TransformNormal(D3DXVECTOR3* out, const D3DXVECTOR3* v, const D3DXMATRIX* m);
// (x, y, z, 1) × M, with w kept.
D3DXVECTOR4* D3DXVec3Transform(D3DXVECTOR4* out, const D3DXVECTOR3* v, const D3DXMATRIX* m);

// Matrices.
D3DXMATRIX* D3DXMatrixIdentity(D3DXMATRIX* out);
// Takes no tolerance, so it detects matrices set to the identity rather than ones that come close.
BOOL D3DXMatrixIsIdentity(const D3DXMATRIX* m);
// A negative result means the matrix mirrors; zero means it flattens space and has no inverse.
float D3DXMatrixDeterminant(const D3DXMATRIX* m);
// out = m1 × m2 (m1 applied first). out may alias either input.
D3DXMATRIX* D3DXMatrixMultiply(D3DXMATRIX* out, const D3DXMATRIX* m1, const D3DXMATRIX* m2);
// For a pure rotation the transpose is also the inverse, and cheaper than D3DXMatrixInverse.
D3DXMATRIX* D3DXMatrixTranspose(D3DXMATRIX* out, const D3DXMATRIX* m);
// Returns null and leaves out unchanged when m is singular; determinant may be null.
D3DXMATRIX* D3DXMatrixInverse(D3DXMATRIX* out, float* determinant, const D3DXMATRIX* m);
// Replaces the whole matrix; to add a movement to an existing transform, multiply by the result.
D3DXMATRIX* D3DXMatrixTranslation(D3DXMATRIX* out, float x, float y, float z);
D3DXMATRIX* D3DXMatrixScaling(D3DXMATRIX* out, float sx, float sy, float sz);
D3DXMATRIX* D3DXMatrixRotationX(D3DXMATRIX* out, float angle);
D3DXMATRIX* D3DXMatrixRotationY(D3DXMATRIX* out, float angle);
D3DXMATRIX* D3DXMatrixRotationZ(D3DXMATRIX* out, float angle);
// Rotation by angle about the axis v (normalised here), clockwise looking along the axis
// towards the origin in a left-handed frame, as RotationX/Y/Z are.
D3DXMATRIX* D3DXMatrixRotationAxis(D3DXMATRIX* out, const D3DXVECTOR3* v, float angle);
// q must have unit length; otherwise the result contains more than a rotation.
D3DXMATRIX* D3DXMatrixRotationQuaternion(D3DXMATRIX* out, const D3DXQUATERNION* q);
// Roll about z, then pitch about x, then yaw about y.
D3DXMATRIX* D3DXMatrixRotationYawPitchRoll(D3DXMATRIX* out, float yaw, float pitch, float roll);
// at must differ from eye, and up must not run along the line between them, or the axes cannot be
// formed.
D3DXMATRIX* D3DXMatrixLookAtLH(D3DXMATRIX* out, const D3DXVECTOR3* eye, const D3DXVECTOR3* at,
                               const D3DXVECTOR3* up);
// Maps z from zn..zf to 0..1 with w = view-space z.
D3DXMATRIX* D3DXMatrixPerspectiveFovLH(D3DXMATRIX* out, float fovy, float aspect, float zn, float zf);
// w and h are the width and height of the visible volume and must be non-zero, as must the
// distance between zn and zf.
D3DXMATRIX* D3DXMatrixOrthoLH(D3DXMATRIX* out, float w, float h, float zn, float zf);

// Quaternions.
D3DXQUATERNION* D3DXQuaternionIdentity(D3DXQUATERNION* out);
float D3DXQuaternionLength(const D3DXQUATERNION* q);
float D3DXQuaternionDot(const D3DXQUATERNION* q1, const D3DXQUATERNION* q2);
// For a unit quaternion this is the inverse rotation.
D3DXQUATERNION* D3DXQuaternionConjugate(D3DXQUATERNION* out, const D3DXQUATERNION* q);
// Useful after a chain of products, where rounding lets the length drift from 1.
D3DXQUATERNION* D3DXQuaternionNormalize(D3DXQUATERNION* out, const D3DXQUATERNION* q);
// out = q1 * q2: the rotation q1 followed by q2, as D3DXMatrixRotationQuaternion sees it.
D3DXQUATERNION* D3DXQuaternionMultiply(D3DXQUATERNION* out, const D3DXQUATERNION* q1, const D3DXQUATERNION* q2);
// v may have any non-zero length, as it is normalised before use.
D3DXQUATERNION* D3DXQuaternionRotationAxis(D3DXQUATERNION* out, const D3DXVECTOR3* v, float angle);
// The rotation part of a matrix without scaling.
D3DXQUATERNION* D3DXQuaternionRotationMatrix(D3DXQUATERNION* out, const D3DXMATRIX* m);
// Spherical interpolation along the shorter arc.
D3DXQUATERNION* D3DXQuaternionSlerp(D3DXQUATERNION* out, const D3DXQUATERNION* q1, const D3DXQUATERNION* q2,
                                    float t);

// Planes.
D3DXPLANE* D3DXPlaneFromPoints(D3DXPLANE* out, const D3DXVECTOR3* p1, const D3DXVECTOR3* p2, const D3DXVECTOR3* p3);
// The normal is stored as given, so D3DXPlaneDotCoord returns true distances only if its length is
// 1.
D3DXPLANE* D3DXPlaneFromPointNormal(D3DXPLANE* out, const D3DXVECTOR3* point, const D3DXVECTOR3* normal);
D3DXPLANE* D3DXPlaneNormalize(D3DXPLANE* out, const D3DXPLANE* p);
// Positive on the side the normal points to, negative behind, zero on the plane. For (0, 0, 1, -2)
// the point (0, 0, 5) gives 3.
float D3DXPlaneDotCoord(const D3DXPLANE* p, const D3DXVECTOR3* v);
// Leaves d out, since a direction has no position; zero means v runs parallel to the plane.
float D3DXPlaneDotNormal(const D3DXPLANE* p, const D3DXVECTOR3* v);

// Colours.
D3DXCOLOR* D3DXColorLerp(D3DXCOLOR* out, const D3DXCOLOR* c1, const D3DXCOLOR* c2, float s);
