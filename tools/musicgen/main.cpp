// velmora-musicgen: synthesises the saver's music and writes it as Ogg Vorbis.
//
//   velmora-musicgen --out FILE.ogg
//
// The player starts a second copy five seconds before the first ends and lets
// them overlap with no fade of its own. So the file is one pass of a seamless
// loop plus five more seconds: it fades in over its first five seconds and
// out over its last five, and as the two copies overlap the fades add up to
// exactly one pass of the loop going on.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <exception>
#include <string>

#include "tools/imaging/encode.h"
#include "tools/musicgen/ogg_writer.h"
#include "tools/musicgen/score.h"

int main(int argc, char** argv) {
  std::string out;
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    if (a == "--out" && i + 1 < argc) out = argv[++i];
    else out.clear(), i = argc;
  }
  if (out.empty()) {
    std::fprintf(stderr, "usage: velmora-musicgen --out FILE.ogg\n");
    return 2;
  }
  using namespace music;
  LoopBuffer loop = RenderLoop();
  const size_t period = loop.Frames(), overlap = 5 * kRate, total = period + overlap;
  std::vector<float> left(total), right(total);
  float peak = 0;
  for (size_t i = 0; i < total; ++i) {
    double gain = 1.0;
    if (i < overlap) gain = static_cast<double>(i) / overlap;
    else if (i >= period) gain = static_cast<double>(total - i) / overlap;
    left[i] = static_cast<float>(loop.Left(i % period) * gain);
    right[i] = static_cast<float>(loop.Right(i % period) * gain);
    peak = std::max({peak, std::fabs(left[i]), std::fabs(right[i])});
  }
  // Leave headroom for the encoder's overshoot.
  float scale = peak > 0 ? 0.7f / peak : 1.0f;
  for (size_t i = 0; i < total; ++i) left[i] *= scale, right[i] *= scale;
  try {
    art::WriteFile(out, EncodeVorbis(left, right, kRate, 0.3f, "Velmora Treasure Hall"));
  } catch (const std::exception& e) {
    std::fprintf(stderr, "velmora-musicgen: %s\n", e.what());
    return 1;
  }
  return 0;
}
