/*
 * Builds the metal and gem materials on top of one plain textured material, changing the highlight
 * and glow, and holds the list of texture names.
 */
#include "tools/roomgen/materials.h"

namespace roomgen {

Material TexturedMaterial(const char* texture, Color diffuse, float power, Color specular) {
  Material m;
  m.diffuse = diffuse;
  m.power = power;
  m.specular = specular;
  m.texture = texture;
  return m;
}

// The warm highlight is the same for every metal; only texture and diffuse colour vary.
Material MetalMaterial(const char* texture, Color diffuse) {
  return TexturedMaterial(texture, diffuse, 30, {0.9f, 0.85f, 0.7f, 1});
}

Material GemMaterial(const char* texture, Color diffuse) {
  // Glints in the stone's own colour, a little paler: a white glint on top of the glow
  // burnt the facets to white.
  Color glint{0.35f + 0.65f * diffuse.r, 0.35f + 0.65f * diffuse.g, 0.35f + 0.65f * diffuse.b, 1};
  Material m = TexturedMaterial(texture, diffuse, 60, glint);
  // A quarter of the diffuse colour shows without any light: a diffuse of 0.4, 1.0, 0.55 glows at
  // 0.1, 0.25, 0.1375, so unlit facets keep their hue.
  m.emissive = {diffuse.r * 0.25f, diffuse.g * 0.25f, diffuse.b * 0.25f, 1};
  return m;
}

// The list has no count: a null pointer ends it, so new names go before that.
const char* const* RoomTextureNames() {
  static const char* const names[] = {
      "banner.dds",     "giantgem.dds",    "giantgem_green.dds", "arch.jpg",         "bars.jpg",
      "big_shield.jpg", "big_shield2.jpg", "big_shield3.jpg",    "brick_wall01.jpg", "brick_wall01_grad.jpg",
      "brick_wall01_hway.jpg", "chest.jpg", "chest_t2.jpg",      "crown.jpg",        "cup.jpg",
      "decor1.jpg",     "draco.jpg",       "fireplace.jpg",      "floor2.jpg",       "Gold2.jpg",
      "golden_plate.jpg", "knight.jpg",    "knight2.jpg",        "ray.jpg",          "rock.jpg",         "round_shield.jpg",
      "round_shield2.jpg", "round_shield3.jpg", "sword.jpg",     "s_shield.jpg",     "torch.jpg",
      nullptr};
  return names;
}

}  // namespace roomgen
