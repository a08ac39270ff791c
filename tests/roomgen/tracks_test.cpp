// Camera tracks: the text source, the binary the saver reads, how long each one plays,
// how they move and what they show, and the rule that no track runs through the room's
// geometry.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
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
      targets += t.points[p].hasTarget;
      EXPECT_EQ(t.points[p].position.x, text[i].points[p].position.x);
    }
    expected += 6 + 21 * t.points.size();
    for (const TrackPoint& p : t.points) expected += p.hasTarget ? 12 : 0;
  }
  EXPECT_EQ(bin.size(), expected);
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
                       "track a\n joint 0 0 0 speed 1\n", "track a\n joint 0 0 0 speed 1 fly\nend\n",
                       "track a\n joint 0 0 0 speed 1 steps 0\n joint 9 0 0 speed 1\nend\n"};
  for (const char* text : bad) {
    try {
      ParseTrackText(text);
      ADD_FAILURE() << "accepted: " << text;
    } catch (const std::runtime_error& e) {
      EXPECT_NE(std::string(e.what()).find("line"), std::string::npos) << e.what();
    }
  }
}

// A segment cut into steps is the same curve in pieces; the speed changes along it as
// before and the look target moves evenly on to the next joint's.
TEST(CameraTracks, StepsCutASegmentWithoutBendingIt) {
  const char* text =
      "track a\n joint 0 0 0 speed 2 look 0 0 100\n joint 90 30 0 speed 8 look 90 0 100\n joint 90 60 90 speed 8\nend\n";
  const std::string cut = std::string(text).replace(std::string(text).find("look 0 0 100"), 12, "look 0 0 100 steps 3");
  const Track whole = ParseTrackText(text)[0], pieces = ParseTrackText(cut)[0];
  ASSERT_EQ(whole.points.size(), 7u);
  ASSERT_EQ(pieces.points.size(), 13u);
  const TrackPoint* w = whole.points.data();
  for (int k = 0; k <= 30; ++k) {
    const float s = k / 30.f;
    const int piece = std::min(2, int(s * 3));
    // The pieces are not of equal parameter span: find each point on the whole curve.
    const TrackPoint* p = &pieces.points[3 * piece];
    const Vec3 at = Bezier(p[0].position, p[1].position, p[2].position, p[3].position, 1 - (s * 3 - piece));
    float nearest = 1e9f;
    for (int i = 0; i <= 600; ++i)
      nearest = std::min(nearest, Length(at - Bezier(w[0].position, w[1].position, w[2].position, w[3].position, i / 600.f)));
    EXPECT_LT(nearest, 0.1f) << s;
  }
  for (int piece = 0; piece < 3; ++piece) {
    const TrackPoint& joint = pieces.points[3 * piece];
    EXPECT_TRUE(joint.hasTarget);
    EXPECT_NEAR(joint.target.x, 30 * piece, 1e-4) << piece;
    EXPECT_NEAR(joint.speed, 2 + 2 * piece, 1e-4) << piece;
  }
  // The first piece starts where the segment did, the last ends at the next joint.
  EXPECT_EQ(pieces.points[0].position.x, 0);
  EXPECT_EQ(pieces.points[9].position.y, 30);
  EXPECT_EQ(pieces.points[12].speed, 8);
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

// One track as the saver's player flies it at 30 frames a second: the eye and the unit
// view direction of every frame, from the start to the frame before it finishes.
struct Pose {
  Vec3 eye, forward;
};
constexpr float kFrame = 1 / 30.f;

std::vector<Pose> Fly(CTrackPlayer& player, int track) {
  std::vector<Pose> poses;
  player.Start(track);
  do {
    const float a = player.Yaw() * kPi / 180, b = player.Pitch() * kPi / 180;
    const D3DXVECTOR3& e = player.Eye();
    poses.push_back({{e.x, e.y, e.z}, {std::cos(a) * std::cos(b), std::sin(b), std::sin(a) * std::cos(b)}});
    player.Advance(kFrame);
  } while (!player.Finished() && poses.size() < 100 / kFrame);
  return poses;
}

float Degrees(Vec3 a, Vec3 b) { return std::acos(std::clamp(Dot(a, b), -1.f, 1.f)) * 180 / kPi; }

// The saver's projection (a quarter turn of vertical field of view) on a 16:9 screen.
struct ViewFrame {
  Vec3 eye, forward, right, up;
  float tanY = std::tan(kPi / 8), tanX = tanY * 16 / 9;
  explicit ViewFrame(const Pose& p) : eye(p.eye), forward(p.forward) {
    right = Normalize(Cross({0, 1, 0}, forward));
    up = Cross(forward, right);
  }
  // Whether p is in front of the eye within `share` of the screen's half width and height.
  bool Sees(Vec3 p, float share) const {
    const Vec3 d = p - eye;
    const float z = Dot(d, forward);
    return z > 10 && std::fabs(Dot(d, right)) < share * tanX * z && std::fabs(Dot(d, up)) < share * tanY * z;
  }
  Vec3 Ray(float sx, float sy) const { return Normalize(forward + right * (sx * tanX) + up * (sy * tanY)); }
};

// Longest stretch of consecutive frames for which `shown` holds, in seconds.
template <typename F>
float LongestShown(const std::vector<Pose>& poses, F&& shown) {
  int run = 0, best = 0;
  for (const Pose& p : poses) {
    run = shown(p) ? run + 1 : 0;
    best = std::max(best, run);
  }
  return best * kFrame;
}

std::vector<std::vector<Pose>> FlyAll() {
  const std::vector<uint8_t> bin = EncodeTracks(ParseTrackText(TrackSource()));
  auto player = std::make_unique<CTrackPlayer>();
  EXPECT_TRUE(player->Load("Cam_Tracks.bin", bin.data(), bin.size()).empty());
  std::vector<std::vector<Pose>> all;
  for (int k = 0; k < player->TrackCount(); ++k) all.push_back(Fly(*player, k));
  return all;
}

// Every track travels or turns enough to be seen moving, and none swings the view round
// faster than the eye can follow: half a second never turns it by more than 30 degrees.
TEST(CameraTracks, EveryTrackMovesAndNoneWhipsRound) {
  const std::vector<std::vector<Pose>> tracks = FlyAll();
  const size_t lag = size_t(std::lround(0.5f / kFrame));
  for (size_t k = 0; k < tracks.size(); ++k) {
    const std::vector<Pose>& poses = tracks[k];
    float travel = 0, turn = 0, halfSecond = 0;
    for (size_t i = 1; i < poses.size(); ++i) {
      travel += Length(poses[i].eye - poses[i - 1].eye);
      turn += Degrees(poses[i].forward, poses[i - 1].forward);
      if (i >= lag) halfSecond = std::max(halfSecond, Degrees(poses[i].forward, poses[i - lag].forward));
    }
    EXPECT_TRUE(travel >= 150 || turn >= 60) << "track " << k << " travels " << travel << " and turns " << turn;
    EXPECT_LE(halfSecond, 30) << "track " << k;
  }
}

// What the tracks show: the light shafts under the grate filling a tenth of the screen
// for 3 seconds in two tracks at least, and each fireplace's fire and the brazier's smoke
// in plain sight for 3 seconds of some track.
TEST(CameraTracks, ShowTheShaftsEveryFireAndTheSmoke) {
  const RoomModel room = BuildRoom();
  Box cage;
  std::vector<std::pair<std::string, Vec3>> sights;
  ForEachFrame(room.root, Mat4::Identity(), [&](const Frame& f, const Mat4& w) {
    if (f.name == "ceil_cage") cage = WorldBox(*f.mesh, w);
    // The fire burns above the logs at the frame origin; the smoke rises from the bowl.
    if (f.name.rfind("fireplace", 0) == 0) sights.push_back({f.name, TranslationOf(w) + Vec3{0, 20, 0}});
    if (f.name == "brazier01") sights.push_back({f.name, TranslationOf(w) + Vec3{0, MeshBox(*f.mesh).max.y + 15, 0}});
  });
  ASSERT_FALSE(cage.Empty());
  ASSERT_EQ(sights.size(), 5u);
  // What hides a sight: anything solid but the fire's own logs and the brazier's bowl.
  WorldMesh solid(room, [](const std::string& n) { return n.rfind("fireplace", 0) && n.rfind("brazier", 0); });
  auto inSight = [&](const Pose& p, Vec3 at) {
    const Vec3 d = at - p.eye;
    return ViewFrame(p).Sees(at, 0.9f) && !solid.Blocked(p.eye, Normalize(d), Length(d) - 1);
  };
  // The shafts as the saver hangs them: from the centres of a 6 x 6 division of the
  // grate's top, 300 long, widening from 40 to 80, turned upright to face the camera.
  auto shaftShare = [&](const Pose& p) {
    // Seen from outside the shafts: among them every frame is a haze of them.
    const Vec3 e = p.eye;
    if (std::fabs(e.x) < cage.max.x + 40 && std::fabs(e.z) < cage.max.z + 40 && e.y > cage.max.y - 300) return 0.f;
    const ViewFrame view(p);
    if (Degrees(p.forward, Normalize(cage.Center() - Vec3{0, 150, 0} - p.eye)) > 80) return 0.f;
    const Vec3 normal = Normalize({p.forward.x, 0, p.forward.z});
    const int nx = 32, ny = 18;
    int covered = 0;
    for (int y = 0; y < ny; ++y)
      for (int x = 0; x < nx; ++x) {
        const Vec3 ray = view.Ray((2 * x + 1.f) / nx - 1, 1 - (2 * y + 1.f) / ny);
        const float facing = Dot(ray, normal);
        bool hit = false;
        for (int i = 0; i < 6 && !hit && std::fabs(facing) > 1e-4f; ++i)
          for (int j = 0; j < 6 && !hit; ++j) {
            const Vec3 top{cage.min.x + (i + 0.5f) * cage.Size().x / 6, cage.max.y,
                           cage.min.z + (j + 0.5f) * cage.Size().z / 6};
            const float t = Dot(top - p.eye, normal) / facing;
            const Vec3 at = p.eye + ray * t;
            const float below = top.y - at.y;
            hit = t > 10 && below >= 0 && below <= 300 && std::fabs(Dot(at - top, view.right)) <= 20 + below / 15;
          }
        covered += hit;
      }
    return float(covered) / (nx * ny);
  };

  const std::vector<std::vector<Pose>> tracks = FlyAll();
  int shaftTracks = 0;
  std::vector<float> longest(sights.size(), 0);
  for (const std::vector<Pose>& poses : tracks) {
    shaftTracks += LongestShown(poses, [&](const Pose& p) { return shaftShare(p) >= 0.1f; }) >= 3;
    for (size_t s = 0; s < sights.size(); ++s)
      longest[s] = std::max(longest[s], LongestShown(poses, [&](const Pose& p) { return inSight(p, sights[s].second); }));
  }
  EXPECT_GE(shaftTracks, 2);
  for (size_t s = 0; s < sights.size(); ++s) EXPECT_GE(longest[s], 3) << sights[s].first;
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
