// tracks FILE --track K --dt S --frames N: loads a "Cam_Tracks.bin" image into the
// saver's track player, starts track K and advances it N times by S seconds; when the
// track finishes it goes on from its first segment, as the player does. One JSON line per
// state, frame 0 right after the start. What the loader drops goes to standard error.
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "scene/track_player.h"
#include "tools/velmora3d-sim/commands.h"
#include "tools/velmora3d-sim/json_writer.h"
#include "tools/velmora3d-sim/sim_options.h"

namespace {

std::vector<unsigned char> ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error("cannot open " + path + ": " + std::strerror(errno));
  std::vector<unsigned char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (in.bad()) throw std::runtime_error("cannot read " + path + ": " + std::strerror(errno));
  return bytes;
}

void PrintState(long long frame, const CTrackPlayer& player) {
  const D3DXMATRIX view = ViewFromPlayer(player);
  const D3DXVECTOR3& eye = player.Eye();
  std::string line = "{\"frame\": " + std::to_string(frame) + ", \"eye\": " + JsonArray(&eye.x, 3) +
                     ", \"yaw\": " + JsonNumber(player.Yaw()) + ", \"pitch\": " + JsonNumber(player.Pitch()) +
                     ", \"segment\": " + std::to_string(player.Segment()) +
                     ", \"covered\": " + JsonNumber(player.Covered()) +
                     ", \"finished\": " + std::to_string(player.Finished()) + ", \"view\": " + JsonArray(&view._11, 16) +
                     "}\n";
  std::fputs(line.c_str(), stdout);
}

}  // namespace

int RunTracks(int argc, char** argv) {
  const SimOptions options(argc, argv, {"--track", "--dt", "--frames"});
  if (options.Positional().size() != 1) throw UsageError("give exactly one track file");
  const long long track = options.Integer("--track", 0, kMaxTracks - 1);
  const double dt = options.Number("--dt");
  if (!(dt > 0.0 && dt <= 0.2)) throw UsageError("--dt must lie in (0, 0.2] seconds");
  const long long frames = options.Integer("--frames", 0, 100000000);

  const std::string& path = options.Positional()[0];
  const std::vector<unsigned char> bytes = ReadFile(path);
  // The player holds 50 tracks of 150 points: too large for the stack.
  auto player = std::make_unique<CTrackPlayer>();
  for (const std::string& message : player->Load(path.c_str(), bytes.data(), bytes.size()))
    std::fprintf(stderr, "%s\n", message.c_str());
  if (track >= player->TrackCount())
    throw UsageError("--track " + std::to_string(track) + " is not in " + path + ", which holds " +
                     std::to_string(player->TrackCount()) + " tracks");

  player->Start(static_cast<int>(track));
  PrintState(0, *player);
  for (long long frame = 1; frame <= frames; ++frame) {
    player->Advance(static_cast<float>(dt));
    PrintState(frame, *player);
  }
  return 0;
}
