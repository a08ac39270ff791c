// particles --preset flame-main|flame-core --size S | --preset smoke-a|smoke-b --radius R,
// with --seed N --dt D --frames F: one particle system configured as the torches configure
// their flame (or its core) for flame size S, or as the scene configures smoke plume A (or
// B) for room radius R; the generator seeded with N, then F updates of D seconds. After each
// update one JSON line: the frame number, the live count and every live particle in pool
// order with its own position (no swirl), size, opacity and float colour.
#include <cstdio>
#include <string>

#include "effects/flame.h"
#include "effects/random.h"
#include "effects/smoke.h"
#include "tools/velmora3d-sim/commands.h"
#include "tools/velmora3d-sim/json_writer.h"
#include "tools/velmora3d-sim/sim_options.h"

namespace {

void AppendParticle(std::string& out, size_t slot, const Particle& p) {
  const float colour[3] = {p.colour.r, p.colour.g, p.colour.b};
  out += "{\"slot\": " + std::to_string(slot);
  out += ", \"position\": " + JsonArray(&p.position.x, 3);
  out += ", \"size\": " + JsonNumber(p.size);
  out += ", \"alpha\": " + JsonNumber(p.alpha);
  out += ", \"colour\": " + JsonArray(colour, 3) + "}";
}

void Run(CParticleSystem& system, float dt, long long frames) {
  std::string line;
  for (long long frame = 1; frame <= frames; ++frame) {
    system.FrameMove(dt);
    line = "{\"frame\": " + std::to_string(frame) + ", \"alive\": " + std::to_string(system.CountAlive()) +
           ", \"particles\": [";
    bool first = true;
    const std::vector<Particle>& particles = system.GetParticles();
    for (size_t slot = 0; slot < particles.size(); ++slot) {
      if (!particles[slot].alive) continue;
      if (!first) line += ", ";
      first = false;
      AppendParticle(line, slot, particles[slot]);
    }
    line += "]}\n";
    std::fputs(line.c_str(), stdout);
  }
}

// The named option as a number in [0, max].
float Bounded(const SimOptions& options, const char* name, double max) {
  const double value = options.Number(name);
  if (value < 0.0 || value > max)
    throw UsageError(std::string(name) + " must lie from 0 to " + JsonNumber(max) + ", not " + options.Text(name));
  return static_cast<float>(value);
}

}  // namespace

int RunParticles(int argc, char** argv) {
  const SimOptions options(argc, argv, {"--preset", "--size", "--radius", "--seed", "--dt", "--frames"});
  if (!options.Positional().empty()) throw UsageError("unexpected argument \"" + options.Positional()[0] + "\"");
  const std::string preset = options.Text("--preset");
  const bool flame = preset == "flame-main" || preset == "flame-core";
  const bool smoke = preset == "smoke-a" || preset == "smoke-b";
  if (!flame && !smoke)
    throw UsageError("--preset must be flame-main, flame-core, smoke-a or smoke-b, not \"" + preset + "\"");
  const char* scale = flame ? "--size" : "--radius";
  const char* other = flame ? "--radius" : "--size";
  if (options.Has(other)) throw UsageError(std::string(other) + " does not apply to --preset " + preset);
  const float size = Bounded(options, scale, 1e6);
  const unsigned seed = static_cast<unsigned>(options.Integer("--seed", 0, 4294967295LL));
  const float dt = Bounded(options, "--dt", 1000.0);
  const long long frames = options.Integer("--frames", 0, 100000000);

  crt::srand(seed);
  if (flame) {
    // Placed and sized as CTorches does for its first torch.
    CFlame fire;
    fire.SetPosition(D3DXVECTOR3(0.0f, 0.0f, 0.0f));
    fire.SetSize(size);
    fire.SetDirection(D3DXVECTOR3(0.0f, 1.0f, 0.0f));
    Run(preset == "flame-main" ? fire.Main() : fire.Core(), dt, frames);
  } else {
    CParticleSystem plume("flame.tga");
    ConfigureSmokePlume(plume, preset == "smoke-a" ? SmokePlume::kA : SmokePlume::kB, size);
    Run(plume, dt, frames);
  }
  return 0;
}
