/*
 * Inverts a 4x4 matrix by reducing it to the identity while the same row operations turn an
 * identity beside it into the inverse.
 */
#include "tools/roomgen/vec.h"

namespace roomgen {

Mat4 Inverse(const Mat4& a) {
  // Gauss-Jordan elimination with partial pivoting, in double precision.
  double w[4][8];
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 4; ++j) {
      w[i][j] = a.m[i][j];
      w[i][j + 4] = i == j ? 1.0 : 0.0;
    }
  for (int c = 0; c < 4; ++c) {
    int p = c;
    for (int r = c + 1; r < 4; ++r)
      if (std::fabs(w[r][c]) > std::fabs(w[p][c])) p = r;
    // The best pivot left in this column is practically zero, so the matrix counts as singular and
    // identity is returned before the division below.
    if (std::fabs(w[p][c]) < 1e-20) return Mat4::Identity();
    if (p != c)
      for (int j = 0; j < 8; ++j) std::swap(w[p][j], w[c][j]);
    double inv = 1.0 / w[c][c];
    for (int j = 0; j < 8; ++j) w[c][j] *= inv;
    for (int r = 0; r < 4; ++r) {
      if (r == c) continue;
      double f = w[r][c];
      for (int j = 0; j < 8; ++j) w[r][j] -= f * w[c][j];
    }
  }
  Mat4 r;
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 4; ++j) r.m[i][j] = static_cast<float>(w[i][j + 4]);
  return r;
}

}  // namespace roomgen
