// The treasure hall's plan. A square hall centred on the origin, y up, floor at y = 0;
// wall index 0 faces north (+z), 1 east (+x), 2 south, 3 west. In a wall's own frame
// x runs along the wall (to the right seen from the room), y up, and +z out of the
// room; its inner face is the plane z = 0.
#pragma once

#include <vector>

#include "tools/roomgen/room_model.h"

namespace roomgen {

constexpr float kHalf = 400;        // wall inner faces at +-kHalf
constexpr float kWallHeight = 320;  // dome springs here
constexpr float kDomeTop = 500;     // rim of the oculus
constexpr float kOculus = 70;       // half size of the square oculus
constexpr float kPilasterDepth = 24;
constexpr float kArcadeSpring = 190;
constexpr float kArcadeTop = 280;
// Pilaster centres along every wall.
constexpr float kPilasters[4] = {-235, -78, 78, 235};

float WallAngle(int wall);
// Wall frame to world: rotation about y, inner face at distance kHalf.
Mat4 WallFrame(int wall);
Vec3 WallPoint(int wall, Vec3 local);

// Architecture (architecture.cpp).
Mesh BuildFloor();
Mesh BuildWall(int wall);
// Arcade of one wall, with the iron rods its banners hang from (x positions).
Mesh BuildArches(const std::vector<float>& bannerX);
constexpr float kBannerTop = 306;
constexpr float kBannerZ = -33;  // plane of the cloth in the wall frame
Mesh BuildDome();
Mesh BuildLightHole();
Mesh BuildCage();

// The whole room with every frame, mesh and animation.
RoomModel BuildRoom();

}  // namespace roomgen
