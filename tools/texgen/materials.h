// The texture makers of the scene archive, one function per texture, grouped
// by material family in the files beside this one. Each returns the finished
// picture; main.cpp decides the file format.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "tools/imaging/image.h"

namespace art {

// Field and image built from a function of texture coordinates u, v in [0, 1)
// (pixel centres).
template <typename F>
Field FieldOf(int w, int h, F f) {
  Field out(w, h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) out.At(x, y) = f((x + 0.5f) / w, (y + 0.5f) / h);
  return out;
}
template <typename F>
Image ImageOf(int w, int h, F f) {
  Image out(w, h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) out.At(x, y) = f((x + 0.5f) / w, (y + 0.5f) / h, x, y);
  return out;
}

// Running bond brickwork: which brick a point falls in and how far it is from
// the brick's edge, in texture units.
struct BrickHit {
  int row = 0, col = 0;       // brick index (col wraps per row)
  float edge = 0;             // distance to the nearest brick edge (negative in mortar)
  float lu = 0, lv = 0;       // position inside the brick, 0..1
};
BrickHit Brick(float u, float v, int rows, int cols, float mortar, float shift = 0.5f);

// Stone and masonry (stone.cpp).
Image BrickWall(int size);
Image BrickWallGradient(int size);
Image BrickWallPassage(int size);
Image ArchStone(int size);
Image FloorFlagstones(int size);
Image FireplaceStone(int size);
Image Rock(int size);
Image Decor(int size);

// Gold and precious metal (gold.cpp).
Image GoldCoins(int size);
Image GoldenPlate(int size);
Image Crown(int size);
Image Cup(int size);

// Steel and iron (steel.cpp).
Image Sword(int size);
Image KnightArmour(int size);
Image KnightMail(int size);
Image IronBars(int size);

// Shields and their heraldry (shields.cpp).
Image BigShield(int size, int variant);
Image RoundShield(int size, int variant);
Image SmallShield(int size);

// Wood with iron (wood.cpp).
Image Chest(int size);
Image ChestTreasure(int size);
Image Torch(int size);

// The dragon's scales (dragon.cpp).
Image DragonScales(int size);

// Cloth and gems, stored as DDS (cloth.cpp, gems.cpp).
Image Banner(int width, int height, const std::string& fontPath);
Image Gem(int size, Color deep, Color bright, uint32_t seed);

// Effect sprites (effects.cpp).
Image FlameSprite(int size);
Image LightRay(int width, int height);

}  // namespace art
