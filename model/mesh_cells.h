// Culling cells of a mesh: axis-aligned boxes in the mesh's own space, and the split of a
// mesh's faces into cells (a grid of about the cell size per material, then merging of
// neighbours whose union stays compact). Plain data, no device.
#pragma once

#include <vector>

#include "platform/d3dx8.h"

// Boxes are 6 floats: min x, y, z, then max x, y, z.
void EmptyBox(float box[6]);
void ExtendBox(float box[6], const float point[3]);
float BoxExtent(const float box[6]);  // the largest of the three sizes
float BoxVolume(const float box[6]);
void UnionBox(float out[6], const float a[6], const float b[6]);

struct MeshCell {
  int index;          // equals its subset number once partitioning is done
  int materialId;     // the attribute its faces had before partitioning
  int faceCount;
  float box[6];       // local box, mesh space
  float corners[8][3];  // the box transformed by the frame's combined matrix
};

// The eight corners of a cell's box through a matrix, in the order (min x, max y, min z),
// (max x, max y, min z), (max x, max y, max z), (min x, max y, max z), then the same four
// at min y.
void ComputeCellCorners(MeshCell* cell, const D3DXMATRIX& matrix);

// The eight world corners of a cell box as CFrameMesh::GetCellBox gives it: the local box
// (6 floats), then the corners.
inline const float (*CellCorners(const float* cellBox))[3] { return reinterpret_cast<const float(*)[3]>(cellBox + 6); }

struct PartitionResult {
  std::vector<MeshCell> cells;
  std::vector<DWORD> faceCells;  // the cell of each face
};

// Splits the faces (3 indices each) of each attribute range into cells. A range whose box
// extent is at least 1.5 cell sizes is cut along a grid of cellSize (test boxes enlarged by
// 5%; a face goes to the first grid position holding one of its vertices); otherwise it is
// one cell. Cells of one material then merge while the union grows the extent by at most
// 1.3 times and the volume by at most 1.5 times. Indices outside the vertex list are
// ignored for boxes.
PartitionResult PartitionFaces(const std::vector<D3DXVECTOR3>& positions, const std::vector<DWORD>& indices,
                               const std::vector<D3DXATTRIBUTERANGE>& ranges, float cellSize);
