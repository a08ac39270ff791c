// cloth FILE.x --dt D --frames N [--every K]: loads an X file the way the scene loads the
// room (meshes collected, each partitioned into cells of half the model's radius), binds
// its banners and runs N banner updates of D seconds. The first line gives the cloth's
// rest positions and pinned flags; then after every K-th update (every one by default)
// one line with the frame number, the banner clock, the wind and the particles' own
// positions, in particle order.
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "effects/banner.h"
#include "model/xfile_scene.h"
#include "tools/velmora3d-sim/commands.h"
#include "tools/velmora3d-sim/json_writer.h"
#include "tools/velmora3d-sim/sim_options.h"

namespace {

std::vector<char> ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error("cannot open " + path + ": " + std::strerror(errno));
  std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (in.bad()) throw std::runtime_error("cannot read " + path + ": " + std::strerror(errno));
  return bytes;
}

void AppendPositions(std::string& out, const std::vector<ClothParticle>& particles) {
  out += '[';
  for (size_t i = 0; i < particles.size(); ++i) {
    if (i > 0) out += ", ";
    out += JsonArray(&particles[i].position.x, 3);
  }
  out += ']';
}

}  // namespace

int RunCloth(int argc, char** argv) {
  const SimOptions options(argc, argv, {"--dt", "--frames", "--every"});
  if (options.Positional().size() != 1) throw UsageError("give exactly one X file");
  const double dt = options.Number("--dt");
  if (dt < 0.0 || dt > 1000.0) throw UsageError("--dt must lie from 0 to 1000 seconds");
  const long long frames = options.Integer("--frames", 0, 100000000);
  const long long every = options.Has("--every") ? options.Integer("--every", 1, 100000000) : 1;

  const std::string& path = options.Positional()[0];
  const std::vector<char> bytes = ReadFile(path);
  CXFileScene model;
  if (model.LoadFromMemory(bytes.data(), bytes.size()) < 0)
    std::fprintf(stderr, "velmora3d-sim cloth: %s loaded only in part\n", path.c_str());
  std::vector<CFrameMesh> meshes;
  model.CollectMeshes(meshes, nullptr);
  for (CFrameMesh& object : meshes) object.Partition(model.GetRadius() / 2);
  CBanner banner;
  if (banner.FindBanners(meshes) == 0)
    std::fprintf(stderr, "velmora3d-sim cloth: %s has no banner frame; nothing moves\n", path.c_str());

  const std::vector<ClothParticle>& particles = banner.Cloth().particles;
  std::string line = "{\"rest\": ";
  AppendPositions(line, particles);
  line += ", \"pinned\": [";
  for (size_t i = 0; i < particles.size(); ++i) line += (i > 0 ? ", " : "") + std::to_string(particles[i].pinned);
  line += "]}\n";
  std::fputs(line.c_str(), stdout);

  for (long long frame = 1; frame <= frames; ++frame) {
    banner.FrameMove(static_cast<float>(dt));
    if (frame % every != 0) continue;
    line = "{\"frame\": " + std::to_string(frame) + ", \"time\": " + JsonNumber(banner.Time()) +
           ", \"wind\": " + JsonArray(&banner.Wind().x, 3) + ", \"positions\": ";
    AppendPositions(line, particles);
    line += "}\n";
    std::fputs(line.c_str(), stdout);
  }
  return 0;
}
