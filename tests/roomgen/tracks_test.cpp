// Camera tracks: the text source, the binary the saver reads, how long each one plays,
// and the rule that no track runs through the room's geometry.
#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <sstream>

#include "scene/track_player.h"
#include "tools/roomgen/room_layout.h"
#include "tools/roomgen/tracks.h"
#include "tools/roomgen/world_mesh.h"

namespace roomgen {
namespace {

std::string TrackSource() {
  std::ifstream in(VELMORA_SOURCE_DIR "/tools/roomgen/Cam_Tracks.txt");
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

std::vector<Track> RoomTracks() { return DecodeTracks(EncodeTracks(ParseTrackText(TrackSource()))); }

TEST(CameraTracks, BinaryFollowsTheTrackFormat) {
  std::vector<Track> text = ParseTrackText(TrackSource());
  std::vector<uint8_t> bin = EncodeTracks(text);
  std::vector<Track> tracks = DecodeTracks(bin);
  ASSERT_GE(tracks.size(), 10u);
  ASSERT_LE(tracks.size(), 50u);
  size_t expected = 4;  // track count, then per track a 6-byte head and 21 or 33 bytes a point
  float slowest = 1e9f, fastest = 0;
  int targets = 0;
  for (size_t i = 0; i < tracks.size(); ++i) {
    const Track& t = tracks[i];
    ASSERT_GE(t.points.size(), 4u);
    ASSERT_LE(t.points.size(), 150u);
    EXPECT_EQ((t.points.size() - 1) % 3, 0u) << "track " << i << " ends between joints";
    EXPECT_FALSE(t.flagA || t.flagB);
    for (size_t p = 0; p < t.points.size(); p += 3) {
      EXPECT_EQ(t.points[p].pause, 0);
      EXPECT_GT(t.points[p].speed, 0.1f);
      slowest = std::min(slowest, t.points[p].speed);
      fastest = std::max(fastest, t.points[p].speed);
      targets += t.points[p].hasTarget;
      EXPECT_EQ(t.points[p].position.x, text[i].points[p].position.x);
    }
    expected += 6 + 21 * t.points.size();
    for (const TrackPoint& p : t.points) expected += p.hasTarget ? 12 : 0;
  }
  EXPECT_EQ(bin.size(), expected);
  EXPECT_LT(slowest, 0.5f);
  EXPECT_GT(fastest, 28);
  EXPECT_LE(fastest, 34);
  EXPECT_GT(targets, 3);
}

TEST(CameraTracks, ReaderRules) {
  // One track of four points; a hasTarget byte of 2 means no target, a flag byte of
  // 2 means clear, and a file cut short is an error.
  std::vector<Track> one(1);
  one[0].points.resize(4);
  std::vector<uint8_t> bin = EncodeTracks(one);
  bin[8] = 2;           // flagA
  bin[10 + 12] = 2;     // first point's hasTarget
  std::vector<Track> t = DecodeTracks(bin);
  EXPECT_FALSE(t[0].flagA);
  EXPECT_FALSE(t[0].points[0].hasTarget);
  bin.pop_back();
  EXPECT_THROW(DecodeTracks(bin), std::runtime_error);
}

TEST(CameraTracks, TextErrorsNameTheLine) {
  const char* bad[] = {"track a\n joint 1 2\nend\n", "joint 0 0 0 speed 1\n", "track a\n joint 0 0 0\nend\n",
                       "track a\n joint 0 0 0 speed 1\n", "track a\n joint 0 0 0 speed 1 fly\nend\n"};
  for (const char* text : bad) {
    try {
      ParseTrackText(text);
      ADD_FAILURE() << "accepted: " << text;
    } catch (const std::runtime_error& e) {
      EXPECT_NE(std::string(e.what()).find("line"), std::string::npos) << e.what();
    }
  }
}

// Each track, flown by the saver's own player at 60 frames a second, lasts long enough to
// be seen and short enough not to bore: from 20 to 90 seconds.
TEST(CameraTracks, EveryTrackLastsTwentyToNinetySeconds) {
  const std::vector<uint8_t> bin = EncodeTracks(ParseTrackText(TrackSource()));
  auto player = std::make_unique<CTrackPlayer>();
  EXPECT_TRUE(player->Load("Cam_Tracks.bin", bin.data(), bin.size()).empty());
  ASSERT_EQ(player->TrackCount(), static_cast<int>(RoomTracks().size()));
  for (int k = 0; k < player->TrackCount(); ++k) {
    player->Start(k);
    int frames = 0;
    do {
      player->Advance(1 / 60.0f);
      ++frames;
    } while (!player->Finished() && frames < 60 * 100);
    EXPECT_GE(frames / 60.0, 20.0) << "track " << k;
    EXPECT_LE(frames / 60.0, 90.0) << "track " << k;
  }
}

TEST(CameraTracks, NeverPassThroughGeometry) {
  RoomModel room = BuildRoom();
  WorldMesh all(room, [](const std::string&) { return true; });
  // The eye keeps clear of every surface by more than the near plane (10).
  const float clearance = 12;
  std::vector<Track> tracks = RoomTracks();
  for (size_t i = 0; i < tracks.size(); ++i) {
    const Track& t = tracks[i];
    for (size_t s = 0; s + 3 < t.points.size(); s += 3) {
      Vec3 p0 = t.points[s].position, p1 = t.points[s + 1].position, p2 = t.points[s + 2].position,
           p3 = t.points[s + 3].position;
      for (int k = 0; k <= 150; ++k) {
        Vec3 e = Bezier(p0, p1, p2, p3, 1 - k / 150.f);
        ASSERT_TRUE(std::fabs(e.x) < kHalf && std::fabs(e.z) < kHalf && e.y > 0 && e.y < kDomeTop)
            << "track " << i << " leaves the hall at segment " << s / 3;
        int tri = -1;
        float d = all.Distance(e, clearance, &tri);
        ASSERT_GE(d, clearance) << "track " << i << " segment " << s / 3 << " step " << k << " at (" << e.x << ", "
                                << e.y << ", " << e.z << ") is " << d << " from "
                                << all.Frames()[all.Triangles()[tri].frame];
      }
    }
  }
}

}  // namespace
}  // namespace roomgen
