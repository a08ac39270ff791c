/*
 * Turns S3TC blocks into 32-bit ARGB pixels without help from GL. DecodeDxt walks the level block
 * by block, builds a palette of four colours and, for DXT5, one of eight alphas, then looks up
 * each texel by its packed index. Blocks are read row after row with no padding between them.
 */
#include "platform/d3d8/dxt.h"

#include <algorithm>

namespace platform::d3d8 {
namespace {

// Copies each channel's top bits into its low ones, so the full range is reached: 31 becomes 248 |
// 7 = 255, and 0 stays 0.
uint32_t Expand565(uint16_t c) {
  uint32_t r = (c >> 11) & 31, g = (c >> 5) & 63, b = c & 31;
  return ((r << 3 | r >> 2) << 16) | ((g << 2 | g >> 4) << 8) | (b << 3 | b >> 2);
}

// Blends each byte on its own, rounding down: 255 and 0 with weights 2 and 1 over 3 give 170. The
// alpha byte stays 0 for the caller to fill.
uint32_t Mix(uint32_t a, uint32_t b, int wa, int wb, int div) {
  uint32_t out = 0;
  for (int shift = 0; shift < 24; shift += 8) {
    uint32_t ca = (a >> shift) & 0xff, cb = (b >> shift) & 0xff;
    out |= ((ca * wa + cb * wb) / div) << shift;
  }
  return out;
}

// The four colours of a block, alpha 0xff; colour 3 is transparent black in
// the three-colour mode of DXT1 blocks.
void BlockColours(const uint8_t* block, bool dxt1, uint32_t colours[4]) {
  uint16_t c0 = static_cast<uint16_t>(block[0] | block[1] << 8);
  uint16_t c1 = static_cast<uint16_t>(block[2] | block[3] << 8);
  uint32_t a = Expand565(c0), b = Expand565(c1);
  colours[0] = a | 0xff000000u;
  colours[1] = b | 0xff000000u;
  // The order of the raw 565 endpoints selects the mode, but only in DXT1; the other formats
  // always have four colours.
  if (!dxt1 || c0 > c1) {
    colours[2] = Mix(a, b, 2, 1, 3) | 0xff000000u;
    colours[3] = Mix(a, b, 1, 2, 3) | 0xff000000u;
  } else {
    colours[2] = Mix(a, b, 1, 1, 2) | 0xff000000u;
    colours[3] = 0;
  }
}

void Dxt5Alphas(const uint8_t* block, uint8_t alphas[8]) {
  alphas[0] = block[0];
  alphas[1] = block[1];
  // A larger first endpoint gives six steps between the two; otherwise there are four steps, plus
  // exact 0 and 255.
  if (alphas[0] > alphas[1]) {
    for (int i = 1; i < 7; ++i) alphas[i + 1] = static_cast<uint8_t>(((7 - i) * alphas[0] + i * alphas[1]) / 7);
  } else {
    for (int i = 1; i < 5; ++i) alphas[i + 1] = static_cast<uint8_t>(((5 - i) * alphas[0] + i * alphas[1]) / 5);
    alphas[6] = 0;
    alphas[7] = 255;
  }
}

}  // namespace

void DecodeDxt(D3DFORMAT format, const uint8_t* blocks, UINT width, UINT height, uint32_t* argb) {
  const bool dxt1 = format == D3DFMT_DXT1;
  const UINT blockBytes = dxt1 ? 8 : 16;
  const UINT blocksAcross = std::max(1u, (width + 3) / 4);
  const UINT blocksDown = std::max(1u, (height + 3) / 4);
  for (UINT by = 0; by < blocksDown; ++by) {
    for (UINT bx = 0; bx < blocksAcross; ++bx) {
      const uint8_t* block = blocks + (by * blocksAcross + bx) * blockBytes;
      const uint8_t* colourBlock = dxt1 ? block : block + 8;
      uint32_t colours[4];
      BlockColours(colourBlock, dxt1, colours);
      uint8_t alphas[8] = {};
      if (format == D3DFMT_DXT5) Dxt5Alphas(block, alphas);
      uint64_t alphaBits = 0;
      // Bytes 2 to 7 exist even in an 8-byte DXT1 block, where the result goes unused.
      for (int i = 0; i < 6; ++i) alphaBits |= static_cast<uint64_t>(block[2 + i]) << (8 * i);
      uint32_t indices = static_cast<uint32_t>(colourBlock[4] | colourBlock[5] << 8 | colourBlock[6] << 16) |
                         static_cast<uint32_t>(colourBlock[7]) << 24;
      for (UINT py = 0; py < 4; ++py) {
        for (UINT px = 0; px < 4; ++px) {
          UINT x = bx * 4 + px, y = by * 4 + py;
          // Blocks at the right and bottom edges may reach past the level; a width of 5 takes two
          // blocks but keeps one column of the second.
          if (x >= width || y >= height) continue;
          UINT texel = py * 4 + px;
          uint32_t c = colours[(indices >> (2 * texel)) & 3];
          if (format == D3DFMT_DXT3) {
            uint32_t a4 = (block[texel / 2] >> (4 * (texel & 1))) & 15;
            // Multiplying by 17 repeats the four bits, so 15 becomes 255.
            c = (c & 0x00ffffffu) | ((a4 * 17) << 24);
          } else if (format == D3DFMT_DXT5) {
            c = (c & 0x00ffffffu) | (static_cast<uint32_t>(alphas[(alphaBits >> (3 * texel)) & 7]) << 24);
          }
          argb[y * width + x] = c;
        }
      }
    }
  }
}

}  // namespace platform::d3d8
