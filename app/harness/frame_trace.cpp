/*
 * Turns each frame's record into one line of JSON and appends it to a file. Open, Write and Close
 * share a file handle, which is null whenever there is nothing to write to, and a failure flag
 * that stays set. A failed write therefore silences the later ones, and Close still reports it at
 * the end of the run.
 */
#include "app/harness/frame_trace.h"

#include <cerrno>
#include <cstring>

namespace {

// Nine significant digits bring a float back exactly: 0.1f prints as 0.100000001. The comma goes
// in front, and only when a field is there already.
void AppendNumber(std::string& out, const char* name, double value) {
  char text[64];
  std::snprintf(text, sizeof text, "\"%s\": %.9g", name, value);
  if (!out.empty()) out += ", ";
  out += text;
}

// Adds its comma unconditionally, so it cannot write the first field.
void AppendCount(std::string& out, const char* name, long long value) {
  char text[64];
  if (value < 0)
    std::snprintf(text, sizeof text, "\"%s\": null", name);
  else
    std::snprintf(text, sizeof text, "\"%s\": %lld", name, value);
  out += ", ";
  out += text;
}

}  // namespace

std::string TraceLine(const TraceRecord& r) {
  std::string fields;
  AppendNumber(fields, "frame", r.frame);
  AppendNumber(fields, "dt", r.dt);
  AppendNumber(fields, "track", r.track);
  AppendNumber(fields, "segment", r.segment);
  char eye[96];
  std::snprintf(eye, sizeof eye, ", \"eye\": [%.9g, %.9g, %.9g]", r.eye[0], r.eye[1], r.eye[2]);
  fields += eye;
  AppendNumber(fields, "yaw", r.yaw);
  AppendNumber(fields, "pitch", r.pitch);
  AppendNumber(fields, "fade", r.fade);
  AppendNumber(fields, "lightMapFrame", r.lightMapFrame);
  AppendNumber(fields, "light1", r.light1);
  AppendNumber(fields, "cells", r.cells);
  AppendNumber(fields, "visible_cells", r.visibleCells);
  AppendNumber(fields, "flames_visible", r.flamesVisible);
  AppendCount(fields, "particles", r.particles);
  AppendCount(fields, "draws", r.draws);
  AppendCount(fields, "triangles", r.triangles);
  return "{" + fields + "}";
}

FrameTrace::~FrameTrace() { Close(); }

bool FrameTrace::Open(const std::string& tracePath) {
  path = tracePath;
  file = std::fopen(path.c_str(), "w");
  if (file == nullptr) {
    Fail("cannot write the trace '" + path + "': " + std::strerror(errno));
    return false;
  }
  // Each frame's line at once: a hack's trace can be read while it runs, and a run that is
  // killed keeps what it drew.
  std::setvbuf(file, nullptr, _IOLBF, 0);
  return true;
}

void FrameTrace::Write(const TraceRecord& record) {
  if (file == nullptr) return;
  const std::string line = TraceLine(record) + "\n";
  if (std::fwrite(line.data(), 1, line.size(), file) != line.size()) {
    Fail("cannot write the trace '" + path + "': " + std::strerror(errno));
    std::fclose(file);
    file = nullptr;
  }
}

bool FrameTrace::Close() {
  if (file != nullptr) {
    // Data still in the buffer goes out here, so closing can fail too.
    if (std::fclose(file) != 0) Fail("cannot write the trace '" + path + "': " + std::strerror(errno));
    // The stream is gone even after a failed fclose; with null here the destructor's second Close
    // does nothing.
    file = nullptr;
  }
  return !failed;
}

void FrameTrace::Fail(const std::string& reason) {
  if (!failed) error = reason;
  failed = true;
}
