// Where each element of a flexible-vertex-format vertex sits.
#pragma once

#include <array>

#include "platform/d3d8/types.h"

namespace platform::d3d8 {

struct VertexLayout {
  DWORD fvf = 0;
  UINT size = 0;           // bytes of one vertex as the FVF describes it
  bool pretransformed = false;
  int betas = 0;           // blend weights after the position (XYZB1..XYZB5)
  int normal = -1, pointSize = -1, diffuse = -1, specular = -1;
  int texCount = 0;
  std::array<int, 8> texOffset{};
  std::array<int, 8> texSize{};

  // False for codes that are no vertex format.
  bool Parse(DWORD code);
};

}  // namespace platform::d3d8
