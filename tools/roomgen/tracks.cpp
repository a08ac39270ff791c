/*
 * Turns a text description of camera tracks into chains of cubic segments, and converts such
 * chains to and from a packed binary layout. ParseTrackText gathers the joints of one block at a
 * time and hands them to Expand at the 'end' line; Expand lays a smooth curve through them and
 * works out the handles. EncodeTracks and DecodeTracks must agree on field order and sizes, since
 * the bytes carry no tags. Malformed input is reported by throwing std::runtime_error.
 */
#include "tools/roomgen/tracks.h"

#include <cstring>
#include <sstream>
#include <stdexcept>

namespace roomgen {

namespace {

// One 'joint' line. The steps value belongs to the segment that leaves this joint, so on a track's
// last joint it has no effect.
struct Joint {
  Vec3 p;
  float speed = 0, pause = 0;
  bool look = false;
  Vec3 target;
  int steps = 1;
};

// Cubic curve from q[0] (s = 0) to q[3] (s = 1), and its derivative.
Vec3 Curve(const Vec3 q[4], float s) { return Bezier(q[0], q[1], q[2], q[3], 1 - s); }
Vec3 Slope(const Vec3 q[4], float s) {
  float u = 1 - s;
  return (q[1] - q[0]) * (3 * u * u) + (q[2] - q[1]) * (6 * u * s) + (q[3] - q[2]) * (3 * s * s);
}

// Parameters that cut the curve into n pieces of equal length.
std::vector<float> EvenCuts(const Vec3 q[4], int n) {
  const int samples = 600;
  std::vector<float> length(samples + 1, 0);
  for (int k = 1; k <= samples; ++k)
    length[k] = length[k - 1] + Length(Curve(q, float(k) / samples) - Curve(q, float(k - 1) / samples));
  std::vector<float> cuts{0};
  int k = 0;
  for (int i = 1; i < n; ++i) {
    float want = length[samples] * i / n;
    while (k < samples && length[k + 1] < want) ++k;
    float span = length[k + 1] - length[k];
    cuts.push_back((k + (span > 0 ? (want - length[k]) / span : 0)) / samples);
  }
  cuts.push_back(1);
  return cuts;
}

[[noreturn]] void Fail(int line, const std::string& why) {
  throw std::runtime_error("Cam_Tracks.txt line " + std::to_string(line) + ": " + why);
}

Track Expand(const std::string& name, const std::vector<Joint>& j, int line) {
  if (j.size() < 2) Fail(line, "track '" + name + "' needs at least two joints");
  Track t;
  t.name = name;
  const size_t n = j.size();
  // Half the way from the previous joint to the next, or the whole single step at either end. With
  // joints at x = 0, 30 and 90 the middle one gets 45, so its handles lie at 15 and 45 and the
  // curve passes through without a kink.
  auto tangent = [&](size_t i) {
    if (i == 0) return j[1].p - j[0].p;
    if (i + 1 == n) return j[n - 1].p - j[n - 2].p;
    return (j[i + 1].p - j[i - 1].p) * 0.5f;
  };
  for (size_t i = 0; i + 1 < n; ++i) {
    const Vec3 q[4] = {j[i].p, j[i].p + tangent(i) * (1 / 3.f), j[i + 1].p - tangent(i + 1) * (1 / 3.f), j[i + 1].p};
    // A segment cut into steps: the same curve in pieces, the speed changing along it as
    // before, and the look target moving evenly on to the next joint's, so that the view
    // turns in small steps instead of swinging round at the next joint.
    const int steps = j[i].steps;
    const std::vector<float> cuts = EvenCuts(q, steps);
    for (int k = 0; k < steps; ++k) {
      const float s0 = cuts[k], s1 = cuts[k + 1], f = float(k) / steps;
      TrackPoint p;
      p.position = Curve(q, s0);
      // The cuts are equally long, so f is the share of the length already covered: from speed 10
      // to 20 in 4 steps the points get 10, 12.5, 15 and 17.5.
      p.speed = j[i].speed + (j[i + 1].speed - j[i].speed) * f;
      // The pause belongs to the joint itself; copying it to the cuts would repeat it at each of
      // them.
      p.pause = k == 0 ? j[i].pause : 0;
      p.hasTarget = j[i].look;
      p.target = j[i + 1].look ? Lerp(j[i].target, j[i + 1].target, f) : j[i].target;
      TrackPoint h1, h2;
      // Restricting the curve to s0..s1 scales its derivative by s1 - s0, and a Bezier handle sits
      // a third of the end derivative away from its end. With both factors the piece retraces the
      // original curve.
      h1.position = p.position + Slope(q, s0) * ((s1 - s0) / 3);
      h2.position = Curve(q, s1) - Slope(q, s1) * ((s1 - s0) / 3);
      t.points.push_back(p);
      t.points.push_back(h1);
      t.points.push_back(h2);
    }
  }
  TrackPoint last;
  last.position = j[n - 1].p;
  last.speed = j[n - 1].speed;
  last.pause = j[n - 1].pause;
  last.hasTarget = j[n - 1].look;
  last.target = j[n - 1].target;
  t.points.push_back(last);
  // Each piece adds three points and the last joint one more: 49 pieces make 148 points, 50 make
  // 151. DecodeTracks applies the same limit.
  if (t.points.size() > 150) Fail(line, "track '" + name + "' has more than 150 points (49 segments)");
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
      // Fields may come in any order, and a repeated one overrides the earlier value. A known key
      // whose numbers do not parse falls through to the final else, like an unknown key.
      while (ls >> key) {
        if (key == "speed" && (ls >> j.speed)) {
          haveSpeed = true;
        } else if (key == "pause" && (ls >> j.pause)) {
        } else if (key == "look" && (ls >> j.target.x >> j.target.y >> j.target.z)) {
          j.look = true;
        } else if (key == "steps" && (ls >> j.steps)) {
          if (j.steps < 1 || j.steps > 49) Fail(line, "'steps' must be from 1 to 49");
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

// Layout: a 4-byte count, then for each track a 6-byte header and its points, 21 bytes each or 33
// with a target. Numbers go out in the machine's own byte order; names are not written.
std::vector<uint8_t> EncodeTracks(const std::vector<Track>& tracks) {
  std::vector<uint8_t> out;
  int32_t count = static_cast<int32_t>(tracks.size());
  Put(out, &count, 4);
  for (const Track& t : tracks) {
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
  if (count < 0 || count > 50) throw std::runtime_error("Cam_Tracks.bin: bad track count");
  std::vector<Track> tracks(count);
  for (Track& t : tracks) {
    need(6);
    uint16_t n;
    std::memcpy(&n, &b[at], 2);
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
      // Only the value 1 announces a target; after anything else the next bytes are read as the
      // speed.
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

Vec3 Bezier(Vec3 p0, Vec3 p1, Vec3 p2, Vec3 p3, float t) {
  float u = 1 - t;
  return p0 * (t * t * t) + p1 * (3 * t * t * u) + p2 * (3 * t * u * u) + p3 * (u * u * u);
}

}  // namespace roomgen
