// The camera-track player: loads the tracks of "Cam_Tracks.bin", flies the eye along the
// current track's cubic Bezier segments at the recorded joint speeds, rests at joints with
// a pause, and turns the view smoothly towards each joint's look target (or along the
// path). Plain data: no device, no allocation after Load.
//
// Units: positions in room units (y up), speeds in room units per second, times in
// seconds, and, unlike the rest of the scene, yaw and pitch in degrees. Yaw 0 looks along
// +x and 90 along +z; pitch 90 looks straight up.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/d3dx8.h"

struct TrackPoint {
  D3DXVECTOR3 position;
  float pause;              // on a joint: seconds the eye rests on reaching it
  unsigned char hasTarget;  // on a joint: 1 when the eye aims at target on its segment
  D3DXVECTOR3 target;
  float speed;              // on a joint: room units per second at this point
};

inline constexpr int kMaxTracks = 50;
inline constexpr int kMaxTrackPoints = 150;
// The longest segment (room units) and rest (seconds) a track may hold. At the floor
// speed, 0.01 per second, a step of 0.1 ms moves the eye 1e-6: still more than half a
// double's spacing at 1e9 (1.2e-7), so every step of such a segment or rest counts.
inline constexpr float kMaxSegmentLength = 1e9f;
inline constexpr float kMaxPause = 1e9f;

// Points 0, 3, 6, ... are the joints; the two points between joints are Bezier handles.
struct CameraTrack {
  unsigned char flagA;
  std::uint16_t pointCount;
  TrackPoint points[kMaxTrackPoints];
  float segmentLength[kMaxTrackPoints];  // arc length of each segment
  int segmentCount;                      // (pointCount - 1) / 3
  unsigned char flagB;
};

class CTrackPlayer {
 public:
  // Parses a "Cam_Tracks.bin" image of `size` bytes and builds every kept track's
  // segments. Tracks the player cannot fly are dropped and the rest keep their file order:
  // tracks beyond the 50th, tracks of more than 150 or fewer than 4 points, tracks with a
  // segment of no length or of more than kMaxSegmentLength, a rest of more than kMaxPause,
  // a value that is not a finite number or joint speeds too far apart to interpolate
  // between (their difference overflows), and everything from the
  // point where the data ends early. Returns one line for each thing dropped, beginning
  // with `name`, for the caller's log and standard error; empty when all was loaded.
  std::vector<std::string> Load(const char* name, const unsigned char* bytes, std::size_t size);
  // Builds segmentCount and segmentLength of the current track.
  void BuildSegments();
  // Makes `track` current, puts the eye on its first point facing along the track (or at
  // its first target). An index outside the loaded tracks is ignored.
  void Start(int track);
  // Moves the eye by dt seconds (0 < dt <= 0.2) and turns it; sets finished in the step
  // that passes the last joint, which wraps to segment 0 of the same track. Returns 0.
  int Advance(float dt);

  // The curve; t runs backwards: t = 1 is p0, the segment's first joint, t = 0 is p3.
  static D3DXVECTOR3 Bezier(const D3DXVECTOR3& p0, const D3DXVECTOR3& p1, const D3DXVECTOR3& p2,
                            const D3DXVECTOR3& p3, float t);

  float Yaw() const { return yaw; }
  float Pitch() const { return pitch; }
  const D3DXVECTOR3& Eye() const { return eye; }
  int Finished() const { return finished; }
  int Segment() const { return segment; }
  double Covered() const { return covered; }
  double PauseLeft() const { return pauseLeft; }
  int TrackCount() const { return trackCount; }
  int Current() const { return current; }
  const CameraTrack& Track(int index) const { return tracks[index]; }

 private:
  void PlaceAndTurn(float dt);

  float speed = 0.75f;
  // The distance along the segment and the rest left are kept in double: in a float, the
  // floor speed's step near the end of a long segment (or a short step off a long rest)
  // would be lost to rounding, and the eye would stop there for good.
  double covered = 0.0;
  int segment = 0;
  int trackCount = 0;
  int current = 0;
  CameraTrack tracks[kMaxTracks] = {};
  float yaw = 0.0f;
  float pitch = 0.0f;
  D3DXVECTOR3 eye{0.0f, 0.0f, 0.0f};
  double pauseLeft = 0.0;
  int finished = 0;
};

// The left-handed look-at view of eye, target and up, with the degenerate cases handled:
// when up is parallel to the view direction, (0, 1, 0) and then (0, 0, 1) stand in for
// it; when target equals eye or no up direction is left, the view is the identity.
D3DXMATRIX LookAtView(const D3DXVECTOR3& eye, const D3DXVECTOR3& target, const D3DXVECTOR3& up);

// The view from the player's pose: the eye looking along its yaw and pitch, up being +y.
D3DXMATRIX ViewFromPlayer(const CTrackPlayer& player);
