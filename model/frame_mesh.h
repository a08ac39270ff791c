// CFrameMesh: the drawable mesh of one frame (its first mesh container) with culling cells.
// A value type that points into the model; it must not outlive the model's device objects.
#pragma once

#include <vector>

#include "model/mesh_cells.h"
#include "model/xframe.h"
#include "platform/d3d8.h"
#include "platform/d3dx8.h"

struct XMeshContainer;

class CFrameMesh {
 public:
  explicit CFrameMesh(XFrame* frame);

  // Splits the mesh into culling cells, each its own subset; returns the cell count (0 for an
  // empty or skinned object, which is left alone).
  int Partition(float cellSize);
  // Recomputes the cells' world corners when the frame's combined matrix has changed.
  void RefreshCells();
  // Draws the visible subsets; returns 1 for an empty or skinned object, else 0 or the
  // first failing draw's error. The caller sets the world matrix.
  HRESULT DrawSubsets(IDirect3DDevice8* device, bool ownMaterials, bool ownTextures, const D3DMATERIAL8* material);

  void SetSubsetVisible(int subset, bool visible);
  void SetAllSubsetsVisible(bool visible);
  bool AnySubsetVisible() const;
  int GetCellCount() const { return static_cast<int>(cells.size()); }
  // The cell's local box (6 floats) followed by its eight world corners; null past the end.
  const float* GetCellBox(int cell) const;
  const char* GetName() const { return frame ? frame->name : nullptr; }
  const float* GetMeshBox() const { return meshBox; }
  const D3DXMATRIX& GetWorldMatrix() const { return frame->combined; }
  ID3DXMesh* GetMesh() const;
  int GetMaterialCount() const;
  D3DMATERIAL8* GetMaterial(int i);
  const D3DMATERIAL8* GetMaterial(int i) const;

  XFrame* GetFrame() const { return frame; }
  bool IsEmpty() const;
  bool IsSkinned() const;

 private:
  XMeshContainer* Container() const { return frame ? frame->meshList : nullptr; }

  XFrame* frame;
  std::vector<MeshCell> cells;
  float meshBox[6];
  D3DXMATRIX cachedMatrix;
};
