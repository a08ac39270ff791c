// cull: reads {"view": [16], "projection": [16], "boxes": [[[x, y, z] x 8], ...]} on
// standard input (matrices in Direct3D's row order, _11 .. _44), gives both transforms to
// the saver's culling camera and prints its six planes (right, left, bottom, top, far,
// near) and the box test of every box: {"planes": [...], "visible": [...]}.
#include <cmath>
#include <cstdio>
#include <iostream>
#include <iterator>
#include <string>

#include "scene/camera.h"
#include "tools/velmora3d-sim/commands.h"
#include "tools/velmora3d-sim/json_reader.h"
#include "tools/velmora3d-sim/json_writer.h"
#include "tools/velmora3d-sim/sim_options.h"

namespace {

// The `count` finite numbers of the array `value`, named `what` in errors.
void ReadNumbers(const JsonValue* value, int count, float* out, const std::string& what) {
  if (value == nullptr || value->kind != JsonValue::Kind::Array || static_cast<int>(value->items.size()) != count)
    throw UsageError(what + " must be an array of " + std::to_string(count) + " numbers");
  for (int i = 0; i < count; ++i) {
    const JsonValue& item = value->items[i];
    if (item.kind != JsonValue::Kind::Number || !std::isfinite(static_cast<float>(item.number)))
      throw UsageError(what + "[" + std::to_string(i) + "] must be a finite number");
    out[i] = static_cast<float>(item.number);
  }
}

}  // namespace

int RunCull(int argc, char** argv) {
  const SimOptions options(argc, argv, {});
  if (!options.Positional().empty()) throw UsageError("unexpected argument \"" + options.Positional()[0] + "\"");

  const std::string input((std::istreambuf_iterator<char>(std::cin)), std::istreambuf_iterator<char>());
  const JsonValue document = ParseJson(input);
  if (document.kind != JsonValue::Kind::Object) throw UsageError("standard input must hold one JSON object");
  D3DXMATRIX view, projection;
  ReadNumbers(document.Find("view"), 16, &view._11, "view");
  ReadNumbers(document.Find("projection"), 16, &projection._11, "projection");
  const JsonValue* boxes = document.Find("boxes");
  if (boxes == nullptr || boxes->kind != JsonValue::Kind::Array) throw UsageError("boxes must be an array");

  // The room scene's camera, then what its per-frame Update does with the device's transforms.
  CCamera camera(4.0f / 3.0f, 0.7853982f, 10.0f, 1500.0f);
  camera.SetTransforms(view, projection);

  std::string out = "{\"planes\": [";
  for (int p = 0; p < CCamera::kPlaneCount; ++p) {
    const D3DXPLANE& plane = camera.PlaneAt(p);
    const float abcd[4] = {plane.a, plane.b, plane.c, plane.d};
    out += (p > 0 ? ", " : "") + JsonArray(abcd, 4);
  }
  out += "], \"visible\": [";
  for (std::size_t b = 0; b < boxes->items.size(); ++b) {
    const JsonValue& box = boxes->items[b];
    const std::string name = "boxes[" + std::to_string(b) + "]";
    if (box.kind != JsonValue::Kind::Array || box.items.size() != 8)
      throw UsageError(name + " must be an array of 8 corners");
    float corners[8][3];
    for (int c = 0; c < 8; ++c) ReadNumbers(&box.items[c], 3, corners[c], name + "[" + std::to_string(c) + "]");
    out += (b > 0 ? ", " : "") + std::to_string(camera.IsBoxVisible(corners));
  }
  out += "]}\n";
  std::fputs(out.c_str(), stdout);
  return 0;
}
