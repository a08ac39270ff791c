// Reading pictures back in (renders used as inputs by the picture tool).
#pragma once

#include <string>

#include "tools/imaging/image.h"

namespace art {

// PNG, JPEG, BMP or TGA; throws std::runtime_error naming the file and the reason.
Image ReadImage(const std::string& path);

}  // namespace art
