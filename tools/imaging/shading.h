// Turns a height field into lighting, so flat albedo gains relief: every
// texture is lit the same way (light from the upper left, slightly in front),
// which keeps the set consistent when the room's own lights are added on top.
#pragma once

#include "tools/imaging/image.h"

namespace art {

struct Relief {
  float depth = 1.0f;      // height units per pixel step that count as a 45 degree slope
  float ambient = 0.55f;   // light that reaches surfaces facing away
  float diffuse = 0.6f;    // strength of the directional term
  float specular = 0.0f;   // metal highlight strength
  float shininess = 24.0f;
  Color specularColor = {1, 1, 1, 1};
  bool wrap = true;        // tiling texture (heights wrap at the edges)
};

// albedo x (ambient + diffuse N.L) + specular, for each pixel.
Image Light(const Image& albedo, const Field& height, const Relief& relief);

// Ambient occlusion-like darkening in creases: compares each height with a
// blurred copy of the field.
Field Cavity(const Field& height, int radius, bool wrap = true);

// Separable box blur repeated three times (close to a Gaussian).
Field Blur(const Field& f, int radius, bool wrap = true);

}  // namespace art
