// The room's materials. Texture names are members of the scene archive.
#pragma once

#include "tools/roomgen/room_model.h"

namespace roomgen {

// Diffuse colours of the lit metals. The saver gives every material the room's ambient
// light, which is orange (0.8, 0.3, 0 from the two lights together), in its own diffuse
// colour. These carry less red and more green and blue than the metal looks, so that a
// shaded side falls dark instead of flat orange and a side in the white light keeps the
// metal's hue: gold yellow, steel and iron grey.
inline constexpr Color kGoldMetal{0.62f, 0.86f, 1.0f, 1};
inline constexpr Color kSteelMetal{0.56f, 0.78f, 1.0f, 1};
inline constexpr Color kIronMetal{0.34f, 0.44f, 0.56f, 1};
// The same colour darker.
inline constexpr Color Shade(Color c, float k) { return {c.r * k, c.g * k, c.b * k, c.a}; }

Material TexturedMaterial(const char* texture, Color diffuse = {1, 1, 1, 1}, float power = 10,
                          Color specular = {0.25f, 0.25f, 0.25f, 1});
Material MetalMaterial(const char* texture, Color diffuse);
// Translucent crystal: drawn blended, alpha from the diffuse colour.
Material GemMaterial(const char* texture, Color diffuse);

// Every texture name a material of the room may use.
const char* const* RoomTextureNames();

}  // namespace roomgen
