/*
 * Turns the text form of camera tracks into spline points and converts those to and from a compact
 * binary form. ParseTrackText collects the joints of one track at a time and passes them to Expand
 * at its 'end', which adds the curve handles between them. EncodeTracks and DecodeTracks have to
 * agree byte for byte, so a change to the layout in one needs the same change in the other.
 */
#include "tools/roomgen/tracks.h"

#include <cstring>
#include <sstream>
#include <stdexcept>

namespace roomgen {

namespace {

struct Joint {
  Vec3 p;
  float speed = 0, pause = 0;
  bool look = false;
  Vec3 target;
};

[[noreturn]] void Fail(int line, const std::string& why) {
  throw std::runtime_error("Cam_Tracks.txt line " + std::to_string(line) + ": " + why);
}

Track Expand(const std::string& name, const std::vector<Joint>& j, int line) {
  if (j.size() < 2) Fail(line, "track '" + name + "' needs at least two joints");
  Track t;
  t.name = name;
  const size_t n = j.size();
  // A joint's tangent is half the step between its neighbours, and both adjoining curves use it,
  // so the path passes through the joint without a kink. End joints aim at their single neighbour.
  auto tangent = [&](size_t i) {
    if (i == 0) return j[1].p - j[0].p;
    if (i + 1 == n) return j[n - 1].p - j[n - 2].p;
    return (j[i + 1].p - j[i - 1].p) * 0.5f;
  };
  for (size_t i = 0; i < n; ++i) {
    TrackPoint p;
    p.position = j[i].p;
    p.speed = j[i].speed;
    p.pause = j[i].pause;
    p.hasTarget = j[i].look;
    p.target = j[i].target;
    t.points.push_back(p);
    if (i + 1 < n) {
      TrackPoint h1, h2;
      // For joints at x = 0, 30 and 90 the first two tangents are 30 and 45, so the handles land
      // at 10 and 30 - 15 = 15. In all, n joints give 3n - 2 points; 50 joints make 148, and 51
      // would exceed the 150 that DecodeTracks accepts.
      h1.position = j[i].p + tangent(i) * (1 / 3.f);
      h2.position = j[i + 1].p - tangent(i + 1) * (1 / 3.f);
      t.points.push_back(h1);
      t.points.push_back(h2);
    }
  }
  return t;
}

void Put(std::vector<uint8_t>& out, const void* p, size_t n) {
  const auto* b = static_cast<const uint8_t*>(p);
  out.insert(out.end(), b, b + n);
}
void PutF(std::vector<uint8_t>& out, float f) { Put(out, &f, 4); }

}  // namespace

std::vector<Track> ParseTrackText(const std::string& text) {
  std::vector<Track> tracks;
  std::istringstream in(text);
  std::string raw, name;
  std::vector<Joint> joints;
  bool open = false;
  int line = 0, startLine = 0;
  while (std::getline(in, raw)) {
    // Counted before comments and blank lines are dropped, so messages give the line as it stands
    // in the text.
    ++line;
    if (auto h = raw.find('#'); h != std::string::npos) raw.resize(h);
    std::istringstream ls(raw);
    std::string word;
    if (!(ls >> word)) continue;
    if (word == "track") {
      if (open) Fail(line, "'track' inside a track (missing 'end')");
      if (!(ls >> name)) Fail(line, "'track' needs a name");
      open = true;
      startLine = line;
      joints.clear();
    } else if (word == "end") {
      if (!open) Fail(line, "'end' without 'track'");
      tracks.push_back(Expand(name, joints, startLine));
      open = false;
    } else if (word == "joint") {
      if (!open) Fail(line, "'joint' outside a track");
      Joint j;
      if (!(ls >> j.p.x >> j.p.y >> j.p.z)) Fail(line, "'joint' needs three coordinates");
      bool haveSpeed = false;
      std::string key;
      while (ls >> key) {
        // A known key whose numbers are missing or malformed fails its condition and falls through
        // to the error below. Fields may come in any order, and only speed is required.
        if (key == "speed" && (ls >> j.speed)) {
          haveSpeed = true;
        } else if (key == "pause" && (ls >> j.pause)) {
        } else if (key == "look" && (ls >> j.target.x >> j.target.y >> j.target.z)) {
          j.look = true;
        } else {
          Fail(line, "unknown or incomplete field '" + key + "'");
        }
      }
      if (!haveSpeed) Fail(line, "'joint' needs a speed");
      joints.push_back(j);
    } else {
      Fail(line, "unknown keyword '" + word + "'");
    }
  }
  if (open) Fail(line, "track '" + name + "' has no 'end'");
  return tracks;
}

std::vector<uint8_t> EncodeTracks(const std::vector<Track>& tracks) {
  std::vector<uint8_t> out;
  int32_t count = static_cast<int32_t>(tracks.size());
  Put(out, &count, 4);
  for (const Track& t : tracks) {
    // A track header takes 6 bytes: point count, spare half-word and two flags. A point takes 21
    // bytes, or 33 with a target, so points can only be read in sequence.
    uint16_t n = static_cast<uint16_t>(t.points.size());
    Put(out, &n, 2);
    // Two spare bytes: the low half of the first point's x, as the saver's own files have it.
    uint32_t bits = 0;
    if (!t.points.empty()) std::memcpy(&bits, &t.points[0].position.x, 4);
    uint16_t spare = static_cast<uint16_t>(bits & 0xFFFF);
    Put(out, &spare, 2);
    out.push_back(t.flagA ? 1 : 0);
    out.push_back(t.flagB ? 1 : 0);
    for (const TrackPoint& p : t.points) {
      PutF(out, p.position.x);
      PutF(out, p.position.y);
      PutF(out, p.position.z);
      out.push_back(p.hasTarget ? 1 : 0);
      if (p.hasTarget) {
        PutF(out, p.target.x);
        PutF(out, p.target.y);
        PutF(out, p.target.z);
      }
      PutF(out, p.speed);
      PutF(out, p.pause);
    }
  }
  return out;
}

std::vector<Track> DecodeTracks(const std::vector<uint8_t>& b) {
  size_t at = 0;
  auto need = [&](size_t n) {
    if (at + n > b.size()) throw std::runtime_error("Cam_Tracks.bin ends early at byte " + std::to_string(at));
  };
  auto f = [&] {
    need(4);
    float v;
    std::memcpy(&v, &b[at], 4);
    at += 4;
    return v;
  };
  need(4);
  int32_t count;
  std::memcpy(&count, &b[0], 4);
  at = 4;
  // Checked before the count sizes the vector, as a negative one would turn into a huge size.
  if (count < 0 || count > 50) throw std::runtime_error("Cam_Tracks.bin: bad track count");
  std::vector<Track> tracks(count);
  for (Track& t : tracks) {
    need(6);
    uint16_t n;
    std::memcpy(&n, &b[at], 2);
    // Steps over the point count and the two spare bytes, which are not read back.
    at += 4;
    t.flagA = b[at++] == 1;
    t.flagB = b[at++] == 1;
    if (n > 150) throw std::runtime_error("Cam_Tracks.bin: track with more than 150 points");
    for (int i = 0; i < n; ++i) {
      TrackPoint p;
      p.position.x = f();
      p.position.y = f();
      p.position.z = f();
      need(1);
      p.hasTarget = b[at++] == 1;
      if (p.hasTarget) {
        p.target.x = f();
        p.target.y = f();
        p.target.z = f();
      }
      p.speed = f();
      p.pause = f();
      t.points.push_back(p);
    }
  }
  return tracks;
}

// The parameter runs backwards: t = 1 gives p0 and t = 0 gives p3. At t = 0.5 the weights are 1/8,
// 3/8, 3/8 and 1/8.
Vec3 Bezier(Vec3 p0, Vec3 p1, Vec3 p2, Vec3 p3, float t) {
  float u = 1 - t;
  return p0 * (t * t * t) + p1 * (3 * t * t * u) + p2 * (3 * t * u * u) + p3 * (u * u * u);
}

}  // namespace roomgen
