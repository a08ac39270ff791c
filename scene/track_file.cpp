// Reading "Cam_Tracks.bin": a signed 32-bit track count, then per track a 16-bit point
// count, two ignored bytes, flagA and flagB, and the point records (position, hasTarget,
// the target only when hasTarget is 1, speed, pause), all little-endian floats and
// integers without padding. Every read is checked against the end of the data; a track
// that cannot be flown is read past and dropped so the rest keep their order.
#include <bit>
#include <cmath>
#include <cstring>
#include <string>

#include "scene/track_player.h"

namespace {

class ByteReader {
 public:
  ByteReader(const unsigned char* bytes, std::size_t size) : at(bytes), left(bytes != nullptr ? size : 0) {}

  bool U8(unsigned char* out) {
    if (left < 1) return false;
    *out = *at++;
    --left;
    return true;
  }
  bool U16(std::uint16_t* out) {
    if (left < 2) return false;
    *out = static_cast<std::uint16_t>(at[0] | (at[1] << 8));
    Skip(2);
    return true;
  }
  bool U32(std::uint32_t* out) {
    if (left < 4) return false;
    *out = static_cast<std::uint32_t>(at[0]) | (static_cast<std::uint32_t>(at[1]) << 8) |
           (static_cast<std::uint32_t>(at[2]) << 16) | (static_cast<std::uint32_t>(at[3]) << 24);
    Skip(4);
    return true;
  }
  bool Float(float* out) {
    std::uint32_t bits;
    if (!U32(&bits)) return false;
    *out = std::bit_cast<float>(bits);
    return true;
  }
  bool Vector(D3DXVECTOR3* out) { return Float(&out->x) && Float(&out->y) && Float(&out->z); }
  bool Skip(std::size_t n) {
    if (left < n) return false;
    at += n;
    left -= n;
    return true;
  }

 private:
  const unsigned char* at;
  std::size_t left;
};

bool ReadPoint(ByteReader& in, TrackPoint* point) {
  *point = TrackPoint{};
  unsigned char hasTarget = 0;
  if (!in.Vector(&point->position) || !in.U8(&hasTarget)) return false;
  point->hasTarget = hasTarget == 1 ? 1 : 0;
  if (point->hasTarget && !in.Vector(&point->target)) return false;
  if (!in.Float(&point->speed) || !in.Float(&point->pause)) return false;
  // The eye moves only once its rest is over: a negative rest would hold it forever.
  if (point->pause < 0.0f) point->pause = 0.0f;
  return true;
}

bool Finite(const D3DXVECTOR3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

bool AllFinite(const CameraTrack& track) {
  for (int i = 0; i < track.pointCount; ++i) {
    const TrackPoint& p = track.points[i];
    if (!Finite(p.position) || !std::isfinite(p.speed) || !std::isfinite(p.pause)) return false;
    if (p.hasTarget && !Finite(p.target)) return false;
  }
  return true;
}

// A segment of four equal points has no length, though the curve's weights, rounded,
// may sum to a hair more or less than 1 and leave its computed length a little above 0.
bool Flat(const CameraTrack& track, int segment) {
  const TrackPoint* p = &track.points[3 * segment];
  const bool samePoints = p[1].position == p[0].position && p[2].position == p[0].position &&
                          p[3].position == p[0].position;
  return samePoints || !(track.segmentLength[segment] > 0.0f) || !std::isfinite(track.segmentLength[segment]);
}


// The first joint resting longer than kMaxPause; -1 if none.
int LongRest(const CameraTrack& track) {
  for (int j = 0; j < track.pointCount; j += 3)
    if (track.points[j].pause > kMaxPause) return j / 3;
  return -1;
}

// The first segment whose joint speeds are too far apart for their difference to be a
// float (say +3e38 and -3e38): the speed between them cannot be interpolated. -1 if none.
int SpeedsApart(const CameraTrack& track) {
  for (int s = 0; 3 * s + 3 < track.pointCount; ++s)
    if (!std::isfinite(track.points[3 * s + 3].speed - track.points[3 * s].speed)) return s;
  return -1;
}

}  // namespace

std::vector<std::string> CTrackPlayer::Load(const char* name, const unsigned char* bytes, std::size_t size) {
  std::vector<std::string> dropped;
  const std::string file = name != nullptr ? name : "camera tracks";
  auto report = [&](const std::string& what) { dropped.push_back(file + ": " + what); };

  trackCount = 0;
  current = 0;
  ByteReader in(bytes, size);
  std::uint32_t rawCount = 0;
  if (!in.U32(&rawCount)) {
    report("too short to hold a track count; no camera tracks loaded");
    return dropped;
  }
  const std::int32_t declared = static_cast<std::int32_t>(rawCount);
  if (declared < 0) {
    report("declares " + std::to_string(declared) + " tracks; no camera tracks loaded");
    return dropped;
  }
  int toRead = declared;
  if (declared > kMaxTracks) {
    report("declares " + std::to_string(declared) + " tracks; only the first " + std::to_string(kMaxTracks) +
           " are read");
    toRead = kMaxTracks;
  }

  for (int i = 0; i < toRead; ++i) {
    const std::string label = "track " + std::to_string(i);
    std::uint16_t pointCount = 0;
    unsigned char flagA = 0, flagB = 0;
    const bool header = in.U16(&pointCount) && in.Skip(2) && in.U8(&flagA) && in.U8(&flagB);

    // The kept track is read straight into the next free slot; an oversized one is read
    // past point by point, since its records have no fixed length.
    CameraTrack& track = tracks[trackCount];
    bool complete = header;
    for (int p = 0; complete && p < pointCount; ++p) {
      TrackPoint scratch;
      complete = ReadPoint(in, p < kMaxTrackPoints ? &track.points[p] : &scratch);
    }
    if (!complete) {
      report("the data ends inside " + label + "; it and the " + std::to_string(toRead - i - 1) +
             " tracks after it are missing");
      break;
    }
    if (pointCount > kMaxTrackPoints) {
      report(label + " has " + std::to_string(pointCount) + " points, more than " +
             std::to_string(kMaxTrackPoints) + "; dropped");
      continue;
    }
    if (pointCount < 4) {
      report(label + " has " + std::to_string(pointCount) + " points, fewer than the 4 of one segment; dropped");
      continue;
    }
    track.flagA = flagA == 1 ? 1 : 0;
    track.flagB = flagB == 1 ? 1 : 0;
    track.pointCount = pointCount;
    if (!AllFinite(track)) {
      report(label + " holds a value that is not a finite number; dropped");
      continue;
    }
    if (const int rest = LongRest(track); rest >= 0) {
      report(label + ": joint " + std::to_string(rest) + " rests for more than 1e9 seconds; dropped");
      continue;
    }
    if (const int apart = SpeedsApart(track); apart >= 0) {
      report(label + ": the joint speeds of segment " + std::to_string(apart) +
             " are too far apart to interpolate; dropped");
      continue;
    }
    current = trackCount;
    BuildSegments();
    int flat = -1;
    for (int s = 0; s < track.segmentCount && flat < 0; ++s)
      if (Flat(track, s)) flat = s;
    if (flat >= 0) {
      report(label + ": segment " + std::to_string(flat) + " has no length; dropped");
      continue;
    }
    int tooLong = -1;
    for (int s = 0; s < track.segmentCount && tooLong < 0; ++s)
      if (track.segmentLength[s] > kMaxSegmentLength) tooLong = s;
    if (tooLong >= 0) {
      report(label + ": segment " + std::to_string(tooLong) + " is longer than 1e9 units; dropped");
      continue;
    }
    ++trackCount;
  }
  // Slots of dropped tracks may hold partial data; clear them so nothing stale is seen.
  for (int i = trackCount; i < kMaxTracks; ++i) tracks[i] = CameraTrack{};
  current = 0;
  return dropped;
}
