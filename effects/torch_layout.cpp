/*
 * Places a fire's culling box and flame points and gives the halo size for a moment in time,
 * keeping no state between calls. Box and points both start from the mesh's own min/max box, but
 * MakeFlameVolume carries its corners on into world space, while TorchFlamePoints stays in mesh
 * coordinates, so its caller must still apply the mesh's matrix.
 */
#include "effects/torch_layout.h"

#include <cmath>

FlameVolume MakeFlameVolume(const float meshBox[6], const D3DXMATRIX& world, bool torch) {
  FlameVolume volume;
  const float height = meshBox[4] - meshBox[1];
  for (int a = 0; a < 3; ++a) {
    float lo = meshBox[a], hi = meshBox[a + 3];
    // Only y is lifted: a box from y 0 to 2 becomes 2 to 4, and for a torch the growth below makes
    // that 1.6 to 4.4.
    if (a == 1) {
      lo += height;
      hi += height;
    }
    if (torch) {
      const float centre = (lo + hi) / 2.0f, half = (hi - lo) / 2.0f * 1.4f;
      lo = centre - half;
      hi = centre + half;
    }
    volume.boxMin[a] = lo;
    volume.boxMax[a] = hi;
  }
  const float* x[2] = {&volume.boxMin[0], &volume.boxMax[0]};
  const float* y[2] = {&volume.boxMin[1], &volume.boxMax[1]};
  const float* z[2] = {&volume.boxMin[2], &volume.boxMax[2]};
  // (x index, y index, z index) of each corner, 0 for min and 1 for max.
  static constexpr int order[8][3] = {{0, 1, 0}, {1, 1, 0}, {1, 1, 1}, {0, 1, 1},
                                      {0, 0, 0}, {1, 0, 0}, {1, 0, 1}, {0, 0, 1}};
  for (int i = 0; i < 8; ++i) {
    const D3DXVECTOR3 local(*x[order[i][0]], *y[order[i][1]], *z[order[i][2]]);
    D3DXVECTOR3 placed;
    D3DXVec3TransformCoord(&placed, &local, &world);
    volume.corners[i][0] = placed.x;
    volume.corners[i][1] = placed.y;
    volume.corners[i][2] = placed.z;
  }
  return volume;
}

void TorchFlamePoints(const float meshBox[6], const D3DXVECTOR3& translation, const D3DXVECTOR3& centre,
                      float heightScale, D3DXVECTOR3 points[2]) {
  const D3DXVECTOR3 c((meshBox[0] + meshBox[3]) / 2.0f, (meshBox[1] + meshBox[4]) / 2.0f,
                      (meshBox[2] + meshBox[5]) / 2.0f);
  D3DXVECTOR3 h = D3DXVECTOR3(meshBox[3], meshBox[4], meshBox[5]) - c;
  const D3DXVECTOR3 d = translation - centre;
  h.y *= heightScale;
  // A torch at the centre itself (d = 0) leans towards the positive side.
  if (h.x < h.z) {
    // Only the sign of d matters. Half extents x 2 and z 6 with d.x > 0 become x -1 and z 4.2; e
    // then mirrors the long side to z -4.2, so both points share their depth and height.
    h.x *= d.x > 0.0f ? -0.5f : 0.5f;
    h.z *= 0.7f;
  } else {
    h.z *= d.z > 0.0f ? -0.5f : 0.5f;
    h.x *= 0.7f;
  }
  D3DXVECTOR3 e = h;
  if (e.x > e.z)
    e.x = -e.x;
  else
    e.z = -e.z;
  points[0] = c + h;
  points[1] = c + e;
}

float TorchFlicker(float time) {
  const double twoPi = 6.2831854820251465;
  return static_cast<float>(40.0 + 5.0 * std::sin(std::fmod(3.0f * time, twoPi)) +
                            5.0 * std::sin(std::fmod(7.0f * time, twoPi)));
}
