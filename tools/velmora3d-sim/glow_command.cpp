// glow IN.png --passes N --out OUT.png: a 128 × 128 colour image split into the glow's
// blue, green and red planes, blurred N times as the saver blurs its glow, and written
// back as an RGB PNG.
#include <stb_image.h>
#include <stb_image_write.h>

#include <memory>
#include <string>

#include "scene/glow_blur.h"
#include "tools/velmora3d-sim/commands.h"
#include "tools/velmora3d-sim/sim_options.h"

int RunGlow(int argc, char** argv) {
  const SimOptions options(argc, argv, {"--passes", "--out"});
  if (options.Positional().size() != 1) throw UsageError("give exactly one PNG image");
  const long long passes = options.Integer("--passes", 0, 1000000);
  const std::string out = options.Text("--out");
  const std::string& in = options.Positional()[0];

  int width = 0, height = 0, channels = 0;
  stbi_uc* pixels = stbi_load(in.c_str(), &width, &height, &channels, 3);
  if (!pixels) throw std::runtime_error("cannot read " + in + ": " + stbi_failure_reason());
  if (width != kGlowSize || height != kGlowSize) {
    stbi_image_free(pixels);
    throw std::runtime_error(in + " is " + std::to_string(width) + " x " + std::to_string(height) +
                             "; the glow image is 128 x 128");
  }
  auto planes = std::make_unique<GlowPlanes>();
  for (int i = 0; i < kGlowPlaneBytes; ++i)
    for (int plane = 0; plane < 3; ++plane) planes->plane[plane][i] = pixels[3 * i + 2 - plane];

  BlurGlowPlanes(*planes, static_cast<int>(passes));

  for (int i = 0; i < kGlowPlaneBytes; ++i)
    for (int plane = 0; plane < 3; ++plane) pixels[3 * i + 2 - plane] = planes->plane[plane][i];
  const int written = stbi_write_png(out.c_str(), kGlowSize, kGlowSize, 3, pixels, 3 * kGlowSize);
  stbi_image_free(pixels);
  if (!written) throw std::runtime_error("cannot write " + out);
  return 0;
}
