// Banner models for the cloth tests: X files of vertical grids in text form, loaded the way
// the scene loads the room (meshes collected, partitioned by half the radius).
#pragma once

#include <cstdio>
#include <string>
#include <vector>

#include "model/xfile_scene.h"

namespace velmora::test {

// A grid of `columns` × `rows` vertices in the plane z = `z`, `width` wide, hanging from
// y = 0 down to y = -`height`; vertex (row, column) at row × columns + column. The frame
// sits at `origin`.
inline std::string GridFrame(const char* name, int columns, int rows, float width, float height, float z,
                             const float origin[3]) {
  std::string x = "Frame " + std::string(name) + " {\n  FrameTransformMatrix { 1,0,0,0, 0,1,0,0, 0,0,1,0, ";
  char buf[96];
  std::snprintf(buf, sizeof buf, "%g,%g,%g,1;; }\n  Mesh {\n    %d;", origin[0], origin[1], origin[2],
                columns * rows);
  x += buf;
  for (int r = 0; r < rows; ++r)
    for (int c = 0; c < columns; ++c) {
      std::snprintf(buf, sizeof buf, " %g;%g;%g;%s", width * c / (columns - 1), -height * r / (rows - 1), z,
                    (r == rows - 1 && c == columns - 1) ? ";" : ",");
      x += buf;
    }
  const int quads = (columns - 1) * (rows - 1);
  std::snprintf(buf, sizeof buf, "\n    %d;", 2 * quads);
  x += buf;
  int written = 0;
  for (int r = 0; r + 1 < rows; ++r)
    for (int c = 0; c + 1 < columns; ++c) {
      const int a = r * columns + c, b = a + 1, d = a + columns, e = d + 1;
      ++written;
      std::snprintf(buf, sizeof buf, " 3;%d,%d,%d;, 3;%d,%d,%d;%s", a, b, d, b, e, d, written == quads ? ";" : ",");
      x += buf;
    }
  x += "\n  }\n}\n";
  return x;
}

// A loaded model and its mesh objects, as the scene holds them.
struct LoadedModel {
  CXFileScene scene;
  std::vector<CFrameMesh> meshes;

  explicit LoadedModel(const std::string& frames) {
    const std::string text = "xof 0303txt 0032\n" + frames;
    scene.LoadFromMemory(text.data(), text.size());
    scene.CollectMeshes(meshes, nullptr);
    for (CFrameMesh& object : meshes) object.Partition(scene.GetRadius() / 2);
  }
};

}  // namespace velmora::test
