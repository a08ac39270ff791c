// Anti-aliased coverage of shapes given by an inside test.
#pragma once

#include "tools/imaging/image.h"

namespace art {

// Coverage of every pixel by `inside(x, y)` (pixel coordinates), sampled
// n x n times per pixel.
template <typename F>
Field Rasterize(int width, int height, F inside, int n = 4) {
  Field out(width, height);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      int hits = 0;
      for (int j = 0; j < n; ++j)
        for (int i = 0; i < n; ++i)
          if (inside(x + (i + 0.5f) / n, y + (j + 0.5f) / n)) ++hits;
      out.At(x, y) = static_cast<float>(hits) / (n * n);
    }
  return out;
}

}  // namespace art
