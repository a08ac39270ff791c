// Builders of the hall's furnishings. Each returns a mesh in its frame's own
// coordinates; wall-hung pieces face -z (into the room) with their mount at z = 0.
#pragma once

#include <vector>

#include "tools/roomgen/room_model.h"

namespace roomgen {

// Torch bracket carrying two torch heads along its longer horizontal side; the
// geometry is turned by `angle` about y so that its frame needs no rotation.
Mesh BuildTorch(float angle);
// Fire bed of a fireplace: logs and grate around the origin (the hearth). Both pieces are
// turned by `angle` about y, so that their frames carry no turn: the flames and halos drawn
// in a fireplace's frame face the camera only under a frame without one.
Mesh BuildFireLogs(float angle);
// The stone surround of a corner fireplace, opening towards -z before the turn.
Mesh BuildChimney(float angle);
// Banner cloth: a subdivided grid in the x-y plane hanging from the origin, turned by
// `angle` about y (0 for the simulated one).
Mesh BuildBanner(float angle);
Mesh BuildChest(bool open, bool ironBound);
Mesh BuildRoundShield(const char* texture, float radius);
Mesh BuildBigShield(const char* texture, float scale);
Mesh BuildCrossedSwords();
// A single sword lying along +x.
Mesh BuildSword(float length);
Mesh BuildCup(float scale, int style);
Mesh BuildCrown();
Mesh BuildPlate();
Mesh BuildPlateBase();
Mesh BuildPedestal(float height);
Mesh BuildBrazier(float bowlTop);

// Where the two flames of a torch burn, in the torch frame (the same rule the
// effects use: near the top of the bracket's box, along its longer side).
void TorchFlamePoints(const Mesh& torch, Vec3 worldTranslation, Vec3 torchCentre, Vec3 out[2]);

}  // namespace roomgen
