// Face adjacency of an indexed triangle list, found through hashed point groups and edges
// so that large meshes cost linear time.
#pragma once

#include <vector>

#include "platform/d3d8.h"

namespace platform::d3dx8 {

// The vertices and faces a search reads: positions (three floats at the start of each
// vertex) and 16- or 32-bit indices, three per face.
struct TriangleSource {
  const BYTE* vertices;
  UINT stride;
  DWORD vertexCount;
  const BYTE* indices;
  UINT indexSize;
  DWORD faceCount;
};

// For each vertex, the lowest-numbered vertex standing for the same point: positions that
// are equal (epsilon 0) or within epsilon on every axis.
std::vector<DWORD> PointRepresentatives(const TriangleSource& mesh, float epsilon);

// Three neighbour faces per face (edges v0-v1, v1-v2, v2-v0), 0xFFFFFFFF where an edge has
// none. An edge joins two faces only when exactly two distinct faces use it.
void FindAdjacency(const TriangleSource& mesh, float epsilon, DWORD* adjacency);

}  // namespace platform::d3dx8
