// libFuzzer target over the camera tracks: any bytes loaded as "Cam_Tracks.bin", then
// the first tracks flown for a few hundred steps at the frame steps the saver uses. The
// player's state must stay finite and in range, and every step must move it on: the
// rest shortens, the eye covers ground or passes a joint. A step that changes nothing
// would repeat for ever, and the track would never end.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>

#include "scene/track_player.h"

namespace {

constexpr int kTracksFlown = 3;
constexpr int kSteps = 300;
constexpr float kFrameSteps[] = {0.2f, 1.0f / 30.0f, 0.05f};

bool Finite(const D3DXVECTOR3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

void Check(bool ok) {
  if (!ok) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const auto player = std::make_unique<CTrackPlayer>();
  player->Load("Cam_Tracks.bin", data, size);
  for (int t = 0; t < player->TrackCount() && t < kTracksFlown; ++t) {
    player->Start(t);
    const CameraTrack& track = player->Track(t);
    for (int step = 0; step < kSteps; ++step) {
      const double pause = player->PauseLeft(), covered = player->Covered();
      const int segment = player->Segment();
      player->Advance(kFrameSteps[step % 3]);
      Check(Finite(player->Eye()) && std::isfinite(player->Yaw()) && std::isfinite(player->Pitch()));
      Check(player->Segment() >= 0 && player->Segment() < track.segmentCount);
      Check(player->Covered() >= 0.0f && player->Covered() <= track.segmentLength[player->Segment()]);
      Check(player->PauseLeft() >= 0.0f && std::isfinite(player->PauseLeft()));
      const bool moved = player->PauseLeft() < pause || player->Segment() != segment ||
                         player->Covered() > covered || player->Finished();
      Check(moved);
    }
  }
  return 0;
}
