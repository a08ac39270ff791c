// Deterministic test data for the archive writer: text, structured binary,
// noise, PCM audio in WAV files, and a large file that wraps the window.
#pragma once

#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace velmora::test {

class Lcg {
 public:
  explicit Lcg(uint32_t seed) : state_(seed) {}
  uint32_t Next() {
    state_ = state_ * 1664525u + 1013904223u;
    return state_ >> 8;
  }

 private:
  uint32_t state_;
};

inline std::vector<uint8_t> MakeText(size_t size, uint32_t seed) {
  static const char* words[] = {"torch", "gold", "dragon", "chest", "shield", "crown", "the", "of", "and",
                                "flame", "banner", "knight", "stone", "a", "gem", "light", "smoke", "hall",
                                "ceiling", "grate", "sword", "cup", "plate", "wall", "floor", "fire"};
  Lcg rng(seed);
  std::string s;
  while (s.size() < size) {
    s += words[rng.Next() % (sizeof words / sizeof *words)];
    uint32_t r = rng.Next() % 16;
    s += r == 0 ? ".\n" : r == 1 ? ", " : " ";
  }
  s.resize(size);
  return std::vector<uint8_t>(s.begin(), s.end());
}

inline std::vector<uint8_t> MakeBinary(size_t size, uint32_t seed) {
  // Records of little-endian floats and counters, as model files hold.
  Lcg rng(seed);
  std::vector<uint8_t> v;
  for (uint32_t i = 0; v.size() < size; i++) {
    float f = std::sin(float(i) * 0.01f) * 100.0f + float(rng.Next() % 8);
    uint32_t bits;
    static_assert(sizeof bits == sizeof f);
    std::memcpy(&bits, &f, sizeof bits);
    for (int b = 0; b < 4; b++) v.push_back(uint8_t(bits >> (8 * b)));
    for (int b = 0; b < 4; b++) v.push_back(uint8_t((i / 3) >> (8 * b)));
  }
  v.resize(size);
  return v;
}

inline std::vector<uint8_t> MakeNoise(size_t size, uint32_t seed) {
  Lcg rng(seed);
  std::vector<uint8_t> v(size);
  for (uint8_t& b : v) b = uint8_t(rng.Next());
  return v;
}

// A RIFF WAVE file of `frames` frames of a few mixed tones with a little noise.
inline std::vector<uint8_t> MakeWav(uint32_t frames, uint16_t channels, uint16_t bits, uint32_t seed) {
  Lcg rng(seed);
  const uint32_t rate = 22050;
  const uint32_t bytesPerSample = bits / 8u;
  const uint32_t dataSize = frames * channels * bytesPerSample;
  std::vector<uint8_t> v;
  auto put = [&](uint32_t x, int n) {
    for (int i = 0; i < n; i++) v.push_back(uint8_t(x >> (8 * i)));
  };
  v.insert(v.end(), {'R', 'I', 'F', 'F'});
  put(36 + dataSize, 4);
  v.insert(v.end(), {'W', 'A', 'V', 'E', 'f', 'm', 't', ' '});
  put(16, 4);
  put(1, 2);
  put(channels, 2);
  put(rate, 4);
  put(rate * channels * bytesPerSample, 4);
  put(channels * bytesPerSample, 2);
  put(bits, 2);
  v.insert(v.end(), {'d', 'a', 't', 'a'});
  put(dataSize, 4);
  for (uint32_t f = 0; f < frames; f++) {
    for (uint16_t c = 0; c < channels; c++) {
      double t = double(f) / rate;
      double x = 0.5 * std::sin(2 * M_PI * (220.0 + 55.0 * c) * t) + 0.25 * std::sin(2 * M_PI * 331.0 * t + c) +
                 0.02 * (double(rng.Next() % 1000) / 500.0 - 1.0);
      if (bits == 8) {
        put(uint32_t(std::lround(128 + 100 * x)) & 0xFF, 1);
      } else {
        put(uint32_t(int32_t(std::lround(20000 * x))) & 0xFFFF, 2);
      }
    }
  }
  return v;
}

// More than the 1 MiB window, with repeats both near and far (about 900 KiB
// back), so the decoder wraps its window and meets the longest distances.
inline std::vector<uint8_t> MakeLarge(size_t size, uint32_t seed) {
  std::vector<uint8_t> v = MakeText(300000, seed);
  std::vector<uint8_t> noise = MakeNoise(700000, seed + 1);
  v.insert(v.end(), noise.begin(), noise.end());
  Lcg rng(seed + 2);
  while (v.size() < size) {
    size_t back = 850000 + rng.Next() % 100000;
    size_t len = 100 + rng.Next() % 4000;
    size_t from = v.size() - back;
    for (size_t i = 0; i < len; i++) v.push_back(v[from + i]);
    for (int i = 0; i < 50; i++) v.push_back(uint8_t(rng.Next()));
  }
  v.resize(size);
  return v;
}

}  // namespace velmora::test
