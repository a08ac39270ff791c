// choose --tracks N --seed S --count M: the first M track choices of the saver after the
// generator is seeded with S, as {"sequence": [...]}.
#include <cstdio>
#include <string>

#include "effects/random.h"
#include "scene/track_choice.h"
#include "tools/velmora3d-sim/commands.h"
#include "tools/velmora3d-sim/sim_options.h"

int RunChoose(int argc, char** argv) {
  const SimOptions options(argc, argv, {"--tracks", "--seed", "--count"});
  if (!options.Positional().empty()) throw UsageError("unexpected argument \"" + options.Positional()[0] + "\"");
  const int tracks = static_cast<int>(options.Integer("--tracks", 1, 1000000));
  const unsigned seed = static_cast<unsigned>(options.Integer("--seed", 0, 4294967295LL));
  const long long count = options.Integer("--count", 0, 100000000);

  crt::srand(seed);
  CTrackChoice choice;
  choice.Reset(tracks);
  std::string out = "{\"sequence\": [";
  for (long long i = 0; i < count; ++i) {
    if (i > 0) out += ", ";
    out += std::to_string(choice.Choose());
  }
  out += "]}\n";
  std::fputs(out.c_str(), stdout);
  return 0;
}
