// The multimedia predictor of one channel, run by the encoder exactly as the
// decoder runs it: it predicts each byte from the channel's recent deltas and
// the inter-channel delta, codes the difference, and adapts its five weights
// every 32 bytes towards whichever of eleven candidate predictors erred least.
#pragma once

#include <cstdint>
#include <cstdlib>

namespace velmora::rar {

struct AudioPredictor {
  int k[5] = {};
  int d1 = 0, d2 = 0, d3 = 0, d4 = 0;
  int lastDelta = 0;
  uint32_t dif[11] = {};
  uint32_t byteCount = 0;
  int lastByte = 0;

  // The delta symbol that makes the decoder produce `c`; updates the state
  // and the inter-channel delta as decoding `c` will.
  uint8_t Encode(uint8_t c, int& channelDelta) {
    byteCount++;
    d4 = d3;
    d3 = d2;
    d2 = lastDelta - d1;
    d1 = lastDelta;
    int p = ((8 * lastByte + k[0] * d1 + k[1] * d2 + k[2] * d3 + k[3] * d4 + k[4] * channelDelta) >> 3) & 0xFF;
    uint8_t s = uint8_t(p - c);

    int e = int(int8_t(s)) * 8;
    const int d[4] = {d1, d2, d3, d4};
    dif[0] += uint32_t(std::abs(e));
    for (int i = 0; i < 4; i++) {
      dif[2 * i + 1] += uint32_t(std::abs(e - d[i]));
      dif[2 * i + 2] += uint32_t(std::abs(e + d[i]));
    }
    dif[9] += uint32_t(std::abs(e - channelDelta));
    dif[10] += uint32_t(std::abs(e + channelDelta));

    lastDelta = int8_t(uint8_t(c - lastByte));
    channelDelta = lastDelta;
    lastByte = c;

    if ((byteCount & 31) == 0) {
      uint32_t best = 0;
      for (uint32_t i = 1; i < 11; i++)
        if (dif[i] < dif[best]) best = i;
      for (uint32_t& v : dif) v = 0;
      if (best > 0) {
        int& w = k[(best - 1) / 2];
        if (best & 1) {
          if (w >= -16) w--;
        } else if (w < 16) {
          w++;
        }
      }
    }
    return s;
  }
};

}  // namespace velmora::rar
