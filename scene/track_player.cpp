// Playback of one camera track. The eye's place on a segment is found by walking the
// curve in 150 equal parameter steps and summing their chords until the distance covered
// is reached, the last chord taken in proportion; the same chords make the segment
// lengths at load, so a walk to the full length ends on the segment's last joint. The
// view turns towards where the eye should look at 2.125 per second, exponentially, and
// the short way round in yaw.
#include <cmath>

#include "scene/track_player.h"

namespace {

constexpr int kSamples = 150;
constexpr float kDegreesPerRadian = 1.0f / 0.017453292f;
constexpr float kTurnRate = 2.125f;
constexpr float kMinSpeed = 0.01f;
// The look-ahead point lies this many parameter steps beyond the eye.
constexpr float kLookAhead = 0.035f;

// Parameter of sample k (counted from the segment's first joint).
float SampleT(float k) { return 1.0f - k / kSamples; }

float Distance(const D3DXVECTOR3& a, const D3DXVECTOR3& b) {
  const float dx = a.x - b.x, dy = a.y - b.y, dz = a.z - b.z;
  return std::sqrt(dx * dx + dy * dy + dz * dz);
}

// The heading of a unit direction in degrees: atan(z / x), moved into the half the
// direction points to. Straight along z (x = 0) the arctangent of +-infinity gives +-90;
// straight up or down there is no heading and `fallback` is kept.
float HeadingOf(const D3DXVECTOR3& d, float fallback) {
  if (d.x == 0.0f) {
    if (d.z == 0.0f) return fallback;
    return d.z > 0.0f ? 90.0f : -90.0f;
  }
  float heading = std::atan(d.z / d.x) * kDegreesPerRadian;
  if (d.x < 0.0f)
    heading += 180.0f;
  else if (d.z < 0.0f)
    heading += 360.0f;
  return heading;
}

float ElevationOf(const D3DXVECTOR3& d) {
  return std::asin(std::fmax(-1.0f, std::fmin(1.0f, d.y))) * kDegreesPerRadian;
}

// Normalises d in place; false when it has no direction.
bool Normalise(D3DXVECTOR3* d) {
  const float length = std::sqrt(d->x * d->x + d->y * d->y + d->z * d->z);
  if (!(length > 0.0f) || !std::isfinite(length)) return false;
  *d /= length;
  return true;
}

}  // namespace

D3DXVECTOR3 CTrackPlayer::Bezier(const D3DXVECTOR3& p0, const D3DXVECTOR3& p1, const D3DXVECTOR3& p2,
                                 const D3DXVECTOR3& p3, float t) {
  const float s = 1.0f - t;
  const float b0 = t * t * t;
  const float b1 = 3.0f * t * t * s;
  const float b2 = 3.0f * t * s * s;
  const float b3 = s * s * s;
  return D3DXVECTOR3(b0 * p0.x + b1 * p1.x + b2 * p2.x + b3 * p3.x, b0 * p0.y + b1 * p1.y + b2 * p2.y + b3 * p3.y,
                     b0 * p0.z + b1 * p1.z + b2 * p2.z + b3 * p3.z);
}

void CTrackPlayer::BuildSegments() {
  CameraTrack& track = tracks[current];
  if (track.pointCount < 2) return;
  track.segmentCount = (track.pointCount - 1) / 3;
  for (int s = 0; s < track.segmentCount; ++s) {
    const TrackPoint* p = &track.points[3 * s];
    D3DXVECTOR3 prev = Bezier(p[0].position, p[1].position, p[2].position, p[3].position, 1.0f);
    float length = 0.0f;
    for (int k = 1; k <= kSamples; ++k) {
      const D3DXVECTOR3 cur = Bezier(p[0].position, p[1].position, p[2].position, p[3].position, SampleT(k));
      length += Distance(cur, prev);
      prev = cur;
    }
    track.segmentLength[s] = length;
  }
}

void CTrackPlayer::Start(int track) {
  if (track < 0 || track >= trackCount) return;
  current = track;
  const TrackPoint* p = tracks[current].points;
  pauseLeft = p[0].pause;
  finished = 0;
  covered = 0.0;
  segment = 0;
  eye = Bezier(p[0].position, p[1].position, p[2].position, p[3].position, 1.0f);
  const D3DXVECTOR3 look =
      p[0].hasTarget ? p[0].target : Bezier(p[0].position, p[1].position, p[2].position, p[3].position, 0.965f);
  D3DXVECTOR3 d = look - eye;
  if (!Normalise(&d)) return;
  pitch = ElevationOf(d);
  yaw = HeadingOf(d, yaw);
}

int CTrackPlayer::Advance(float dt) {
  finished = 0;
  if (dt == 0.0f || trackCount == 0) return 0;

  if (pauseLeft > 0.0) {
    pauseLeft -= dt;
    if (pauseLeft < 0.0) {
      dt = static_cast<float>(-pauseLeft);
      pauseLeft = 0.0;
    }
  }

  if (pauseLeft == 0.0) {
    const CameraTrack& track = tracks[current];
    const float startSpeed = track.points[3 * segment].speed;
    const float endSpeed = track.points[3 * segment + 3].speed;
    // The share of the segment covered, in [0, 1], scales the difference, so the speed
    // stays between the joints' speeds.
    speed = startSpeed + (endSpeed - startSpeed) * static_cast<float>(covered / track.segmentLength[segment]);
    if (speed < kMinSpeed) speed = kMinSpeed;
    covered += dt * speed;

    // Joints passed in this step. One lap at most: a step that would go round the track
    // again (only absurd speeds in the file can ask for it) stops at the end of segment 0.
    int passed = 0;
    while (covered > track.segmentLength[segment]) {
      if (passed++ == track.segmentCount) {
        covered = track.segmentLength[segment];
        break;
      }
      covered -= track.segmentLength[segment];
      segment += 1;
      if (segment >= track.segmentCount) {
        segment = 0;
        finished = 1;
      }
      pauseLeft = track.points[3 * segment].pause;
    }
  }

  PlaceAndTurn(dt);
  return 0;
}

void CTrackPlayer::PlaceAndTurn(float dt) {
  const TrackPoint* p = &tracks[current].points[3 * segment];
  const D3DXVECTOR3 &p0 = p[0].position, &p1 = p[1].position, &p2 = p[2].position, &p3 = p[3].position;

  D3DXVECTOR3 prev = Bezier(p0, p1, p2, p3, 1.0f);
  float walked = 0.0f, step = 0.0f;
  int k = -1;
  while (walked < covered && k < kSamples) {
    k += 1;
    const D3DXVECTOR3 cur = Bezier(p0, p1, p2, p3, SampleT(static_cast<float>(k)));
    step = Distance(cur, prev);
    walked += step;
    prev = cur;
  }
  // The fractional sample position; no chord taken (covered 0) means the first joint.
  float u = 0.0f;
  if (k >= 1 && step > 0.0f) u = static_cast<float>(k - 1) + static_cast<float>((covered - (walked - step)) / step);
  eye = Bezier(p0, p1, p2, p3, SampleT(u));
  const D3DXVECTOR3 ahead = Bezier(p0, p1, p2, p3, SampleT(u + kLookAhead));

  D3DXVECTOR3 d = p[0].hasTarget ? p[0].target - eye : ahead - eye;
  if (!Normalise(&d)) return;

  const float targetPitch = ElevationOf(d);
  const float pitchDelta = targetPitch - pitch;
  if (std::fabs(dt * kTurnRate * pitchDelta) >= std::fabs(pitchDelta))
    pitch = targetPitch;
  else
    pitch += dt * kTurnRate * pitchDelta;

  float y = yaw;
  if (y > 360.0f)
    y -= 360.0f;
  else if (y < 0.0f)
    y += 360.0f;
  const float targetYaw = HeadingOf(d, y);
  float yawDelta = targetYaw - y;
  while (yawDelta > 180.0f || yawDelta < -180.0f) yawDelta += yawDelta > 180.0f ? -360.0f : 360.0f;
  const float turn = std::fabs(yawDelta) * dt * kTurnRate;
  if (turn > std::fabs(yawDelta))
    yaw += yawDelta;
  else
    yaw += yawDelta < 0.0f ? -turn : turn;
  if (yaw >= 360.0f)
    yaw -= 360.0f;
  else if (yaw < 0.0f)
    yaw += 360.0f;
}
