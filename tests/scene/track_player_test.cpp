#include "scene/track_player.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>

#include "tests/scene/track_file_builder.h"
#include "tests/support/vectors.h"

namespace {

// The player holds 50 tracks of 150 points: too large for a test's stack.
std::unique_ptr<CTrackPlayer> LoadPlayer(const TrackFileBuilder& file, std::vector<std::string>* messages = nullptr) {
  auto player = std::make_unique<CTrackPlayer>();
  // The name passed here is only a label for the messages: the bytes come from memory, and
  // LoadDropsWhatCannotBeFlown checks that the message begins with it.
  std::vector<std::string> dropped = player->Load("Cam_Tracks.bin", file.bytes.data(), file.bytes.size());
  if (messages != nullptr) *messages = dropped;
  return player;
}

// A point `distance` away from the origin at heading `degrees` in the horizontal plane.
TestPoint AimAt(TestPoint p, float degrees, float distance) {
  // Heading 0 is +x and 90 is +z. The target keeps the point's own height, so the view stays
  // level: from (0, 50, 0), 90 degrees and a distance of 100 give a target at (0, 50, 100).
  const float a = degrees * 3.14159265f / 180.0f;
  p.hasTarget = true;
  p.tx = p.x + distance * std::cos(a), p.ty = p.y, p.tz = p.z + distance * std::sin(a);
  return p;
}

}  // namespace

TEST(TrackPlayer, SegmentsOfFourAndThirteenPoints) {
  TrackFileBuilder file(3);
  file.Track(StraightTrack(1, 30.0f, 10.0f)).Track(StraightTrack(4, 30.0f, 10.0f));
  // 5 points: one segment, the fifth point unused.
  std::vector<TestPoint> five = StraightTrack(1, 30.0f, 10.0f);
  five.push_back(TestPoint{40, 50, 0});
  file.Track(five);
  const auto player = LoadPlayer(file);
  ASSERT_EQ(player->TrackCount(), 3);
  // Each row holds points and segments: (4 - 1) / 3 = 1, (13 - 1) / 3 = 4, and (5 - 1) / 3 rounds
  // down to 1.
  const int counts[3][2] = {{4, 1}, {13, 4}, {5, 1}};
  for (int t = 0; t < 3; ++t) {
    EXPECT_EQ(player->Track(t).pointCount, counts[t][0]);
    EXPECT_EQ(player->Track(t).segmentCount, counts[t][1]);
    for (int s = 0; s < counts[t][1]; ++s) EXPECT_NEAR(player->Track(t).segmentLength[s], 30.0f, 1e-3) << t;
  }
  EXPECT_EQ(player->Track(0).flagA, 1);
  EXPECT_EQ(player->Track(0).flagB, 0);
}

TEST(TrackPlayer, BezierRunsBackwardsFromTheFirstJoint) {
  const D3DXVECTOR3 p0(0, 0, 0), p1(0, 30, 0), p2(30, 30, 0), p3(30, 0, 0);
  EXPECT_EQ(CTrackPlayer::Bezier(p0, p1, p2, p3, 1.0f), p0);
  EXPECT_EQ(CTrackPlayer::Bezier(p0, p1, p2, p3, 0.0f), p3);
  // At one half the weights are 1/8, 3/8, 3/8, 1/8, so x = 3/8 * 30 + 1/8 * 30 = 15 and y = 2 *
  // 3/8 * 30 = 22.5.
  const D3DXVECTOR3 mid = CTrackPlayer::Bezier(p0, p1, p2, p3, 0.5f);
  EXPECT_FLOAT_EQ(mid.x, 15.0f);
  EXPECT_FLOAT_EQ(mid.y, 22.5f);
  // Near t = 1 the curve leaves p0 towards p1.
  EXPECT_GT(CTrackPlayer::Bezier(p0, p1, p2, p3, 0.99f).y, 10 * CTrackPlayer::Bezier(p0, p1, p2, p3, 0.99f).x);
}

TEST(TrackPlayer, StartFacesAlongTheTrackOrAtItsTarget) {
  std::vector<TestPoint> aimed = StraightTrack(1, 30.0f, 10.0f);
  // Only the first joint gets a target; it rules the view of the segment that begins there, which
  // is the one Start shows.
  aimed[0] = AimAt(aimed[0], 90.0f, 100.0f);
  TrackFileBuilder file(2);
  file.Track(StraightTrack(1, 30.0f, 10.0f)).Track(aimed);
  auto player = LoadPlayer(file);
  player->Start(0);
  EXPECT_EQ(player->Eye(), D3DXVECTOR3(0, 50, 0));
  EXPECT_NEAR(player->Yaw(), 0.0f, 1e-4);
  EXPECT_NEAR(player->Pitch(), 0.0f, 1e-4);
  player->Start(1);
  EXPECT_NEAR(player->Yaw(), 90.0f, 1e-3);
  player->Start(7);  // not loaded: ignored
  EXPECT_EQ(player->Current(), 1);
}

TEST(TrackPlayer, ZeroDtChangesNothing) {
  TrackFileBuilder file(1);
  file.Track(StraightTrack(2, 30.0f, 10.0f));
  auto player = LoadPlayer(file);
  player->Start(0);
  // One step first, so that the pose compared is one that Advance computed and not just what Start
  // set. The comparisons below are exact, so even a rounding change from a zero step would fail.
  player->Advance(0.1f);
  const D3DXVECTOR3 eye = player->Eye();
  const float yaw = player->Yaw(), pitch = player->Pitch(), covered = player->Covered();
  player->Advance(0.0f);
  EXPECT_EQ(player->Eye(), eye);
  EXPECT_EQ(player->Yaw(), yaw);
  EXPECT_EQ(player->Pitch(), pitch);
  EXPECT_EQ(player->Covered(), covered);
  EXPECT_EQ(player->Finished(), 0);
}

TEST(TrackPlayer, SpeedChangesLinearlyAndNeverFallsBelowTheFloor) {
  struct Case {
    float startSpeed, endSpeed, coveredAfterFirstStep, coveredAfterSecondStep;
  } const cases[] = {
      {0.0f, 0.0f, 0.001f, 0.002f},    // stopped joints still creep at 0.01 per second
      {-5.0f, -5.0f, 0.001f, 0.002f},  // so do negative ones
      {10.0f, 20.0f, 1.0f, 1.0f + 0.1f * (10.0f + 10.0f * 1.0f / 30.0f)},
  };
  for (const Case& c : cases) {
    std::vector<TestPoint> points = StraightTrack(1, 30.0f, c.startSpeed);
    // Point 3 is the joint that ends the only segment, so its speed is the one the player blends
    // towards.
    points[3].speed = c.endSpeed;
    TrackFileBuilder file(1);
    file.Track(points);
    auto player = LoadPlayer(file);
    player->Start(0);
    player->Advance(0.1f);
    EXPECT_NEAR(player->Covered(), c.coveredAfterFirstStep, 1e-5) << c.startSpeed;
    EXPECT_NEAR(player->Eye().x, c.coveredAfterFirstStep, 1e-3) << c.startSpeed;
    player->Advance(0.1f);
    EXPECT_NEAR(player->Covered(), c.coveredAfterSecondStep, 1e-5) << c.startSpeed;
  }
}

TEST(TrackPlayer, OneStepPassesSeveralJointsAndWrapsAtTheEnd) {
  TrackFileBuilder file(1);
  file.Track(StraightTrack(4, 10.0f, 125.0f));
  auto player = LoadPlayer(file);
  player->Start(0);
  // 125 * 0.2 = 25 units, with joints at 10 and 20, which leaves 5 in segment 2. The distance
  // beyond a joint has to carry over into the next segment, or the eye would lag at high speed.
  player->Advance(0.2f);  // 25 units: past two joints
  EXPECT_EQ(player->Segment(), 2);
  EXPECT_NEAR(player->Covered(), 5.0f, 1e-3);
  EXPECT_NEAR(player->Eye().x, 25.0f, 1e-2);
  EXPECT_EQ(player->Finished(), 0);
  player->Advance(0.2f);  // 25 more: past the last joint, 10 into segment 0 again
  EXPECT_EQ(player->Finished(), 1);
  EXPECT_EQ(player->Segment(), 0);
  EXPECT_NEAR(player->Covered(), 10.0f, 1e-3);
  player->Advance(0.01f);  // finished is reported by the wrapping step only
  EXPECT_EQ(player->Finished(), 0);
}

TEST(TrackPlayer, AbsurdSpeedGoesRoundOnceAtMost) {
  TrackFileBuilder file(1);
  file.Track(StraightTrack(2, 10.0f, 1e30f));
  auto player = LoadPlayer(file);
  player->Start(0);
  // The step would cover 2e29 units, far more laps than a loop could walk, so the player has to
  // cut it short at the wrap and still end on a finite position.
  player->Advance(0.2f);
  EXPECT_EQ(player->Finished(), 1);
  EXPECT_EQ(player->Segment(), 0);
  EXPECT_TRUE(std::isfinite(player->Eye().x));
}

// A rest at a joint: the eye stops just past it by the overshoot, keeps turning towards
// the target of the segment ahead, and moves on with only the frame time left after it.
TEST(TrackPlayer, PauseAtAJoint) {
  std::vector<TestPoint> points = StraightTrack(2, 10.0f, 10.0f);
  // Point 3 is the joint shared by both segments, so its pause starts on entering segment 1, and
  // its target belongs to that segment.
  points[3].pause = 0.5f;
  points[3] = AimAt(points[3], 90.0f, 1000.0f);
  TrackFileBuilder file(1);
  file.Track(points);
  auto player = LoadPlayer(file);
  player->Start(0);
  // The odd first step puts the eye at 1, 3, 5, 7, 9 and then 11 units. Steps of 0.2 alone would
  // land on the joint at 10, where rounding decides whether it counts as passed.
  player->Advance(0.1f);
  for (int i = 0; i < 5; ++i) player->Advance(0.2f);  // 11 units: 1 past the joint
  EXPECT_EQ(player->Segment(), 1);
  EXPECT_NEAR(player->Covered(), 1.0f, 1e-3);
  EXPECT_NEAR(player->PauseLeft(), 0.5f, 1e-6);
  const float restingAt = player->Eye().x;
  EXPECT_NEAR(restingAt, 11.0f, 1e-2);

  float yaw = player->Yaw();
  for (int i = 0; i < 2; ++i) {
    player->Advance(0.2f);
    EXPECT_EQ(player->Eye().x, restingAt);
    EXPECT_GT(player->Yaw(), yaw);  // turning towards +z while resting
    yaw = player->Yaw();
  }
  EXPECT_NEAR(player->PauseLeft(), 0.1f, 1e-6);
  // The rest must use up only its own share of the frame: 0.1 s * 10 gives 1 unit, so the distance
  // covered goes from 1 to 2 and the eye from 11 to 12.
  player->Advance(0.2f);  // 0.1 s of rest, then 0.1 s of motion at 10 units per second
  EXPECT_EQ(player->PauseLeft(), 0.0f);
  EXPECT_NEAR(player->Covered(), 2.0f, 1e-4);
  EXPECT_NEAR(player->Eye().x, 12.0f, 1e-2);
}

TEST(TrackPlayer, YawTurnsTheShortWayAcrossZero) {
  // A short first segment aimed at 350 degrees, then a long one aimed at 10 degrees; the
  // targets are far away so their directions hardly change as the eye moves.
  std::vector<TestPoint> points = LineThrough({0.0f, 1.0f, 101.0f}, 6.0f);
  // At this range the 13.2 units flown in the whole test shift a target's direction by less than
  // 0.01 degrees, which keeps the tolerances below meaningful.
  points[0] = AimAt(points[0], 350.0f, 1e5f);
  points[3] = AimAt(points[3], 10.0f, 1e5f);
  TrackFileBuilder file(1);
  file.Track(points);
  auto player = LoadPlayer(file);
  player->Start(0);
  EXPECT_NEAR(player->Yaw(), 350.0f, 1e-2);
  player->Advance(0.2f);  // into segment 1: the view turns by +20 degrees, not -340
  ASSERT_EQ(player->Segment(), 1);
  // The step covers 1.2 units, 0.2 into segment 1. The turn is 20 * 0.425 = 8.5 degrees, to 358.5;
  // the long way round would give 350 - 144.5 = 205.5.
  EXPECT_NEAR(player->Yaw(), 350.0f + 20.0f * 0.2f * 2.125f, 1e-2);
  bool wrapped = false;
  for (int i = 0; i < 10; ++i) {
    player->Advance(0.2f);
    const float y = player->Yaw();
    EXPECT_TRUE(y >= 0.0f && y < 360.0f) << y;
    // The yaw may lie only in the 20 degree arc from 350 through 0 to 10, so both a turn the wrong
    // way and an overshoot of the target fail here.
    EXPECT_TRUE(y > 350.0f || y < 10.001f) << y;
    wrapped = wrapped || y < 10.0f;
  }
  EXPECT_TRUE(wrapped);
  EXPECT_NEAR(player->Yaw(), 10.0f, 0.1f);
}

TEST(TrackPlayer, LoadDropsWhatCannotBeFlown) {
  const std::vector<TestPoint> good = StraightTrack(1, 30.0f, 10.0f);  // 4 points
  const std::vector<TestPoint> seven = StraightTrack(2, 30.0f, 10.0f);
  std::vector<TestPoint> flat(4, TestPoint{5, 5, 5});
  std::vector<TestPoint> huge;
  for (int i = 0; i < 151; ++i) huge.push_back(TestPoint{static_cast<float>(i), 0, 0});
  std::vector<TestPoint> secondFlat = seven;
  for (int i = 4; i < 7; ++i) secondFlat[i] = secondFlat[3];
  std::vector<TestPoint> notFinite = good;
  notFinite[2].y = std::nanf("");
  // Each speed is a float, their difference is not: the interpolation would give NaN.
  std::vector<TestPoint> speedsApart = seven;
  speedsApart[3].speed = 3e38f;
  speedsApart[6].speed = -3e38f;
  // Too long for the floor speed's steps to count (the eye would stop short of the end).
  const std::vector<TestPoint> tooLong = StraightTrack(1, 2e9f, 10.0f);
  std::vector<TestPoint> restTooLong = seven;
  restTooLong[3].pause = 2e9f;

  struct Case {
    const char* name;
    TrackFileBuilder file;
    std::vector<int> keptPointCounts;
    const char* message;  // part of the one message expected, or null for none
  };
  auto file = [](std::int32_t declared) { return TrackFileBuilder(declared); };
  std::vector<Case> cases;
  cases.push_back({"complete", file(2).Track(good).Track(seven), {4, 7}, nullptr});
  cases.push_back({"too many points", file(3).Track(good).Track(huge).Track(seven), {4, 7}, "151 points"});
  cases.push_back({"too few points", file(3).Track(seven).Track(StraightTrack(0, 1, 1)).Track(good), {7, 4},
                   "1 points, fewer than"});
  cases.push_back({"three points", file(2).Track(std::vector<TestPoint>(good.begin(), good.end() - 1)).Track(good),
                   {4}, "3 points"});
  cases.push_back({"zero-length segment", file(2).Track(flat).Track(good), {4}, "segment 0 has no length"});
  cases.push_back({"later zero-length segment", file(2).Track(secondFlat).Track(good), {4}, "segment 1"});
  cases.push_back({"not a number", file(2).Track(notFinite).Track(seven), {7}, "not a finite number"});
  cases.push_back({"joint speeds apart", file(2).Track(good).Track(speedsApart), {4},
                   "track 1: the joint speeds of segment 1 are too far apart"});
  cases.push_back({"segment too long", file(2).Track(tooLong).Track(good), {4}, "segment 0 is longer than 1e9"});
  cases.push_back({"rest too long", file(2).Track(restTooLong).Track(good), {4}, "joint 1 rests for more than 1e9"});
  cases.push_back({"ends inside a point", file(3).Track(good).Track(7, good), {4}, "ends inside track 1"});
  cases.push_back({"ends in a header", file(2).Track(good), {4}, "ends inside track 1"});
  cases.push_back({"negative count", file(-1).Track(good), {}, "declares -1 tracks"});
  {
    TrackFileBuilder many(60);
    for (int i = 0; i < 60; ++i) many.Track(i == 59 ? seven : good);
    std::vector<int> fifty(50, 4);
    cases.push_back({"sixty tracks", many, fifty, "only the first 50"});
  }
  Case empty{"empty", file(0), {}, "too short"};
  empty.file.bytes.clear();
  cases.push_back(empty);

  for (const Case& c : cases) {
    std::vector<std::string> messages;
    const auto player = LoadPlayer(c.file, &messages);
    ASSERT_EQ(player->TrackCount(), static_cast<int>(c.keptPointCounts.size())) << c.name;
    for (std::size_t i = 0; i < c.keptPointCounts.size(); ++i)
      EXPECT_EQ(player->Track(static_cast<int>(i)).pointCount, c.keptPointCounts[i]) << c.name << " track " << i;
    if (c.message == nullptr) {
      EXPECT_TRUE(messages.empty()) << c.name << ": " << messages.front();
    } else {
      ASSERT_EQ(messages.size(), 1u) << c.name;
      EXPECT_NE(messages[0].find(c.message), std::string::npos) << c.name << ": " << messages[0];
      EXPECT_EQ(messages[0].rfind("Cam_Tracks.bin: ", 0), 0u) << messages[0];
    }
    EXPECT_EQ(player->Current(), 0) << c.name;
  }
}

TEST(TrackPlayer, AdvanceWithoutTracksDoesNothing) {
  const auto player = std::make_unique<CTrackPlayer>();
  player->Start(0);
  player->Advance(0.1f);
  EXPECT_EQ(player->Eye(), D3DXVECTOR3(0, 0, 0));
  EXPECT_EQ(player->Finished(), 0);
}

// The file fuzzing found: one segment from +3e38 to -3e38 units per second. Loaded as it
// was, the first step's speed was NaN, the eye froze and the track never finished.
TEST(TrackPlayer, OppositeHugeSpeedsFromTheVectorsAreDropped) {
  VELMORA_REQUIRE_VECTORS(vectors);
  std::ifstream in(vectors / "fuzz" / "tracks_opposite_huge_speeds.bin", std::ios::binary);
  ASSERT_TRUE(in);
  const std::vector<unsigned char> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  auto player = std::make_unique<CTrackPlayer>();
  const std::vector<std::string> messages = player->Load("Cam_Tracks.bin", bytes.data(), bytes.size());
  EXPECT_EQ(player->TrackCount(), 0);
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_NE(messages[0].find("too far apart to interpolate"), std::string::npos) << messages[0];
}


// A long rest is counted down by every frame: in a float, 1e8 seconds less a frame's
// 0.2 would round back to 1e8, and the eye would rest for good.
TEST(TrackPlayer, EveryFrameShortensALongRest) {
  std::vector<TestPoint> points = StraightTrack(1, 30.0f, 10.0f);
  points[0].pause = 1e8f;
  TrackFileBuilder file(1);
  file.Track(points);
  auto player = LoadPlayer(file);
  player->Start(0);
  for (int i = 1; i <= 3; ++i) {
    player->Advance(0.2f);
    EXPECT_NEAR(player->PauseLeft(), 1e8 - 0.2 * i, 1e-6) << i;
  }
}
