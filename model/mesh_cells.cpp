/*
 * Measures boxes and divides a mesh's faces into compact culling cells. PartitionFaces hands each
 * attribute range to a Partitioner, which appends one cell or a grid of cells to a shared result,
 * and MergeCells then joins cells of one material across the whole result. Throughout, a cell's
 * index equals its position in the vector, and faceCells refers to cells by that number.
 */
#include "model/mesh_cells.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

// The bounds start inverted, so the first point extended into the box sets both its minimum and
// its maximum. This holds for coordinates between -99999 and 100000. Until then the extent is
// negative.
void EmptyBox(float box[6]) {
  for (int a = 0; a < 3; ++a) {
    box[a] = 100000.0f;
    box[a + 3] = -99999.0f;
  }
}

void ExtendBox(float box[6], const float point[3]) {
  for (int a = 0; a < 3; ++a) {
    if (point[a] < box[a]) box[a] = point[a];
    // Not an else: the first point in an empty box has to move both edges.
    if (point[a] > box[a + 3]) box[a + 3] = point[a];
  }
}

float BoxExtent(const float box[6]) {
  return std::max({box[3] - box[0], box[4] - box[1], box[5] - box[2]});
}

float BoxVolume(const float box[6]) { return (box[3] - box[0]) * (box[4] - box[1]) * (box[5] - box[2]); }

void UnionBox(float out[6], const float a[6], const float b[6]) {
  // Built in a temporary, so out may be the same array as a or b.
  float r[6];
  for (int k = 0; k < 3; ++k) {
    r[k] = std::min(a[k], b[k]);
    r[k + 3] = std::max(a[k + 3], b[k + 3]);
  }
  std::memcpy(out, r, sizeof r);
}

void ComputeCellCorners(MeshCell* cell, const D3DXMATRIX& matrix) {
  const float* b = cell->box;
  const D3DXVECTOR3 local[8] = {{b[0], b[4], b[2]}, {b[3], b[4], b[2]}, {b[3], b[4], b[5]}, {b[0], b[4], b[5]},
                                {b[0], b[1], b[2]}, {b[3], b[1], b[2]}, {b[3], b[1], b[5]}, {b[0], b[1], b[5]}};
  for (int i = 0; i < 8; ++i) {
    D3DXVECTOR3 world;
    D3DXVec3TransformCoord(&world, &local[i], &matrix);
    cell->corners[i][0] = world.x;
    cell->corners[i][1] = world.y;
    cell->corners[i][2] = world.z;
  }
}

namespace {

// Three axes of 4096 give at most 2^36 grid positions.
constexpr int kMaxAxisCells = 4096;

// a / b > limit, where 0 / 0 exceeds nothing and a positive number over 0 exceeds anything.
bool RatioExceeds(float a, float b, float limit) {
  // Flat cells have zero volume. Two in the same plane give 0 over 0 and may merge; a union that
  // gains thickness is refused.
  if (b == 0.0f) return a > 0.0f;
  return a / b > limit;
}

MeshCell NewCell() {
  MeshCell cell{};
  EmptyBox(cell.box);
  return cell;
}

class Partitioner {
 public:
  Partitioner(const std::vector<D3DXVECTOR3>& positions, const std::vector<DWORD>& indices, float cellSize)
      : positions_(positions), indices_(indices), cellSize_(cellSize) {}

  // Null for an index outside the vertex list; callers skip that corner.
  const float* Vertex(DWORD face, int corner) const {
    const DWORD v = indices_[static_cast<size_t>(face) * 3 + corner];
    return v < positions_.size() ? &positions_[v].x : nullptr;
  }

  void ExtendByFace(float box[6], DWORD face) const {
    for (int k = 0; k < 3; ++k)
      if (const float* p = Vertex(face, k)) ExtendBox(box, p);
  }

  void Run(const D3DXATTRIBUTERANGE& range, PartitionResult* out) {
    float box[6];
    EmptyBox(box);
    for (DWORD f = range.FaceStart; f < range.FaceStart + range.FaceCount; ++f) ExtendByFace(box, f);
    const float extent = BoxExtent(box);
    // With a cell size of 10, an extent of 14 stays one cell and 15 is split. A cell size of 0
    // turns splitting off.
    if (cellSize_ != 0.0f && extent / cellSize_ >= 1.5f) {
      Split(range, box, out);
      return;
    }
    MeshCell cell = NewCell();
    cell.index = static_cast<int>(out->cells.size());
    cell.materialId = static_cast<int>(range.AttribId);
    cell.faceCount = static_cast<int>(range.FaceCount);
    std::memcpy(cell.box, box, sizeof box);
    for (DWORD f = range.FaceStart; f < range.FaceStart + range.FaceCount; ++f) out->faceCells[f] = cell.index;
    out->cells.push_back(cell);
  }

 private:
  // The grid positions along one axis whose enlarged test span holds p, lowest first.
  static void AxisHits(float p, float first, float cell, int count, int hits[2], int* hitCount) {
    *hitCount = 0;
    // Neighbouring spans overlap by 5% of a cell. With first 0 and cell 10, position 0 covers
    // -0.25 to 10.25 and position 1 covers 9.75 to 20.25, so 10.1 hits both.
    const float half = cell * 0.5f * 1.05f;
    // Worked in double and checked before the conversion: a point far off the grid (or a
    // NaN) has no position on it.
    const double guess = std::floor((static_cast<double>(p) - first) / cell);
    // Negated so that a NaN, which fails both comparisons, returns too. A guess of -1 or count is
    // let through because the enlarged end spans reach slightly past the grid.
    if (!(guess >= -1.0 && guess <= count)) return;
    for (int i = static_cast<int>(guess) - 1; i <= static_cast<int>(guess) + 1; ++i) {
      if (i < 0 || i >= count || *hitCount == 2) continue;
      const float centre = first + static_cast<float>(i) * cell + cell * 0.5f;
      if (centre - half <= p && p <= centre + half) hits[(*hitCount)++] = i;
    }
  }

  void Split(const D3DXATTRIBUTERANGE& range, float box[6], PartitionResult* out) {
    // A cell size far below the box's size (a model with a tiny radius and one stray
    // vertex) would ask for millions of cells per axis: the cells grow instead, so that
    // no axis has more than kMaxAxisCells and grid numbers stay far inside 64 bits.
    float cell = cellSize_;
    for (int a = 0; a < 3; ++a) {
      const float size = box[a + 3] - box[a];
      if (size / cell > static_cast<float>(kMaxAxisCells)) cell = size / static_cast<float>(kMaxAxisCells);
    }
    int count[3];
    float first[3];
    for (int a = 0; a < 3; ++a) {
      const double cells = std::ceil(static_cast<double>(box[a + 3] - box[a]) / cell);
      // A flat axis gives 0 and still needs one position. A size of 25 with cell 10 gives 3
      // positions, 30 wide, centred so that the grid starts 2.5 before the box.
      count[a] = cells >= 1.0 && cells <= kMaxAxisCells ? static_cast<int>(cells) : 1;
      const float centre = (box[a] + box[a + 3]) * 0.5f;
      first[a] = centre - static_cast<float>(count[a]) * cell * 0.5f;
    }
    // Visiting the grid x outermost, then y, then z, a face lands at the first position
    // that holds any of its vertices: the smallest linear grid number over its vertices.
    constexpr long long kNone = std::numeric_limits<long long>::max();
    std::vector<std::pair<long long, DWORD>> placed;  // (grid number, face)
    for (DWORD f = range.FaceStart; f < range.FaceStart + range.FaceCount; ++f) {
      long long best = kNone;
      for (int k = 0; k < 3; ++k) {
        const float* p = Vertex(f, k);
        if (!p) continue;
        int hits[3][2], hitCount[3];
        for (int a = 0; a < 3; ++a) AxisHits(p[a], first[a], cell, count[a], hits[a], &hitCount[a]);
        if (hitCount[0] && hitCount[1] && hitCount[2]) {
          // The lowest hit on each axis gives the vertex's lowest number. With counts 3, 2, 4 and
          // hits 1, 0, 2 it is (1 * 2 + 0) * 4 + 2 = 10.
          const long long g = (static_cast<long long>(hits[0][0]) * count[1] + hits[1][0]) * count[2] + hits[2][0];
          best = std::min(best, g);
        }
      }
      // A face with no vertex on the grid joins no cell and keeps 0xFFFFFFFF.
      if (best != kNone) placed.push_back({best, f});
    }
    // Brings equal grid numbers together for the loop below, so grid positions without faces
    // create no cell.
    std::stable_sort(placed.begin(), placed.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    for (size_t i = 0; i < placed.size();) {
      MeshCell cell = NewCell();
      cell.index = static_cast<int>(out->cells.size());
      cell.materialId = static_cast<int>(range.AttribId);
      const long long g = placed[i].first;
      for (; i < placed.size() && placed[i].first == g; ++i) {
        out->faceCells[placed[i].second] = cell.index;
        // The box takes in whole faces, so it can reach beyond its grid position and overlap its
        // neighbours.
        ExtendByFace(cell.box, placed[i].second);
        ++cell.faceCount;
      }
      out->cells.push_back(cell);
    }
  }

  const std::vector<D3DXVECTOR3>& positions_;
  const std::vector<DWORD>& indices_;
  float cellSize_;
};

void MergeCells(PartitionResult* r) {
  auto& cells = r->cells;
  if (cells.size() < 2) return;
  for (size_t t = 0; t < cells.size();) {
    bool merged = false;
    for (size_t v = 0; v < cells.size(); ++v) {
      if (v == t || cells[v].materialId != cells[t].materialId) continue;
      float w[6];
      UnionBox(w, cells[v].box, cells[t].box);
      if (RatioExceeds(BoxExtent(w), BoxExtent(cells[v].box), 1.3f) ||
          RatioExceeds(BoxVolume(w), BoxVolume(cells[v].box), 1.5f))
        continue;
      const DWORD gone = static_cast<DWORD>(cells[t].index), keep = static_cast<DWORD>(cells[v].index);
      for (DWORD& c : r->faceCells) {
        // Replace first, then close the gap, since keep is itself an old number. With gone 2 and
        // keep 4, a face of cell 2 becomes 4 and then 3, which is also the kept cell's new index.
        if (c == gone) c = keep;
        if (c != 0xFFFFFFFFu && c > gone) --c;
      }
      cells[v].faceCount += cells[t].faceCount;
      std::memcpy(cells[v].box, w, sizeof w);
      for (MeshCell& c : cells)
        if (c.index > static_cast<int>(gone)) --c.index;
      // Erased last, because v and t are positions in the vector as it was.
      cells.erase(cells.begin() + static_cast<std::ptrdiff_t>(t));
      merged = true;
      break;  // go on with the cell now at position t
    }
    if (!merged) ++t;
  }
}

}  // namespace

PartitionResult PartitionFaces(const std::vector<D3DXVECTOR3>& positions, const std::vector<DWORD>& indices,
                               const std::vector<D3DXATTRIBUTERANGE>& ranges, float cellSize) {
  PartitionResult result;
  const DWORD faces = static_cast<DWORD>(indices.size() / 3);
  result.faceCells.assign(faces, 0xFFFFFFFFu);
  Partitioner partitioner(positions, indices, cellSize);
  for (const D3DXATTRIBUTERANGE& range : ranges) {
    // Subtracting avoids the overflow that FaceStart + FaceCount could have.
    if (range.FaceStart >= faces || range.FaceCount > faces - range.FaceStart) continue;
    partitioner.Run(range, &result);
  }
  // Runs once all ranges are in, as it renumbers cells throughout the result.
  MergeCells(&result);
  return result;
}
