// flicker --seed S --dt D --frames N: the light-map image number after each of N flicker
// updates by D seconds from the scene's start state, as {"frames": [...]}.
#include <cstdio>
#include <string>

#include "effects/random.h"
#include "scene/light_map_flicker.h"
#include "tools/velmora3d-sim/commands.h"
#include "tools/velmora3d-sim/sim_options.h"

int RunFlicker(int argc, char** argv) {
  const SimOptions options(argc, argv, {"--seed", "--dt", "--frames"});
  if (!options.Positional().empty()) throw UsageError("unexpected argument \"" + options.Positional()[0] + "\"");
  const unsigned seed = static_cast<unsigned>(options.Integer("--seed", 0, 4294967295LL));
  const double dt = options.Number("--dt");
  if (dt < 0.0 || dt > 1000.0) throw UsageError("--dt must lie from 0 to 1000 seconds");
  const long long frames = options.Integer("--frames", 0, 100000000);

  crt::srand(seed);
  int lightMapFrame = 0, lightMapTarget = 0;
  float flickerClock = 0.0f;
  std::string out = "{\"frames\": [";
  for (long long i = 0; i < frames; ++i) {
    UpdateLightMapFlicker(static_cast<float>(dt), lightMapFrame, flickerClock, lightMapTarget);
    if (i > 0) out += ", ";
    out += std::to_string(lightMapFrame);
  }
  out += "]}\n";
  std::fputs(out.c_str(), stdout);
  return 0;
}
