// Renders through the project's Direct3D 8 layer and the saver's model loader:
// the generated X file, its textures and the light maps drawn with the scene's
// passes (light-mapped surfaces through the camera-space texture projection,
// lit meshes, the skinned dragon, blended gems and banners). No effects.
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
