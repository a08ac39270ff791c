// Floor, walls, blind arcades and the vault with its oculus and grate.
#include <cmath>

#include "tools/roomgen/materials.h"
#include "tools/roomgen/mesh_builder.h"
#include "tools/roomgen/room_layout.h"

namespace roomgen {

// The index wraps through its low two bits, so wall 5 gives the same quarter turn as wall 1, and
// -1 the same as wall 3.
float WallAngle(int wall) {
  static const float angles[4] = {0, kPi / 2, kPi, -kPi / 2};
  return angles[wall & 3];
}

// The left factor applies first: the wall plane at local z = 0 is pushed out to z = kHalf, then
// swung about the vertical axis through the room's centre. Swapping the factors would turn each
// wall in place and leave all four at the same spot. In this frame negative local z points into
// the room.
Mat4 WallFrame(int wall) { return Mat4::Translation({0, 0, kHalf}) * Mat4::RotationY(WallAngle(wall)); }

Vec3 WallPoint(int wall, Vec3 local) { return TransformPoint(local, WallFrame(wall)); }

Mesh BuildFloor() {
  MeshBuilder b;
  // The extra 16 units carry the floor under the walls, whose backs lie 16 units behind their
  // faces.
  b.AddMaterial(TexturedMaterial("floor2.jpg"));
  const float e = kHalf + 16;
  // Top subdivided so that the scene's culling cells stay small.
  b.GridFacing(20, 20, [&](float s, float t) { return Vec3{-e + 2 * e * s, 0, -e + 2 * e * t}; }, 2 * e / 110,
               2 * e / 110, {0, 100, 0});
  b.Box({-e, -12, -e}, {e, 0, e}, 1 / 110.f, 8 | 4);
  return b.Build();
}

// Vertices stay in wall-local coordinates, the ones WallFrame places; the wall number decides only
// whether the passage is painted.
Mesh BuildWall(int wall) {
  MeshBuilder b;
  uint32_t brick = b.AddMaterial(TexturedMaterial("brick_wall01.jpg"));
  uint32_t grad = b.AddMaterial(TexturedMaterial("brick_wall01_grad.jpg"));
  uint32_t hway = b.AddMaterial(TexturedMaterial("brick_wall01_hway.jpg"));
  const float e = kHalf + 16, cw = 2 * e / 16, ch = kWallHeight / 8, tile = 1 / 160.f;
  for (int j = 0; j < 8; ++j)
    for (int i = 0; i < 16; ++i) {
      float x0 = -e + i * cw, x1 = x0 + cw, y0 = j * ch, y1 = y0 + ch;
      // A painted passage in the left bay of the south wall; a darker band at the foot.
      bool passage = wall == 2 && (i == 4 || i == 5) && j < 4;
      Vec3 p0{x0, y0, 0}, p1{x0, y1, 0}, p2{x1, y1, 0}, p3{x1, y0, 0};
      if (passage) {
        b.Use(hway);
        // The passage image spans two columns and four rows. Column 4 gives pu0 = 0 and column 5
        // gives 0.5, so the halves join; v runs from 1 at the floor to 0 at the top of row 3.
        float pu0 = (x0 + e - 4 * cw) / (2 * cw), pu1 = pu0 + 0.5f;
        b.Quad(p0, p1, p2, p3, {pu0, 1 - y0 / (4 * ch)}, {pu0, 1 - y1 / (4 * ch)}, {pu1, 1 - y1 / (4 * ch)},
               {pu1, 1 - y0 / (4 * ch)});
        continue;
      }
      b.Use(j < 2 ? grad : brick);
      // The foot band stretches its image once over two rows, while u keeps the same x0 * tile as
      // the plain brick, so the two line up horizontally.
      if (j < 2)
        b.Quad(p0, p1, p2, p3, {x0 * tile, 1 - y0 / (2 * ch)}, {x0 * tile, 1 - y1 / (2 * ch)},
               {x1 * tile, 1 - y1 / (2 * ch)}, {x1 * tile, 1 - y0 / (2 * ch)});
      else
        b.Quad(p0, p1, p2, p3, {x0 * tile, -y0 * tile}, {x0 * tile, -y1 * tile}, {x1 * tile, -y1 * tile},
               {x1 * tile, -y0 * tile});
    }
  b.Use(brick);
  b.Box({-e, kWallHeight, 0}, {e, kWallHeight + 4, 16}, tile, 4 | 16);
  b.QuadFacing({-e, 0, 16}, {-e, kWallHeight, 16}, {e, kWallHeight, 16}, {e, 0, 16}, {0, 0, 1}, tile);
  return b.Build();
}

// Works in wall-local coordinates, with everything standing out from z = 0 towards negative z. The
// x positions in kPilasters must ascend, or the arch radii below turn negative.
Mesh BuildArches(const std::vector<float>& bannerX) {
  MeshBuilder b;
  b.AddMaterial(TexturedMaterial("arch.jpg"));
  const float s = 1 / 90.f, d = kPilasterDepth, hw = 13;
  for (float x : kPilasters) {
    b.Box({x - hw - 3, 0, -d - 3}, {x + hw + 3, 14, 0}, s, 32);                        // base
    b.Box({x - hw, 14, -d}, {x + hw, kArcadeSpring - 10, 0}, s, 4 | 32);              // shaft
    b.Box({x - hw - 4, kArcadeSpring - 10, -d - 4}, {x + hw + 4, kArcadeSpring, 0}, s, 32);  // capital
    b.Box({x - hw, kArcadeSpring, -d}, {x + hw, kArcadeTop, 0}, s, 4 | 8 | 32);       // pier above
  }
  // Arch rings between neighbouring pilasters: spandrel faces and soffits.
  const int n = 10;
  for (int bay = 0; bay < 3; ++bay) {
    float x0 = kPilasters[bay] + hw, x1 = kPilasters[bay + 1] - hw;
    float cx = (x0 + x1) / 2, r = (x1 - x0) / 2;
    for (int k = 0; k < n; ++k) {
      // Angles run from pi down to 0, so the ring goes from the left springing to the right; with
      // n = 10 the crown falls at the start of step 5.
      float a0 = kPi - kPi * k / n, a1 = kPi - kPi * (k + 1) / n;
      Vec3 p0{cx + r * std::cos(a0), kArcadeSpring + r * std::sin(a0), -d};
      Vec3 p1{cx + r * std::cos(a1), kArcadeSpring + r * std::sin(a1), -d};
      Vec3 t0{p0.x, kArcadeTop, -d}, t1{p1.x, kArcadeTop, -d};
      b.QuadFacing(p0, t0, t1, p1, {0, 0, -1}, s);
      Vec3 mid = (p0 + p1) * 0.5f;
      // Pointing from the segment's middle to the arch centre makes the soffit face the opening
      // all the way round.
      Vec3 inward{cx - mid.x, kArcadeSpring - mid.y, 0};
      b.QuadFacing(p0, p1, p1 + Vec3{0, 0, d}, p0 + Vec3{0, 0, d}, inward, s);
    }
  }
  // String course along the top of the arcade.
  b.Box({kPilasters[0] - hw - 6, kArcadeTop, -d - 6}, {kPilasters[3] + hw + 6, kArcadeTop + 12, 0}, s, 32);
  for (float x : bannerX) {
    b.Box({x - 2, kBannerTop - 3, kBannerZ - 3}, {x + 2, kBannerTop + 3, 0}, s, 32);
    b.Box({x - 26, kBannerTop - 1.5f, kBannerZ - 2}, {x + 26, kBannerTop + 1.5f, kBannerZ + 1}, s);
  }
  return b.Build();
}

Mesh BuildDome() {
  MeshBuilder b;
  b.AddMaterial(TexturedMaterial("rock.jpg"));
  const float e = kHalf + 16;
  // A cloister vault: concentric square rings rising from the wall tops to the oculus.
  auto pos = [&](float s, float t) {
    float half = e + (kOculus - e) * t;
    float y = kWallHeight + (kDomeTop - kWallHeight) * std::sin(t * kPi / 2);
    float p = s * 4;
    // At s = 1, p is 4, and the clamp keeps it on side 3 with f = 1, which lands on the starting
    // corner and closes the ring. For s = 0.375, p = 1.5 gives side 1, f = 0.5 and a = 0, the
    // middle of the +x side.
    int side = std::min(3, int(p));
    float f = p - side, a = -half + 2 * half * f;
    switch (side) {
      case 0: return Vec3{a, y, half};
      case 1: return Vec3{half, y, -a};
      case 2: return Vec3{-a, y, -half};
      default: return Vec3{-half, y, a};
    }
  };
  // 64 steps give 16 to a side, so the corners fall on grid vertices; a count not divisible by
  // four would cut across the creases.
  b.GridFacing(64, 14, pos, 24, 5, {0, kWallHeight, 0});
  // Stone ribs along the four creases and up the middle of each side, meeting at the oculus.
  b.Use(b.AddMaterial(TexturedMaterial("arch.jpg")));
  // Directions are deliberately not unit length: a corner rib needs the full half-width in both x
  // and z to stay on the crease of a square ring.
  const Vec3 ribs[8] = {{1, 0, 1}, {1, 0, -1}, {-1, 0, -1}, {-1, 0, 1}, {1, 0, 0}, {0, 0, 1}, {-1, 0, 0}, {0, 0, -1}};
  for (Vec3 dir : ribs) {
    std::vector<Vec3> path;
    std::vector<float> radius;
    for (int k = 0; k <= 14; ++k) {
      float t = k / 14.f;
      float half = (kHalf - 4) + (kOculus + 6 - (kHalf - 4)) * t;
      // The same sine rise as the vault surface, lowered by 3 to hang beneath it; change both
      // together or the ribs leave the stone.
      float y = kWallHeight + (kDomeTop - kWallHeight) * std::sin(t * kPi / 2);
      Vec3 p{dir.x * half, y - 3, dir.z * half};
      path.push_back(p);
      radius.push_back(dir.x != 0 && dir.z != 0 ? 7.f : 5.5f);
    }
    b.Tube(path, radius, 8, 1 / 60.f);
  }
  return b.Build();
}

Mesh BuildLightHole() {
  MeshBuilder b;
  b.AddMaterial(TexturedMaterial("rock.jpg"));
  Material sky = TexturedMaterial("ray.jpg");
  sky.emissive = {0.85f, 0.85f, 0.8f, 1};
  uint32_t skyMat = b.AddMaterial(sky);
  const float o = kOculus, top = kDomeTop + 60, s = 1 / 60.f;
  // Shaft walls rising from the oculus, facing inwards.
  Vec3 c[4] = {{-o, 0, -o}, {o, 0, -o}, {o, 0, o}, {-o, 0, o}};
  for (int i = 0; i < 4; ++i) {
    Vec3 a = c[i], d = c[(i + 1) % 4];
    Vec3 in = Vec3{0, 0, 0} - (a + d) * 0.5f;
    // The shaft begins 2 units below kDomeTop, overlapping the vault's upper edge so that no gap
    // shows at the join.
    b.QuadFacing(a + Vec3{0, kDomeTop - 2, 0}, a + Vec3{0, top, 0}, d + Vec3{0, top, 0}, d + Vec3{0, kDomeTop - 2, 0},
                 in, s);
  }
  // Curb around the rim.
  const float w = 14;
  // The first two curb pieces include the corners and the other two fit between them, so none
  // overlap.
  b.Box({-o - w, kDomeTop - 8, -o - w}, {o + w, kDomeTop, -o}, s, 8);
  b.Box({-o - w, kDomeTop - 8, o}, {o + w, kDomeTop, o + w}, s, 8);
  b.Box({-o - w, kDomeTop - 8, -o}, {-o, kDomeTop, o}, s, 8);
  b.Box({o, kDomeTop - 8, -o}, {o + w, kDomeTop, o}, s, 8);
  b.Use(skyMat);
  b.QuadFacing({-o, top, -o}, {o, top, -o}, {o, top, o}, {-o, top, o}, {0, -1, 0}, 1 / (2 * o));
  return b.Build();
}

Mesh BuildCage() {
  MeshBuilder b;
  b.AddMaterial(MetalMaterial("bars.jpg", Shade(kSteelMetal, 0.7f)));
  const float o = kOculus, y0 = kDomeTop + 2, y1 = kDomeTop + 7, s = 1 / 30.f;
  for (int i = 0; i <= 6; ++i) {
    float p = -o + 2 * o * i / 6;
    b.Box({p - 1.5f, y0, -o}, {p + 1.5f, y1, o}, s);
    // The crossing bars are half a unit thinner above and below, which keeps their faces from
    // coinciding with the first set's and flickering where they meet.
    b.Box({-o, y0 + 0.5f, p - 1.5f}, {o, y1 - 0.5f, p + 1.5f}, s);
  }
  return b.Build();
}

}  // namespace roomgen
