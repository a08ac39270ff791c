// Builds "Cam_Tracks.bin" images for tests, byte by byte in the file's little-endian layout.
#pragma once

#include <cstdint>
#include <cstring>
#include <vector>

struct TestPoint {
  float x, y, z;
  float speed = 10.0f;
  float pause = 0.0f;
  bool hasTarget = false;
  float tx = 0, ty = 0, tz = 0;
};

class TrackFileBuilder {
 public:
  explicit TrackFileBuilder(std::int32_t declaredTracks) { U32(static_cast<std::uint32_t>(declaredTracks)); }

  TrackFileBuilder& Track(const std::vector<TestPoint>& points) {
    return Track(static_cast<std::uint16_t>(points.size()), points);
  }
  // A track whose header declares `pointCount` while `points` are written.
  TrackFileBuilder& Track(std::uint16_t pointCount, const std::vector<TestPoint>& points) {
    U16(pointCount);
    U16(0xBEEF);
    bytes.push_back(1);
    bytes.push_back(7);
    for (const TestPoint& p : points) {
      F(p.x), F(p.y), F(p.z);
      bytes.push_back(p.hasTarget ? 1 : 0);
      if (p.hasTarget) F(p.tx), F(p.ty), F(p.tz);
      F(p.speed), F(p.pause);
    }
    return *this;
  }

  std::vector<unsigned char> bytes;

 private:
  void U16(std::uint16_t v) {
    bytes.push_back(static_cast<unsigned char>(v));
    bytes.push_back(static_cast<unsigned char>(v >> 8));
  }
  void U32(std::uint32_t v) {
    for (int i = 0; i < 4; ++i) bytes.push_back(static_cast<unsigned char>(v >> (8 * i)));
  }
  void F(float f) {
    std::uint32_t v;
    std::memcpy(&v, &f, 4);
    U32(v);
  }
};

// Joints on the x axis at the given positions, handles at the thirds between them, so
// every segment is a straight line travelled at even pace.
inline std::vector<TestPoint> LineThrough(const std::vector<float>& jointsX, float speed) {
  std::vector<TestPoint> points;
  for (std::size_t j = 0; j < jointsX.size(); ++j) {
    for (int h = 0; h < (j + 1 < jointsX.size() ? 3 : 1); ++h) {
      const float x = jointsX[j] + (h == 0 ? 0.0f : (jointsX[j + 1] - jointsX[j]) * static_cast<float>(h) / 3.0f);
      TestPoint p{x, 50.0f, 0.0f};
      p.speed = speed;
      points.push_back(p);
    }
  }
  return points;
}

// 3 * segments + 1 points on the x axis, handles at the thirds of each segment, so every
// segment is a straight line `length` long travelled at even pace.
inline std::vector<TestPoint> StraightTrack(int segments, float length, float speed) {
  std::vector<TestPoint> points;
  for (int i = 0; i <= 3 * segments; ++i) {
    TestPoint p{length * static_cast<float>(i) / 3.0f, 50.0f, 0.0f};
    p.speed = speed;
    points.push_back(p);
  }
  return points;
}
