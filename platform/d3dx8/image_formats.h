// The decoders behind DecodeImage, one for each file format. DecodeImage has checked the
// signature (for TGA, which has none, the header) before it calls one; each fills `out` or
// returns D3DXERR_INVALIDDATA.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/d3dx8/image.h"

namespace platform::d3dx8 {

// Images larger than this on a side are refused before any allocation: no texture can be
// that big, and a forged header must not make us reserve gigabytes.
constexpr UINT kMaxImageSide = 16384;

// Compressed formats bound their image by their size: a header promising more than the data
// can hold belongs to a truncated file, which the decoders would fill out with made-up pixels
// (a 500-byte JPEG could make gigabytes). A JPEG's every 8 × 8 block of its first component
// takes at least one bit; deflate packs at most 1032 bytes of a PNG's rows into one.
constexpr uint64_t MaxJpegPixels(size_t size) { return 512 * uint64_t{size}; }
constexpr uint64_t MaxPngRowBytes(size_t size) { return 1032 * uint64_t{size}; }

HRESULT DecodeDds(const uint8_t* data, size_t size, DecodedImage* out);
HRESULT DecodeJpeg(const uint8_t* data, size_t size, DecodedImage* out);
HRESULT DecodePng(const uint8_t* data, size_t size, DecodedImage* out);
// A bitmap file: the "BM" file header, the info header, the colour table and the pixels.
HRESULT DecodeBmp(const uint8_t* data, size_t size, DecodedImage* out);
// A bitmap without its file header (as in memory and in resources): the info header first.
HRESULT DecodeDib(const uint8_t* data, size_t size, DecodedImage* out);
HRESULT DecodeTga(const uint8_t* data, size_t size, DecodedImage* out);

// Whether the data starts with a bitmap info header or a TGA header that a decoder can take.
bool LooksLikeDib(const uint8_t* data, size_t size);
bool LooksLikeTga(const uint8_t* data, size_t size);

}  // namespace platform::d3dx8
