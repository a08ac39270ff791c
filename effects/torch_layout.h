// Where the torch and fireplace fires sit, as plain geometry: the boxes the camera culls,
// the two flame points of a torch bracket and the breathing of the halos.
#pragma once

#include "platform/d3dx8.h"

// A box around one flame: min and max in the mesh's coordinates, then its corners in world
// coordinates, top face first: (x0,y1,z0) (x1,y1,z0) (x1,y1,z1) (x0,y1,z1), then the
// bottom face in the same order.
struct FlameVolume {
  float boxMin[3];
  float boxMax[3];
  float corners[8][3];
};

// meshBox is min then max. The box is lifted by its own height; a torch's is also grown
// by 1.4 about its centre, since the flames stand above the bracket.
FlameVolume MakeFlameVolume(const float meshBox[6], const D3DXMATRIX& world, bool torch);

// The two flame points of a torch in its mesh's coordinates. The flames sit along the
// bracket's longer horizontal side, pulled towards the middle of the room (the average of
// the torches' translations) by half the half-depth; heightScale sets how high above the
// box centre (0.9 for the flames, 1.4 for their halos).
void TorchFlamePoints(const float meshBox[6], const D3DXVECTOR3& translation, const D3DXVECTOR3& centre,
                      float heightScale, D3DXVECTOR3 points[2]);

// 40 ± two sines at 3 and 7 radians a second: 30 .. 50. time is in seconds.
float TorchFlicker(float time);
