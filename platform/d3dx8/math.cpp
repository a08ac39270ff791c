// D3DX8 maths. Every function writes its result through `out` and returns `out`, so calls
// can be nested; outputs may alias inputs, which is why results are built in locals first.
#include "platform/d3dx8/math.h"

#include <cmath>

// Implements the larger matrix, quaternion and colour operators, then the free functions on
// vectors, matrices, quaternions, planes and colours. The product operators forward to
// D3DXMatrixMultiply and D3DXQuaternionMultiply, so the order in which transforms combine is set
// there. Rotation, scaling and translation builders start from the identity and overwrite only the
// cells they need, while the view and projection builders fill all sixteen. Determinant and
// inverse share one cofactor computation in double precision. No state is kept between calls, and
// the normalising functions turn zero-length input into zeros instead of dividing by it.
D3DXMATRIX::D3DXMATRIX(const float* f) {
  for (int i = 0; i < 16; ++i) m[i / 4][i % 4] = f[i];
}

// Arguments run row by row, so f41, f42 and f43 are the translation of an affine matrix.
D3DXMATRIX::D3DXMATRIX(float f11, float f12, float f13, float f14, float f21, float f22, float f23, float f24,
                       float f31, float f32, float f33, float f34, float f41, float f42, float f43, float f44)
    : D3DMATRIX{{{f11, f12, f13, f14, f21, f22, f23, f24, f31, f32, f33, f34, f41, f42, f43, f44}}} {}

D3DXMATRIX& D3DXMATRIX::operator*=(const D3DXMATRIX& mat) {
  // this is both output and left factor, which works because D3DXMatrixMultiply finishes its
  // product in a local before storing it.
  D3DXMatrixMultiply(this, this, &mat);
  return *this;
}

D3DXMATRIX& D3DXMATRIX::operator+=(const D3DXMATRIX& mat) {
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c) m[r][c] += mat.m[r][c];
  return *this;
}

D3DXMATRIX& D3DXMATRIX::operator-=(const D3DXMATRIX& mat) {
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c) m[r][c] -= mat.m[r][c];
  return *this;
}

D3DXMATRIX& D3DXMATRIX::operator*=(float f) {
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c) m[r][c] *= f;
  return *this;
}

D3DXMATRIX D3DXMATRIX::operator*(const D3DXMATRIX& mat) const {
  D3DXMATRIX result;
  D3DXMatrixMultiply(&result, this, &mat);
  return result;
}

D3DXMATRIX D3DXMATRIX::operator+(const D3DXMATRIX& mat) const {
  D3DXMATRIX result = *this;
  return result += mat;
}

D3DXMATRIX D3DXMATRIX::operator-(const D3DXMATRIX& mat) const {
  D3DXMATRIX result = *this;
  return result -= mat;
}

D3DXMATRIX D3DXMATRIX::operator*(float f) const {
  D3DXMATRIX result = *this;
  return result *= f;
}

// Exact comparison without a tolerance: two matrices that differ by one rounding step are unequal,
// and a NaN element makes a matrix unequal even to itself.
bool D3DXMATRIX::operator==(const D3DXMATRIX& mat) const {
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c)
      if (m[r][c] != mat.m[r][c]) return false;
  return true;
}

D3DXQUATERNION D3DXQUATERNION::operator*(const D3DXQUATERNION& q) const {
  D3DXQUATERNION result;
  D3DXQuaternionMultiply(&result, this, &q);
  return result;
}

// Unpacks 0xAARRGGBB. For example 0x80FF0000 gives r = 255 / 255 = 1, g = b = 0 and a = 128 / 255,
// about 0.502. Dividing by 255 rather than 256 is what lets a full byte reach exactly 1.0.
D3DXCOLOR::D3DXCOLOR(DWORD argb)
    : r(((argb >> 16) & 0xff) / 255.0f),
      g(((argb >> 8) & 0xff) / 255.0f),
      b((argb & 0xff) / 255.0f),
      a(((argb >> 24) & 0xff) / 255.0f) {}

static DWORD ColorChannel(float v) {
  // Written as a negated test so that NaN, which fails every ordered comparison, also ends up as 0
  // and never reaches the integer cast.
  if (!(v > 0.0f)) return 0;
  if (v >= 1.0f) return 255;
  // Adding 0.5 makes the truncating cast round to nearest: 0.5 becomes 127.5 + 0.5 = 128. The
  // earlier returns keep v between 0 and 1, so the result fits in eight bits and cannot spill into
  // a neighbouring channel when shifted.
  return static_cast<DWORD>(v * 255.0f + 0.5f);
}

D3DXCOLOR::operator DWORD() const {
  return (ColorChannel(a) << 24) | (ColorChannel(r) << 16) | (ColorChannel(g) << 8) | ColorChannel(b);
}

// ---- two-component vectors

float D3DXVec2Length(const D3DXVECTOR2* v) { return std::sqrt(v->x * v->x + v->y * v->y); }

// (3, 4) has length 5 and becomes (0.6, 0.8). The length is taken before the write, so out may be
// v.
D3DXVECTOR2* D3DXVec2Normalize(D3DXVECTOR2* out, const D3DXVECTOR2* v) {
  const float length = D3DXVec2Length(v);
  *out = length == 0.0f ? D3DXVECTOR2(0.0f, 0.0f) : D3DXVECTOR2(v->x / length, v->y / length);
  return out;
}

// ---- three-component vectors

float D3DXVec3LengthSq(const D3DXVECTOR3* v) { return v->x * v->x + v->y * v->y + v->z * v->z; }

float D3DXVec3Length(const D3DXVECTOR3* v) { return std::sqrt(D3DXVec3LengthSq(v)); }

float D3DXVec3Dot(const D3DXVECTOR3* v1, const D3DXVECTOR3* v2) {
  return v1->x * v2->x + v1->y * v2->y + v1->z * v2->z;
}

// The order of the operands sets the sign: x × y gives (0, 0, 1), y × x gives (0, 0, -1). Parallel
// or zero inputs give the zero vector.
D3DXVECTOR3* D3DXVec3Cross(D3DXVECTOR3* out, const D3DXVECTOR3* v1, const D3DXVECTOR3* v2) {
  *out = D3DXVECTOR3(v1->y * v2->z - v1->z * v2->y, v1->z * v2->x - v1->x * v2->z, v1->x * v2->y - v1->y * v2->x);
  return out;
}

// Works per component, so the result may equal neither input: (1, 5, 0) and (2, 3, 0) give (1, 3,
// 0). When one of two components is NaN, fmin returns the other.
D3DXVECTOR3* D3DXVec3Minimize(D3DXVECTOR3* out, const D3DXVECTOR3* v1, const D3DXVECTOR3* v2) {
  *out = D3DXVECTOR3(std::fmin(v1->x, v2->x), std::fmin(v1->y, v2->y), std::fmin(v1->z, v2->z));
  return out;
}

D3DXVECTOR3* D3DXVec3Maximize(D3DXVECTOR3* out, const D3DXVECTOR3* v1, const D3DXVECTOR3* v2) {
  *out = D3DXVECTOR3(std::fmax(v1->x, v2->x), std::fmax(v1->y, v2->y), std::fmax(v1->z, v2->z));
  return out;
}

D3DXVECTOR3* D3DXVec3Normalize(D3DXVECTOR3* out, const D3DXVECTOR3* v) {
  const float length = D3DXVec3Length(v);
  *out = length == 0.0f ? D3DXVECTOR3(0.0f, 0.0f, 0.0f) : *v / length;
  return out;
}

// s is not clamped; values outside 0..1 extrapolate along the line through v1 and v2.
D3DXVECTOR3* D3DXVec3Lerp(D3DXVECTOR3* out, const D3DXVECTOR3* v1, const D3DXVECTOR3* v2, float s) {
  *out = *v1 + (*v2 - *v1) * s;
  return out;
}

D3DXVECTOR3* D3DXVec3Hermite(D3DXVECTOR3* out, const D3DXVECTOR3* v1, const D3DXVECTOR3* t1,
                             const D3DXVECTOR3* v2, const D3DXVECTOR3* t2, float s) {
  const float s2 = s * s, s3 = s2 * s;
  // The four weights are the cubic Hermite basis. h1 and h3 add up to 1, and at s = 0.5 the
  // weights are 0.5, 0.125, 0.5 and -0.125. At s = 0 only h1 is non-zero and at s = 1 only h3, so
  // the curve meets both end points.
  const float h1 = 2.0f * s3 - 3.0f * s2 + 1.0f;
  const float h2 = s3 - 2.0f * s2 + s;
  const float h3 = -2.0f * s3 + 3.0f * s2;
  const float h4 = s3 - s2;
  *out = *v1 * h1 + *t1 * h2 + *v2 * h3 + *t2 * h4;
  return out;
}

D3DXVECTOR3* D3DXVec3CatmullRom(D3DXVECTOR3* out, const D3DXVECTOR3* v0, const D3DXVECTOR3* v1,
                                const D3DXVECTOR3* v2, const D3DXVECTOR3* v3, float s) {
  // The Hermite spline from v1 to v2 with tangents (v2 - v0) / 2 and (v3 - v1) / 2.
  const D3DXVECTOR3 t1 = (*v2 - *v0) * 0.5f;
  const D3DXVECTOR3 t2 = (*v3 - *v1) * 0.5f;
  // v0 and v3 act only through the tangents. With evenly spaced values 0, 1, 2, 3 both tangents
  // are 1, and s = 0.5 gives 0.5 + 0.125 + 1 - 0.125 = 1.5, the midpoint.
  return D3DXVec3Hermite(out, v1, &t1, v2, &t2, s);
}

D3DXVECTOR4* D3DXVec3Transform(D3DXVECTOR4* out, const D3DXVECTOR3* v, const D3DXMATRIX* m) {
  // The implied fourth component is 1, so the fourth row is added unscaled; that is how the
  // translation gets in.
  const D3DXVECTOR4 r(v->x * m->_11 + v->y * m->_21 + v->z * m->_31 + m->_41,
                      v->x * m->_12 + v->y * m->_22 + v->z * m->_32 + m->_42,
                      v->x * m->_13 + v->y * m->_23 + v->z * m->_33 + m->_43,
                      v->x * m->_14 + v->y * m->_24 + v->z * m->_34 + m->_44);
  *out = r;
  return out;
}

D3DXVECTOR3* D3DXVec3TransformCoord(D3DXVECTOR3* out, const D3DXVECTOR3* v, const D3DXMATRIX* m) {
  D3DXVECTOR4 r;
  // For an affine matrix, whose fourth column is 0, 0, 0, 1, w is 1 and the division below changes
  // nothing. It matters for projections, where D3DXMatrixPerspectiveFovLH puts the view depth in
  // w.
  D3DXVec3Transform(&r, v, m);
  *out = D3DXVECTOR3(r.x / r.w, r.y / r.w, r.z / r.w);
  return out;
}

D3DXVECTOR3* D3DXVec3TransformNormal(D3DXVECTOR3* out, const D3DXVECTOR3* v, const D3DXMATRIX* m) {
  // The fourth row and column are left out, so there is neither translation nor division, and the
  // result is not renormalised. To keep normals perpendicular under uneven scaling, the caller has
  // to pass the inverse transpose.
  const D3DXVECTOR3 r(v->x * m->_11 + v->y * m->_21 + v->z * m->_31, v->x * m->_12 + v->y * m->_22 + v->z * m->_32,
                      v->x * m->_13 + v->y * m->_23 + v->z * m->_33);
  *out = r;
  return out;
}

// ---- matrices

D3DXMATRIX* D3DXMatrixIdentity(D3DXMATRIX* out) {
  *out = D3DXMATRIX(1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1);
  return out;
}

BOOL D3DXMatrixIsIdentity(const D3DXMATRIX* m) {
  D3DXMATRIX identity;
  D3DXMatrixIdentity(&identity);
  // The match must be exact, so a matrix multiplied by its computed inverse can miss by a rounding
  // error and give FALSE.
  return *m == identity ? TRUE : FALSE;
}

// Order matters: scaling by 2 and then translating by 5 takes x = 1 to 7, the reverse order takes
// it to 12.
D3DXMATRIX* D3DXMatrixMultiply(D3DXMATRIX* out, const D3DXMATRIX* m1, const D3DXMATRIX* m2) {
  // Both inputs are read until the last cell is computed, so writing straight to out would corrupt
  // a product whose output is one of its factors.
  D3DXMATRIX r;
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 4; ++j)
      r.m[i][j] = m1->m[i][0] * m2->m[0][j] + m1->m[i][1] * m2->m[1][j] + m1->m[i][2] * m2->m[2][j] +
                  m1->m[i][3] * m2->m[3][j];
  *out = r;
  return out;
}

D3DXMATRIX* D3DXMatrixTranspose(D3DXMATRIX* out, const D3DXMATRIX* m) {
  D3DXMATRIX r;
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 4; ++j) r.m[i][j] = m->m[j][i];
  *out = r;
  return out;
}

namespace {

// Cofactor expansion in double precision; the 2x2 minors of the top two and bottom two rows
// are shared between all sixteen cofactors.
struct Adjugate {
  double cof[4][4];  // cof[i][j]: cofactor of element (i, j)
  // Kept in double so that D3DXMatrixInverse can test for zero before anything is rounded to
  // float.
  double det;
};

// The s values are minors of rows 0 and 1, the c values minors of rows 2 and 3. Indices 0 to 5
// stand for the column pairs 01, 02, 03, 12, 13 and 23 in both sets, so s0 and c5 cover
// complementary columns, as do s1 and c4.
Adjugate ComputeAdjugate(const D3DMATRIX& a) {
  // Widens before multiplying; products of two floats are then exact in double and only the sums
  // and later products round.
  auto e = [&a](int r, int c) { return static_cast<double>(a.m[r][c]); };
  const double s0 = e(0, 0) * e(1, 1) - e(1, 0) * e(0, 1);
  const double s1 = e(0, 0) * e(1, 2) - e(1, 0) * e(0, 2);
  const double s2 = e(0, 0) * e(1, 3) - e(1, 0) * e(0, 3);
  const double s3 = e(0, 1) * e(1, 2) - e(1, 1) * e(0, 2);
  const double s4 = e(0, 1) * e(1, 3) - e(1, 1) * e(0, 3);
  const double s5 = e(0, 2) * e(1, 3) - e(1, 2) * e(0, 3);
  const double c5 = e(2, 2) * e(3, 3) - e(3, 2) * e(2, 3);
  const double c4 = e(2, 1) * e(3, 3) - e(3, 1) * e(2, 3);
  const double c3 = e(2, 1) * e(3, 2) - e(3, 1) * e(2, 2);
  const double c2 = e(2, 0) * e(3, 3) - e(3, 0) * e(2, 3);
  const double c1 = e(2, 0) * e(3, 2) - e(3, 0) * e(2, 2);
  const double c0 = e(2, 0) * e(3, 1) - e(3, 0) * e(2, 1);
  Adjugate r;
  // Laplace expansion over row pairs: each top minor times the bottom minor of the two remaining
  // columns, with the sign of that column split.
  r.det = s0 * c5 - s1 * c4 + s2 * c3 + s3 * c2 - s4 * c1 + s5 * c0;
  // Cofactors of rows 0 and 1 expand along the other top row and use the bottom minors c. The
  // leading minus signs follow the checkerboard pattern, negative where row plus column is odd.
  r.cof[0][0] = e(1, 1) * c5 - e(1, 2) * c4 + e(1, 3) * c3;
  r.cof[0][1] = -(e(1, 0) * c5 - e(1, 2) * c2 + e(1, 3) * c1);
  r.cof[0][2] = e(1, 0) * c4 - e(1, 1) * c2 + e(1, 3) * c0;
  r.cof[0][3] = -(e(1, 0) * c3 - e(1, 1) * c1 + e(1, 2) * c0);
  r.cof[1][0] = -(e(0, 1) * c5 - e(0, 2) * c4 + e(0, 3) * c3);
  r.cof[1][1] = e(0, 0) * c5 - e(0, 2) * c2 + e(0, 3) * c1;
  r.cof[1][2] = -(e(0, 0) * c4 - e(0, 1) * c2 + e(0, 3) * c0);
  r.cof[1][3] = e(0, 0) * c3 - e(0, 1) * c1 + e(0, 2) * c0;
  // Rows 2 and 3 mirror this, expanding along the other bottom row with the top minors s.
  r.cof[2][0] = e(3, 1) * s5 - e(3, 2) * s4 + e(3, 3) * s3;
  r.cof[2][1] = -(e(3, 0) * s5 - e(3, 2) * s2 + e(3, 3) * s1);
  r.cof[2][2] = e(3, 0) * s4 - e(3, 1) * s2 + e(3, 3) * s0;
  r.cof[2][3] = -(e(3, 0) * s3 - e(3, 1) * s1 + e(3, 2) * s0);
  r.cof[3][0] = -(e(2, 1) * s5 - e(2, 2) * s4 + e(2, 3) * s3);
  r.cof[3][1] = e(2, 0) * s5 - e(2, 2) * s2 + e(2, 3) * s1;
  r.cof[3][2] = -(e(2, 0) * s4 - e(2, 1) * s2 + e(2, 3) * s0);
  r.cof[3][3] = e(2, 0) * s3 - e(2, 1) * s1 + e(2, 2) * s0;
  return r;
}

}  // namespace

float D3DXMatrixDeterminant(const D3DXMATRIX* m) { return static_cast<float>(ComputeAdjugate(*m).det); }

D3DXMATRIX* D3DXMatrixInverse(D3DXMATRIX* out, float* determinant, const D3DXMATRIX* m) {
  const Adjugate adj = ComputeAdjugate(*m);
  // Stored before the singularity test, so the caller gets the determinant even when null is
  // returned.
  if (determinant) *determinant = static_cast<float>(adj.det);
  // Only an exact zero or a non-finite determinant is refused; a nearly singular matrix is still
  // inverted.
  if (adj.det == 0.0 || !std::isfinite(adj.det)) return nullptr;
  const double inv = 1.0 / adj.det;
  D3DXMATRIX r;
  // The indices of cof are swapped because the inverse is the transposed cofactor matrix over the
  // determinant. For a scaling by (2, 4, 1) the determinant is 8 and cof[0][0] is 4, so element
  // (0, 0) becomes 0.5.
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 4; ++j) r.m[i][j] = static_cast<float>(adj.cof[j][i] * inv);
  *out = r;
  return out;
}

D3DXMATRIX* D3DXMatrixTranslation(D3DXMATRIX* out, float x, float y, float z) {
  D3DXMatrixIdentity(out);
  out->_41 = x;
  out->_42 = y;
  out->_43 = z;
  return out;
}

D3DXMATRIX* D3DXMatrixScaling(D3DXMATRIX* out, float sx, float sy, float sz) {
  D3DXMatrixIdentity(out);
  out->_11 = sx;
  out->_22 = sy;
  out->_33 = sz;
  return out;
}

// Row 2 is the image of the y axis: at 90 degrees (0, 1, 0) goes to (0, 0, 1).
D3DXMATRIX* D3DXMatrixRotationX(D3DXMATRIX* out, float angle) {
  const float c = std::cos(angle), s = std::sin(angle);
  D3DXMatrixIdentity(out);
  out->_22 = c;
  out->_23 = s;
  out->_32 = -s;
  out->_33 = c;
  return out;
}

// The signs of s are the other way round from the X and Z versions because the cycle runs from z
// to x: at 90 degrees (0, 0, 1) goes to (1, 0, 0).
D3DXMATRIX* D3DXMatrixRotationY(D3DXMATRIX* out, float angle) {
  const float c = std::cos(angle), s = std::sin(angle);
  D3DXMatrixIdentity(out);
  out->_11 = c;
  out->_13 = -s;
  out->_31 = s;
  out->_33 = c;
  return out;
}

// At 90 degrees (1, 0, 0) goes to (0, 1, 0).
D3DXMATRIX* D3DXMatrixRotationZ(D3DXMATRIX* out, float angle) {
  const float c = std::cos(angle), s = std::sin(angle);
  D3DXMatrixIdentity(out);
  out->_11 = c;
  out->_12 = s;
  out->_21 = -s;
  out->_22 = c;
  return out;
}

// Rodrigues' formula in row-vector form. With v = (0, 0, 1) the cells reduce to c, s, -s, c and a
// 1 at _33, the same as D3DXMatrixRotationZ. v must not be zero, since a zero axis defines no
// rotation.
D3DXMATRIX* D3DXMatrixRotationAxis(D3DXMATRIX* out, const D3DXVECTOR3* v, float angle) {
  D3DXVECTOR3 a;
  D3DXVec3Normalize(&a, v);
  const float c = std::cos(angle), s = std::sin(angle), t = 1.0f - c;
  D3DXMatrixIdentity(out);
  out->_11 = t * a.x * a.x + c;
  out->_12 = t * a.x * a.y + s * a.z;
  out->_13 = t * a.x * a.z - s * a.y;
  out->_21 = t * a.x * a.y - s * a.z;
  out->_22 = t * a.y * a.y + c;
  out->_23 = t * a.y * a.z + s * a.x;
  out->_31 = t * a.x * a.z + s * a.y;
  out->_32 = t * a.y * a.z - s * a.x;
  out->_33 = t * a.z * a.z + c;
  return out;
}

// Expects a unit quaternion, as nothing is normalised here. For 90 degrees about z, z and w are
// both about 0.7071, which gives _11 = 1 - 2 · 0.5 = 0 and _12 = 2 · 0.5 = 1.
D3DXMATRIX* D3DXMatrixRotationQuaternion(D3DXMATRIX* out, const D3DXQUATERNION* q) {
  const float x = q->x, y = q->y, z = q->z, w = q->w;
  D3DXMatrixIdentity(out);
  out->_11 = 1.0f - 2.0f * (y * y + z * z);
  out->_12 = 2.0f * (x * y + z * w);
  out->_13 = 2.0f * (x * z - y * w);
  out->_21 = 2.0f * (x * y - z * w);
  out->_22 = 1.0f - 2.0f * (x * x + z * z);
  out->_23 = 2.0f * (y * z + x * w);
  out->_31 = 2.0f * (x * z + y * w);
  out->_32 = 2.0f * (y * z - x * w);
  out->_33 = 1.0f - 2.0f * (x * x + y * y);
  return out;
}

D3DXMATRIX* D3DXMatrixRotationYawPitchRoll(D3DXMATRIX* out, float yaw, float pitch, float roll) {
  D3DXMATRIX rz, rx, ry;
  D3DXMatrixRotationZ(&rz, roll);
  D3DXMatrixRotationX(&rx, pitch);
  D3DXMatrixRotationY(&ry, yaw);
  // With row vectors the leftmost factor acts first, so the product has to be built as rz · rx ·
  // ry.
  D3DXMatrixMultiply(&rz, &rz, &rx);
  return D3DXMatrixMultiply(out, &rz, &ry);
}

// Builds the inverse of the camera's placement: the axes stand in the columns, which transposes
// the rotation, and the last row moves eye to the origin. With eye (0, 0, -5) looking at the
// origin with y up, the world origin lands at view z = 5.
D3DXMATRIX* D3DXMatrixLookAtLH(D3DXMATRIX* out, const D3DXVECTOR3* eye, const D3DXVECTOR3* at,
                               const D3DXVECTOR3* up) {
  D3DXVECTOR3 zaxis = *at - *eye, xaxis, yaxis;
  D3DXVec3Normalize(&zaxis, &zaxis);
  // up need not be perpendicular to the view direction, hence the normalisation that follows, but
  // it must not be parallel to it. yaxis then needs none, being the cross product of two
  // perpendicular unit vectors.
  D3DXVec3Cross(&xaxis, up, &zaxis);
  D3DXVec3Normalize(&xaxis, &xaxis);
  D3DXVec3Cross(&yaxis, &zaxis, &xaxis);
  *out = D3DXMATRIX(xaxis.x, yaxis.x, zaxis.x, 0.0f, xaxis.y, yaxis.y, zaxis.y, 0.0f, xaxis.z, yaxis.z, zaxis.z, 0.0f,
                    -D3DXVec3Dot(&xaxis, eye), -D3DXVec3Dot(&yaxis, eye), -D3DXVec3Dot(&zaxis, eye), 1.0f);
  return out;
}

D3DXMATRIX* D3DXMatrixPerspectiveFovLH(D3DXMATRIX* out, float fovy, float aspect, float zn, float zf) {
  // fovy is the full vertical angle: 90 degrees gives a scale of 1. With zn = 1 and zf = 100 the
  // depth terms are about 1.0101 and -1.0101, so z = 1 yields 0, and z = 100 yields 100 / 100 = 1
  // after the division by w.
  const float yscale = 1.0f / std::tan(fovy / 2.0f);
  const float xscale = yscale / aspect;
  *out = D3DXMATRIX(xscale, 0, 0, 0, 0, yscale, 0, 0, 0, 0, zf / (zf - zn), 1.0f, 0, 0, -zn * zf / (zf - zn), 0);
  return out;
}

D3DXMATRIX* D3DXMatrixOrthoLH(D3DXMATRIX* out, float w, float h, float zn, float zf) {
  *out = D3DXMATRIX(2.0f / w, 0, 0, 0, 0, 2.0f / h, 0, 0, 0, 0, 1.0f / (zf - zn), 0, 0, 0, zn / (zn - zf), 1.0f);
  return out;
}

// ---- quaternions

D3DXQUATERNION* D3DXQuaternionIdentity(D3DXQUATERNION* out) {
  *out = D3DXQUATERNION(0.0f, 0.0f, 0.0f, 1.0f);
  return out;
}

float D3DXQuaternionDot(const D3DXQUATERNION* q1, const D3DXQUATERNION* q2) {
  return q1->x * q2->x + q1->y * q2->y + q1->z * q2->z + q1->w * q2->w;
}

float D3DXQuaternionLength(const D3DXQUATERNION* q) { return std::sqrt(D3DXQuaternionDot(q, q)); }

D3DXQUATERNION* D3DXQuaternionConjugate(D3DXQUATERNION* out, const D3DXQUATERNION* q) {
  *out = D3DXQUATERNION(-q->x, -q->y, -q->z, q->w);
  return out;
}

// A zero quaternion stays zero; it does not turn into the identity.
D3DXQUATERNION* D3DXQuaternionNormalize(D3DXQUATERNION* out, const D3DXQUATERNION* q) {
  const float length = D3DXQuaternionLength(q);
  *out = length == 0.0f ? D3DXQUATERNION(0.0f, 0.0f, 0.0f, 0.0f) : *q * (1.0f / length);
  return out;
}

D3DXQUATERNION* D3DXQuaternionMultiply(D3DXQUATERNION* out, const D3DXQUATERNION* q1, const D3DXQUATERNION* q2) {
  // The Hamilton product q2 · q1, so that the rotation of q1 is applied first.
  const D3DXQUATERNION& a = *q2;
  // a and b are references, not copies, so the whole product must be evaluated before it is
  // assigned to an out that may be q1 or q2.
  const D3DXQUATERNION& b = *q1;
  *out = D3DXQUATERNION(a.w * b.x + a.x * b.w + a.y * b.z - a.z * b.y, a.w * b.y - a.x * b.z + a.y * b.w + a.z * b.x,
                        a.w * b.z + a.x * b.y - a.y * b.x + a.z * b.w, a.w * b.w - a.x * b.x - a.y * b.y - a.z * b.z);
  return out;
}

D3DXQUATERNION* D3DXQuaternionRotationAxis(D3DXQUATERNION* out, const D3DXVECTOR3* v, float angle) {
  D3DXVECTOR3 a;
  D3DXVec3Normalize(&a, v);
  // Half the angle, because the rotation matrix is quadratic in the quaternion's components, which
  // doubles it again.
  const float s = std::sin(angle / 2.0f);
  *out = D3DXQUATERNION(a.x * s, a.y * s, a.z * s, std::cos(angle / 2.0f));
  return out;
}

D3DXQUATERNION* D3DXQuaternionRotationMatrix(D3DXQUATERNION* out, const D3DXMATRIX* m) {
  // Take the root of the largest of w², x², y², z² (read off the diagonal) for accuracy,
  // then the other three from the off-diagonal sums and differences.
  const float trace = m->_11 + m->_22 + m->_33;
  D3DXQUATERNION q;
  // For a pure rotation the trace is 4w² - 1, so this branch means w² > 1/4. Otherwise the largest
  // of x², y² and z² is at least 1/4, so in all four branches s is at least 2 and never a tiny
  // divisor.
  if (trace > 0.0f) {
    const float s = std::sqrt(trace + 1.0f) * 2.0f;  // 4w
    // _23 - _32 equals 4xw, so dividing by 4w leaves x. For the identity the trace is 3, s is 4
    // and the result is (0, 0, 0, 1).
    q = D3DXQUATERNION((m->_23 - m->_32) / s, (m->_31 - m->_13) / s, (m->_12 - m->_21) / s, 0.25f * s);
  } else if (m->_11 >= m->_22 && m->_11 >= m->_33) {
    const float s = std::sqrt(1.0f + m->_11 - m->_22 - m->_33) * 2.0f;  // 4x
    // Half a turn about x has the diagonal 1, -1, -1: s = 4, x = 1 and the rest are 0.
    q = D3DXQUATERNION(0.25f * s, (m->_12 + m->_21) / s, (m->_13 + m->_31) / s, (m->_23 - m->_32) / s);
  } else if (m->_22 >= m->_33) {
    const float s = std::sqrt(1.0f + m->_22 - m->_11 - m->_33) * 2.0f;  // 4y
    q = D3DXQUATERNION((m->_12 + m->_21) / s, 0.25f * s, (m->_23 + m->_32) / s, (m->_31 - m->_13) / s);
  } else {
    const float s = std::sqrt(1.0f + m->_33 - m->_11 - m->_22) * 2.0f;  // 4z
    q = D3DXQUATERNION((m->_13 + m->_31) / s, (m->_23 + m->_32) / s, 0.25f * s, (m->_12 - m->_21) / s);
  }
  *out = q;
  return out;
}

// Both inputs are expected to have unit length, since their dot product is used as the cosine of
// the angle between them.
D3DXQUATERNION* D3DXQuaternionSlerp(D3DXQUATERNION* out, const D3DXQUATERNION* q1, const D3DXQUATERNION* q2,
                                    float t) {
  float cosine = D3DXQuaternionDot(q1, q2);
  float sign = 1.0f;
  if (cosine < 0.0f) {  // q and -q are the same rotation: take the shorter way round
    cosine = -cosine;
    sign = -1.0f;
  }
  float w1 = 1.0f - t, w2 = t;
  // Nearly equal rotations keep the linear weights, because sin(theta) approaches 0 and would be
  // divided by. The test also keeps a cosine rounded to just above 1 away from acos.
  if (1.0f - cosine > 0.001f) {
    const float theta = std::acos(cosine);
    const float s = std::sin(theta);
    w1 = std::sin((1.0f - t) * theta) / s;
    w2 = std::sin(t * theta) / s;
  }
  // Applied after the branch so that the linear weights are flipped too.
  w2 *= sign;
  *out = D3DXQUATERNION(w1 * q1->x + w2 * q2->x, w1 * q1->y + w2 * q2->y, w1 * q1->z + w2 * q2->z,
                        w1 * q1->w + w2 * q2->w);
  return out;
}

// ---- planes

D3DXPLANE* D3DXPlaneFromPointNormal(D3DXPLANE* out, const D3DXVECTOR3* point, const D3DXVECTOR3* normal) {
  *out = D3DXPLANE(normal->x, normal->y, normal->z, -D3DXVec3Dot(point, normal));
  return out;
}

// The order of the points picks the side the normal faces: (0, 0, 2), (1, 0, 2), (0, 1, 2) gives
// normal (0, 0, 1) and d = -2, and swapping the last two points negates the plane. Collinear
// points give zero coefficients.
D3DXPLANE* D3DXPlaneFromPoints(D3DXPLANE* out, const D3DXVECTOR3* p1, const D3DXVECTOR3* p2, const D3DXVECTOR3* p3) {
  const D3DXVECTOR3 edge1 = *p2 - *p1, edge2 = *p3 - *p1;
  D3DXVECTOR3 normal;
  D3DXVec3Cross(&normal, &edge1, &edge2);
  D3DXVec3Normalize(&normal, &normal);
  return D3DXPlaneFromPointNormal(out, p1, &normal);
}

D3DXPLANE* D3DXPlaneNormalize(D3DXPLANE* out, const D3DXPLANE* p) {
  // Only the normal is measured, but d is divided as well so that the plane stays where it is: (0,
  // 3, 4, 10) becomes (0, 0.6, 0.8, 2).
  const float length = std::sqrt(p->a * p->a + p->b * p->b + p->c * p->c);
  *out = length == 0.0f ? D3DXPLANE(0.0f, 0.0f, 0.0f, 0.0f)
                        : D3DXPLANE(p->a / length, p->b / length, p->c / length, p->d / length);
  return out;
}

float D3DXPlaneDotCoord(const D3DXPLANE* p, const D3DXVECTOR3* v) {
  return p->a * v->x + p->b * v->y + p->c * v->z + p->d;
}

float D3DXPlaneDotNormal(const D3DXPLANE* p, const D3DXVECTOR3* v) { return p->a * v->x + p->b * v->y + p->c * v->z; }

// ---- colours

D3DXCOLOR* D3DXColorLerp(D3DXCOLOR* out, const D3DXCOLOR* c1, const D3DXCOLOR* c2, float s) {
  *out = *c1 + (*c2 - *c1) * s;
  // Alpha is blended like the other channels. s is not clamped, so channels may leave 0..1 until a
  // conversion to DWORD clamps them.
  return out;
}
