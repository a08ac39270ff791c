// Camera tracks: the readable source (Cam_Tracks.txt) and the binary the saver
// plays (Cam_Tracks.bin).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tools/roomgen/vec.h"

namespace roomgen {

struct TrackPoint {
  Vec3 position;
  float pause = 0;
  bool hasTarget = false;
  Vec3 target;
  float speed = 0;
};

struct Track {
  std::string name;
  bool flagA = false, flagB = false;
  std::vector<TrackPoint> points;  // joints at 0, 3, 6, ...; handles between
};

// Parses the text form; throws std::runtime_error with the line number and the
// reason on a malformed line.
std::vector<Track> ParseTrackText(const std::string& text);
std::vector<uint8_t> EncodeTracks(const std::vector<Track>& tracks);
// Reads the binary form back (the saver's rules); throws on a truncated file.
std::vector<Track> DecodeTracks(const std::vector<uint8_t>& bytes);

// The segment curve as the player evaluates it: t = 1 at the first joint, 0 at the last.
Vec3 Bezier(Vec3 p0, Vec3 p1, Vec3 p2, Vec3 p3, float t);

}  // namespace roomgen
