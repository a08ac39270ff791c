// The music: decodes as 2-channel 44.1 kHz Vorbis of about a minute, is loud
// enough without clipping, and its last five seconds played over its first
// five (as the player does) carry on the same music at a steady level.
#include <cmath>
#include <complex>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <vorbis/vorbisfile.h>

#include "tests/assets/asset_files.h"

namespace {

struct Pcm {
  int channels = 0;
  long rate = 0;
  std::vector<float> mono;  // average of the channels
  float peak = 0;
};

Pcm Decode(const std::string& path) {
  Pcm pcm;
  OggVorbis_File vf;
  if (ov_fopen(path.c_str(), &vf) != 0) return pcm;
  vorbis_info* vi = ov_info(&vf, -1);
  pcm.channels = vi->channels;
  pcm.rate = vi->rate;
  int section = 0;
  for (;;) {
    float** buf = nullptr;
    long n = ov_read_float(&vf, &buf, 4096, &section);
    if (n <= 0) break;
    for (long i = 0; i < n; ++i) {
      float sum = 0;
      for (int c = 0; c < pcm.channels; ++c) {
        sum += buf[c][i];
        pcm.peak = std::max(pcm.peak, std::fabs(buf[c][i]));
      }
      pcm.mono.push_back(sum / pcm.channels);
    }
  }
  ov_clear(&vf);
  return pcm;
}

double RmsDb(const std::vector<float>& x, size_t from, size_t count) {
  double sum = 0;
  for (size_t i = from; i < from + count; ++i) sum += double(x[i]) * x[i];
  return 10 * std::log10(sum / count + 1e-20);
}

// Energy in octave bands from 62.5 Hz up, in dB, from a 32768-point FFT.
std::vector<double> Bands(const std::vector<float>& x, size_t from, double rate) {
  const size_t n = 32768;
  std::vector<std::complex<double>> a(n);
  for (size_t i = 0; i < n; ++i) a[i] = x[from + i] * (0.5 - 0.5 * std::cos(2 * M_PI * i / n));
  for (size_t i = 1, j = 0; i < n; ++i) {
    size_t bit = n >> 1;
    for (; j & bit; bit >>= 1) j ^= bit;
    j ^= bit;
    if (i < j) std::swap(a[i], a[j]);
  }
  for (size_t len = 2; len <= n; len <<= 1) {
    std::complex<double> w(std::cos(-2 * M_PI / len), std::sin(-2 * M_PI / len));
    for (size_t i = 0; i < n; i += len) {
      std::complex<double> wk(1);
      for (size_t k = 0; k < len / 2; ++k, wk *= w) {
        auto u = a[i + k], v = a[i + k + len / 2] * wk;
        a[i + k] = u + v;
        a[i + k + len / 2] = u - v;
      }
    }
  }
  std::vector<double> bands;
  for (double lo = 62.5; lo < 8000; lo *= 2) {
    double e = 0;
    for (size_t k = static_cast<size_t>(lo * n / rate); k < static_cast<size_t>(2 * lo * n / rate); ++k)
      e += std::norm(a[k]);
    bands.push_back(10 * std::log10(e + 1e-20));
  }
  return bands;
}

class Music : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    dir_ = assets::MakeTempDir("music");
    ASSERT_EQ(assets::Run(std::string(VELMORA_MUSICGEN) + " --out " + dir_ + "/music.ogg"), 0);
    pcm_ = Decode(dir_ + "/music.ogg");
  }
  static void TearDownTestSuite() { std::filesystem::remove_all(dir_); }
  static std::string dir_;
  static Pcm pcm_;
};
std::string Music::dir_;
Pcm Music::pcm_;

TEST_F(Music, IsStereo44kOfAboutAMinuteWithoutClipping) {
  EXPECT_EQ(pcm_.channels, 2);
  EXPECT_EQ(pcm_.rate, 44100);
  double seconds = static_cast<double>(pcm_.mono.size()) / 44100;
  EXPECT_GT(seconds, 50);
  EXPECT_LT(seconds, 70);
  EXPECT_LT(pcm_.peak, 0.95f);
  double rms = RmsDb(pcm_.mono, 0, pcm_.mono.size());
  EXPECT_GT(rms, -26);
  EXPECT_LT(rms, -12);
}

TEST_F(Music, OverlappedEndContinuesTheStart) {
  const size_t five = 5 * 44100, n = pcm_.mono.size();
  ASSERT_GT(n, 4 * five);
  // It starts and ends in near silence, so neither copy clicks on or off.
  EXPECT_LT(RmsDb(pcm_.mono, 0, 441), -50);
  EXPECT_LT(RmsDb(pcm_.mono, n - 441, 441), -50);
  // The player's overlap: the last five seconds over the first five.
  std::vector<float> joined(pcm_.mono.begin(), pcm_.mono.begin() + 2 * five);
  for (size_t i = 0; i < five; ++i) joined[i] += pcm_.mono[n - five + i];
  // The level stays steady through the overlap (no dip or bump) ...
  double after = RmsDb(joined, five, five);
  for (size_t w = 0; w < 10; ++w) EXPECT_NEAR(RmsDb(joined, w * five / 10, five / 10), after, 6.0) << "window " << w;
  // The two copies carry the same music there: around the middle of the
  // overlap, where both fades are near one half, the tail's spectrum matches
  // the head's and the two waveforms move together, so they add up instead
  // of clashing.
  const size_t mid = five / 2 - 16384;
  std::vector<float> tail(pcm_.mono.end() - five, pcm_.mono.end());
  auto headBands = Bands(pcm_.mono, mid, 44100), tailBands = Bands(tail, mid, 44100);
  for (size_t b = 0; b < headBands.size(); ++b) EXPECT_NEAR(headBands[b], tailBands[b], 3.0) << "band " << b;
  double hh = 0, tt = 0, ht = 0;
  for (size_t i = mid; i < mid + 32768; ++i) {
    hh += double(pcm_.mono[i]) * pcm_.mono[i];
    tt += double(tail[i]) * tail[i];
    ht += double(pcm_.mono[i]) * tail[i];
  }
  EXPECT_GT(ht / std::sqrt(hh * tt), 0.9);
}

TEST_F(Music, SecondRunWritesTheSameBytes) {
  ASSERT_EQ(assets::Run(std::string(VELMORA_MUSICGEN) + " --out " + dir_ + "/again.ogg"), 0);
  EXPECT_EQ(assets::ReadFile(dir_ + "/music.ogg"), assets::ReadFile(dir_ + "/again.ogg"));
}

}  // namespace
