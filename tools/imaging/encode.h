// Image file writers for the asset pipeline. Each returns the complete file
// in memory; the same image always gives the same bytes.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tools/imaging/image.h"

namespace art {

using Bytes = std::vector<uint8_t>;

// Baseline JPEG through libjpeg; alpha is dropped. `quality` 1..100.
Bytes EncodeJpeg(const Image& image, int quality);

enum class DdsFormat { kDxt1, kDxt5, kA8R8G8B8 };
// DirectDraw surface with a full mip chain (each level box-filtered from the
// one above). DXT formats need width and height that are multiples of 4.
Bytes EncodeDds(const Image& image, DdsFormat format);

// Uncompressed 32-bit Targa with 8 alpha bits, rows stored top first.
Bytes EncodeTga(const Image& image);

// Windows bitmap, 24 bits per pixel, bottom-up rows padded to 4 bytes.
Bytes EncodeBmp24(const Image& image);

// Windows icon holding one 32-bit image (with alpha and an AND mask) per
// entry of `sizes`, each a square image of that edge length.
Bytes EncodeIco(const std::vector<Image>& images);

// PNG (for contact sheets and previews); RGB, or RGBA when `alpha`.
Bytes EncodePng(const Image& image, bool alpha = false);

// Writes bytes to a file; throws std::runtime_error naming the file and the
// reason when it cannot.
void WriteFile(const std::string& path, const Bytes& bytes);

}  // namespace art
