/*
 * Runs one simulation subcommand chosen by the first argument. A single table supplies the names
 * to match, the argument summaries to print and the functions to call, so dispatch and help cannot
 * drift apart. Exceptions from a subcommand end here as one line on standard error and status 2;
 * otherwise its own return value becomes the exit status.
 */
#include <cstdio>
#include <cstring>
#include <exception>

#include "tools/velmora3d-sim/commands.h"
#include "tools/velmora3d-sim/sim_options.h"

namespace {

struct Subcommand {
  const char* name;
  const char* arguments;
  int (*run)(int argc, char** argv);
};

// A new row is enough to make a subcommand callable and listed in the help, in table order.
constexpr Subcommand kSubcommands[] = {
    {"tracks", "FILE --track K --dt S --frames N", RunTracks},
    {"choose", "--tracks N --seed S --count M", RunChoose},
    {"flicker", "--seed S --dt D --frames N", RunFlicker},
    {"particles", "--preset flame-main|flame-core --size S | --preset smoke-a|smoke-b --radius R --seed N --dt D --frames F",
     RunParticles},
    {"cloth", "FILE.x --dt D --frames N [--every K]", RunCloth},
    {"glow", "IN.png --passes N --out OUT.png", RunGlow},
    {"cull", "< {\"view\": [16], \"projection\": [16], \"boxes\": [[[x, y, z] x 8], ...]}", RunCull},
};

void PrintUsage(std::FILE* out) {
  std::fprintf(out, "usage:\n");
  for (const Subcommand& c : kSubcommands) std::fprintf(out, "  velmora3d-sim %s %s\n", c.name, c.arguments);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc >= 2 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0)) {
    PrintUsage(stdout);
    return 0;
  }
  if (argc < 2) {
    std::fprintf(stderr, "velmora3d-sim: no subcommand given (try --help)\n");
    return 2;
  }
  for (const Subcommand& c : kSubcommands) {
    if (std::strcmp(argv[1], c.name) != 0) continue;
    try {
      // Program and subcommand names are cut off: "velmora3d-sim glow a.png" passes argc 1 with
      // argv[0] as "a.png".
      return c.run(argc - 2, argv + 2);
    } catch (const UsageError& e) {
      // A bad argument also gets the expected arguments repeated; other failures print only their
      // message.
      std::fprintf(stderr, "velmora3d-sim %s: %s (usage: velmora3d-sim %s %s)\n", c.name, e.what(), c.name,
                   c.arguments);
      return 2;
    } catch (const std::exception& e) {
      std::fprintf(stderr, "velmora3d-sim %s: %s\n", c.name, e.what());
      return 2;
    }
  }
  std::fprintf(stderr, "velmora3d-sim: unknown subcommand \"%s\" (try --help)\n", argv[1]);
  return 2;
}
