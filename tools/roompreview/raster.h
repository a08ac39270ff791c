// A small software rasteriser for previews of the room: perspective-correct
// triangles with a depth buffer, clipped at the near plane, culled like Direct3D's
// default (counter-clockwise on screen is the back).
#pragma once

#include <functional>
#include <vector>

#include "tools/roomgen/vec.h"

namespace roompreview {

using roomgen::Mat4;
using roomgen::Vec3;

struct Rgb {
  float r = 0, g = 0, b = 0;
};

// What a fragment needs for shading, interpolated across the triangle.
struct Varying {
  Vec3 world;
  Vec3 normal;
  float u = 0, v = 0;
};

// Returns the fragment's colour and opacity (1 = opaque; below 1 blends over the
// frame without writing depth).
using Shader = std::function<Rgb(const Varying&, float* alpha)>;

// Normal: opaque or alpha-blended, back faces culled. Additive: both sides, adds
// colour times alpha, never writes depth.
enum class Blend { kNormal, kAdditive };

class Raster {
 public:
  Raster(int width, int height, const Mat4& view, float fov, float nearPlane, float farPlane);

  void Triangle(const Varying& a, const Varying& b, const Varying& c, const Shader& shade,
                Blend blend = Blend::kNormal);
  // Additive camera-facing glow of radius `size` world units at p.
  void Glow(Vec3 p, float size, Rgb colour);

  int Width() const { return w_; }
  int Height() const { return h_; }
  const std::vector<Rgb>& Pixels() const { return colour_; }

 private:
  struct ClipVertex {
    Vec3 view;  // camera space
    Varying var;
  };
  void Draw(const ClipVertex* v, int n, const Shader& shade, Blend blend);

  int w_, h_;
  Mat4 view_;
  float focal_, near_;
  std::vector<Rgb> colour_;
  std::vector<float> depth_;
};

}  // namespace roompreview
