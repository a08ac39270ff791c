// Renders through the saver's own room scene on the project's Direct3D 8 layer, with
// the saver's starting render state: every pass and effect the saver draws, the model,
// textures and light maps read from the generated media folder instead of the scene
// archive. The light maps show their sixth image; the flames and smoke have not started
// until a shot plays the animation.
#pragma once

#include <string>
#include <vector>

#include "tools/roomgen/vec.h"

namespace roompreview {

struct Shot {
  std::string path;
  roomgen::Vec3 eye, at;
  float time = 0;  // seconds of animation to play before this shot
};

// Returns false (with a message on stderr) when no device can be made.
bool RenderThroughDirect3D(const std::string& mediaDir, int width, int height, const std::vector<Shot>& shots);

}  // namespace roompreview
