// The trace of a headless run: one JSON object per presented room frame, one per
// line, for reading a run number by number (a track change, the flicker, culling).
#pragma once

#include <cstdio>
#include <string>

// What one room frame did. Counts the graphics layer does not keep are negative
// and written as null.
struct TraceRecord {
  int frame = 0;  // index of the room frame, the capture's frame number
  float dt = 0.0f;  // the step used, after the cap (0 for a frame that updated nothing)
  int track = -1;   // -1 without camera tracks
  int segment = 0;
  float eye[3] = {0.0f, 0.0f, 0.0f};
  float yaw = 0.0f;  // degrees
  float pitch = 0.0f;
  float fade = 0.0f;  // cross-fade level after the frame's update
  int lightMapFrame = 0;
  float light1 = 0.0f;
  int cells = 0;
  int visibleCells = 0;
  int flamesVisible = 0;  // torch and fireplace flames whose visible flag the frame set
  long long particles = 0;  // live particles of all systems
  long long draws = -1;
  long long triangles = -1;
};

class FrameTrace {
 public:
  FrameTrace() = default;
  ~FrameTrace();
  FrameTrace(const FrameTrace&) = delete;
  FrameTrace& operator=(const FrameTrace&) = delete;

  // Creates (or empties) the file; false with the reason in Error().
  bool Open(const std::string& path);
  // Appends the record as one line; a failed write is kept in Error() and ends tracing.
  void Write(const TraceRecord& record);
  // Flushes and closes; false when anything could not be written.
  bool Close();

  const std::string& Error() const { return error; }

 private:
  void Fail(const std::string& reason);

  std::FILE* file = nullptr;
  std::string path;
  bool failed = false;
  std::string error;
};

// The record as its JSON line, without the line end.
std::string TraceLine(const TraceRecord& record);
