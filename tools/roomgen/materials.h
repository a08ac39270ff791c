// The room's materials. Texture names are members of the scene archive.
#pragma once

#include "tools/roomgen/room_model.h"

namespace roomgen {

Material TexturedMaterial(const char* texture, Color diffuse = {1, 1, 1, 1}, float power = 10,
                          Color specular = {0.25f, 0.25f, 0.25f, 1});
Material MetalMaterial(const char* texture, Color diffuse);
// Translucent crystal: drawn blended, alpha from the diffuse colour.
Material GemMaterial(const char* texture, Color diffuse);

// Every texture name a material of the room may use.
const char* const* RoomTextureNames();

}  // namespace roomgen
