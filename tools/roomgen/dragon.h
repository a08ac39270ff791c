// The dragon figure: one mesh skinned on ten bone frames, with an idle motion.
#pragma once

#include "tools/roomgen/room_model.h"

namespace roomgen {

constexpr int kDragonBones = 10;

// Adds the frame "Draco" (mesh with skin weights) under `parent`, with the bone
// frames "Bone00".."Bone09" below it, and appends the bones' animations. The
// dragon stands at `position`, facing -z.
void AddDragon(Frame* parent, Vec3 position, std::vector<FrameAnimation>* animations);

}  // namespace roomgen
