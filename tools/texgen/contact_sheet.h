// A grid of thumbnails with their names, for looking at a set of textures.
#pragma once

#include <string>
#include <vector>

#include "tools/imaging/image.h"
#include "tools/imaging/text.h"

namespace art {

struct SheetItem {
  std::string name;
  const Image* image;
};

// Thumbnails of `cell` pixels (longest side), `columns` across, names below;
// images with alpha are shown over a checkerboard.
Image ContactSheet(const std::vector<SheetItem>& items, const Font& font, int cell = 192, int columns = 6);

}  // namespace art
