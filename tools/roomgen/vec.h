// Small vector and matrix maths for the room generator. Direct3D conventions:
// left-handed, y up, row vectors (a point p becomes p * M), radians.
#pragma once

#include <array>
#include <cmath>

namespace roomgen {

struct Vec3 {
  float x = 0, y = 0, z = 0;
};

inline Vec3 operator+(Vec3 a, Vec3 b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
inline Vec3 operator-(Vec3 a, Vec3 b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
inline Vec3 operator-(Vec3 a) { return {-a.x, -a.y, -a.z}; }
inline Vec3 operator*(Vec3 a, float s) { return {a.x * s, a.y * s, a.z * s}; }
inline Vec3 operator*(float s, Vec3 a) { return a * s; }
inline Vec3 Mul(Vec3 a, Vec3 b) { return {a.x * b.x, a.y * b.y, a.z * b.z}; }
inline float Dot(Vec3 a, Vec3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
inline Vec3 Cross(Vec3 a, Vec3 b) {
  return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
inline float Length(Vec3 a) { return std::sqrt(Dot(a, a)); }
// A vector of length 1e-12 or less becomes straight up, (0, 1, 0), instead of dividing by zero.
// The result is therefore usable as a direction, but a caller cannot tell a degenerate input from
// a real up vector.
inline Vec3 Normalize(Vec3 a) {
  float l = Length(a);
  return l > 1e-12f ? a * (1.0f / l) : Vec3{0, 1, 0};
}
// t is not clamped, so values outside 0 to 1 extrapolate beyond a or b.
inline Vec3 Lerp(Vec3 a, Vec3 b, float t) { return a + (b - a) * t; }
inline Vec3 Min(Vec3 a, Vec3 b) { return {std::fmin(a.x, b.x), std::fmin(a.y, b.y), std::fmin(a.z, b.z)}; }
inline Vec3 Max(Vec3 a, Vec3 b) { return {std::fmax(a.x, b.x), std::fmax(a.y, b.y), std::fmax(a.z, b.z)}; }

constexpr float kPi = 3.14159265358979f;

// Row-major 4x4, m[row][col]; translation in row 3.
struct Mat4 {
  // A default-made matrix is all zeros, not the identity; the builders below start from Identity()
  // for that reason.
  std::array<std::array<float, 4>, 4> m{};

  static Mat4 Identity() {
    Mat4 r;
    for (int i = 0; i < 4; ++i) r.m[i][i] = 1;
    return r;
  }
  static Mat4 Translation(Vec3 t) {
    Mat4 r = Identity();
    r.m[3][0] = t.x;
    r.m[3][1] = t.y;
    r.m[3][2] = t.z;
    return r;
  }
  static Mat4 Scaling(Vec3 s) {
    Mat4 r = Identity();
    r.m[0][0] = s.x;
    r.m[1][1] = s.y;
    r.m[2][2] = s.z;
    return r;
  }
  // The same matrices as D3DXMatrixRotationX/Y/Z.
  static Mat4 RotationX(float a) {
    // A positive angle turns +y towards +z: at 90 degrees, row 1 is (0, 0, 1).
    Mat4 r = Identity();
    float c = std::cos(a), s = std::sin(a);
    r.m[1][1] = c;
    r.m[1][2] = s;
    r.m[2][1] = -s;
    r.m[2][2] = c;
    return r;
  }
  static Mat4 RotationY(float a) {
    // A positive angle turns +z towards +x, and +x towards -z.
    Mat4 r = Identity();
    float c = std::cos(a), s = std::sin(a);
    r.m[0][0] = c;
    r.m[0][2] = -s;
    r.m[2][0] = s;
    r.m[2][2] = c;
    return r;
  }
  static Mat4 RotationZ(float a) {
    // A positive angle turns +x towards +y.
    Mat4 r = Identity();
    float c = std::cos(a), s = std::sin(a);
    r.m[0][0] = c;
    r.m[0][1] = s;
    r.m[1][0] = -s;
    r.m[1][1] = c;
    return r;
  }
  // Rotation about a unit axis (as D3DXMatrixRotationAxis).
  static Mat4 RotationAxis(Vec3 n, float a) {
    // Normalising here lets the axis have any length; a zero axis falls back to +y.
    n = Normalize(n);
    float c = std::cos(a), s = std::sin(a), t = 1 - c;
    Mat4 r = Identity();
    r.m[0][0] = t * n.x * n.x + c;
    r.m[0][1] = t * n.x * n.y + s * n.z;
    r.m[0][2] = t * n.x * n.z - s * n.y;
    r.m[1][0] = t * n.x * n.y - s * n.z;
    r.m[1][1] = t * n.y * n.y + c;
    r.m[1][2] = t * n.y * n.z + s * n.x;
    r.m[2][0] = t * n.x * n.z + s * n.y;
    r.m[2][1] = t * n.y * n.z - s * n.x;
    r.m[2][2] = t * n.z * n.z + c;
    return r;
  }
};

// With row vectors the left factor acts first. Scaling by 2 and then translating by 5 takes x = 1
// to 7, while the swapped product takes it to 12.
inline Mat4 operator*(const Mat4& a, const Mat4& b) {
  Mat4 r;
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 4; ++j) {
      float s = 0;
      for (int k = 0; k < 4; ++k) s += a.m[i][k] * b.m[k][j];
      r.m[i][j] = s;
    }
  return r;
}

// Treats p as having w = 1 and ignores the fourth column, so m must be affine; there is no
// perspective divide.
inline Vec3 TransformPoint(Vec3 p, const Mat4& m) {
  return {p.x * m.m[0][0] + p.y * m.m[1][0] + p.z * m.m[2][0] + m.m[3][0],
          p.x * m.m[0][1] + p.y * m.m[1][1] + p.z * m.m[2][1] + m.m[3][1],
          p.x * m.m[0][2] + p.y * m.m[1][2] + p.z * m.m[2][2] + m.m[3][2]};
}

// Applies just the upper 3x3, so translation has no effect. Because it is not the inverse
// transpose, normals stay perpendicular to their surface under rotation and uniform scale, and a
// scale changes their length.
inline Vec3 TransformNormal(Vec3 n, const Mat4& m) {
  return {n.x * m.m[0][0] + n.y * m.m[1][0] + n.z * m.m[2][0],
          n.x * m.m[0][1] + n.y * m.m[1][1] + n.z * m.m[2][1],
          n.x * m.m[0][2] + n.y * m.m[1][2] + n.z * m.m[2][2]};
}

inline Vec3 TranslationOf(const Mat4& m) { return {m.m[3][0], m.m[3][1], m.m[3][2]}; }

// General 4x4 inverse (cofactors); returns identity for a singular matrix.
Mat4 Inverse(const Mat4& a);

}  // namespace roomgen
