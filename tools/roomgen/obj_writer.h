// The small OBJ sphere that travels in the scene archive.
#pragma once

#include <string>

namespace roomgen {

// A unit-radius UV sphere in Wavefront OBJ text (positions, normals, texture coordinates).
std::string SphereObj(int rings, int segments);

}  // namespace roomgen
