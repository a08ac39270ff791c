// The hoard: gold heaps and loose coins, the giant gems and the fallen knight.
#pragma once

#include <vector>

#include "tools/roomgen/room_model.h"

namespace roomgen {

struct Heap {
  Vec3 centre;  // on the ground it rests on
  float radius;
  float height;
};

// A disc of floor (centre, radius) where no spilled coin may lie.
struct KeepOut {
  Vec3 centre;
  float radius;
};

// Height of the gold at (x, z) from the heaps (0 outside them); the dragon and the
// treasure on the hoard are placed with it.
float GoldHeight(const std::vector<Heap>& heaps, float x, float z);
// The heaps, up to `looseCoins` coins and a few stacks spilled on the floor around the
// heaps that rest on it (none inside `keepOut`), and jewels on the largest heaps.
Mesh BuildGold(const std::vector<Heap>& heaps, int looseCoins, uint32_t seed, const std::vector<KeepOut>& keepOut);
Mesh BuildGem(const char* texture, Color tint);
// Knight in armour lying on his back along +x (head at +x).
Mesh BuildKnight();

}  // namespace roomgen
