#include "platform/d3dx8/adjacency.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <numeric>
#include <utility>

#include "platform/d3dx8/mesh_indices.h"

namespace platform::d3dx8 {

namespace {

constexpr DWORD kNone = 0xFFFFFFFFu;

// Open-addressing tables are sized to a power of two at least twice their entries.
unsigned TableBits(size_t entries) {
  const size_t size = std::bit_ceil(std::max<size_t>(entries * 2, 16));
  return static_cast<unsigned>(std::countr_zero(size));
}

uint64_t Spread(uint64_t x) {
  x ^= x >> 31;
  x *= 0x9E3779B97F4A7C15ull;
  return x ^ (x >> 29);
}

void Position(const TriangleSource& mesh, DWORD v, float out[3]) {
  std::memcpy(out, mesh.vertices + static_cast<size_t>(v) * mesh.stride, 12);
}

std::vector<DWORD> Indices(const TriangleSource& mesh) {
  return ReadMeshIndices(mesh.indices, mesh.indexSize, static_cast<size_t>(mesh.faceCount) * 3);
}

// Equal positions: a hash of the coordinates (−0 counted as +0; a NaN equals nothing).
std::vector<DWORD> ExactRepresentatives(const TriangleSource& mesh) {
  std::vector<DWORD> rep(mesh.vertexCount);
  const unsigned bits = TableBits(mesh.vertexCount);
  const size_t mask = (size_t{1} << bits) - 1;
  std::vector<DWORD> table(mask + 1, kNone);
  std::vector<float> points(static_cast<size_t>(mesh.vertexCount) * 3);
  for (DWORD v = 0; v < mesh.vertexCount; ++v) {
    float* p = &points[static_cast<size_t>(v) * 3];
    Position(mesh, v, p);
    rep[v] = v;
    if (std::isnan(p[0]) || std::isnan(p[1]) || std::isnan(p[2])) continue;
    uint32_t word[3];
    for (int k = 0; k < 3; ++k) {
      const float c = p[k] == 0.0f ? 0.0f : p[k];
      std::memcpy(&word[k], &c, 4);
    }
    uint64_t h = Spread((static_cast<uint64_t>(word[0]) << 32) ^ word[1]);
    h = Spread(h ^ word[2]);
    for (size_t slot = static_cast<size_t>(h >> (64 - bits));; slot = (slot + 1) & mask) {
      const DWORD other = table[slot];
      if (other == kNone) {
        table[slot] = v;
        break;
      }
      const float* q = &points[static_cast<size_t>(other) * 3];
      if (q[0] == p[0] && q[1] == p[1] && q[2] == p[2]) {
        rep[v] = other;  // the first vertex stored at a point is its lowest
        break;
      }
    }
  }
  return rep;
}

// Within epsilon: vertices sorted by x, each compared with those at most epsilon further
// along. Matched pairs take the lower of their two representatives, then chains resolve.
std::vector<DWORD> NearRepresentatives(const TriangleSource& mesh, float epsilon) {
  std::vector<DWORD> rep(mesh.vertexCount);
  std::iota(rep.begin(), rep.end(), 0u);
  std::vector<float> points(static_cast<size_t>(mesh.vertexCount) * 3);
  std::vector<std::pair<float, DWORD>> order;  // (x, vertex); a NaN x matches nothing
  order.reserve(mesh.vertexCount);
  for (DWORD v = 0; v < mesh.vertexCount; ++v) {
    float* p = &points[static_cast<size_t>(v) * 3];
    Position(mesh, v, p);
    if (!std::isnan(p[0])) order.push_back({p[0], v});
  }
  std::sort(order.begin(), order.end());
  for (size_t i = 0; i < order.size(); ++i) {
    const float* p = &points[static_cast<size_t>(order[i].second) * 3];
    for (size_t j = i + 1; j < order.size(); ++j) {
      const float* q = &points[static_cast<size_t>(order[j].second) * 3];
      if (q[0] - p[0] > epsilon) break;
      if (std::abs(q[1] - p[1]) <= epsilon && std::abs(q[2] - p[2]) <= epsilon) {
        const DWORD low = std::min(rep[order[i].second], rep[order[j].second]);
        rep[order[i].second] = rep[order[j].second] = low;
      }
    }
  }
  for (DWORD v = 0; v < mesh.vertexCount; ++v) {
    DWORD r = rep[v];
    while (rep[r] != r) r = rep[r];
    rep[v] = r;
  }
  return rep;
}

}  // namespace

std::vector<DWORD> PointRepresentatives(const TriangleSource& mesh, float epsilon) {
  return epsilon > 0.0f ? NearRepresentatives(mesh, epsilon) : ExactRepresentatives(mesh);
}

void FindAdjacency(const TriangleSource& mesh, float epsilon, DWORD* adjacency) {
  const size_t slots = static_cast<size_t>(mesh.faceCount) * 3;
  std::fill(adjacency, adjacency + slots, kNone);
  const std::vector<DWORD> rep = PointRepresentatives(mesh, epsilon);
  const std::vector<DWORD> index = Indices(mesh);

  // Face edges bucketed by their lower point (a counting sort), each entry the higher
  // point and the face edge, in face-edge order.
  std::vector<DWORD> low(slots, kNone), start(static_cast<size_t>(mesh.vertexCount) + 1, 0);
  std::vector<std::pair<DWORD, DWORD>> edges;
  for (size_t s = 0; s < slots; ++s) {
    const DWORD a = index[s], b = index[s % 3 == 2 ? s - 2 : s + 1];
    if (a >= mesh.vertexCount || b >= mesh.vertexCount || rep[a] == rep[b]) continue;
    low[s] = std::min(rep[a], rep[b]);
    ++start[low[s] + 1];
  }
  std::partial_sum(start.begin(), start.end(), start.begin());
  edges.resize(start.back());
  std::vector<DWORD> fill(start.begin(), start.end() - 1);
  for (size_t s = 0; s < slots; ++s) {
    if (low[s] == kNone) continue;
    const DWORD a = rep[index[s]], b = rep[index[s % 3 == 2 ? s - 2 : s + 1]];
    edges[fill[low[s]]++] = {std::max(a, b), static_cast<DWORD>(s)};
  }
  // No face has two distinct points (all of them coincide, say): nothing is adjacent.
  if (edges.empty()) return;
  // Within a bucket, equal higher points are one edge. Two face edges on it join their
  // faces; an edge used by three or more (not manifold), or twice by one face, joins none.
  for (DWORD v = 0; v < mesh.vertexCount; ++v) {
    const auto first = edges.begin() + start[v], last = edges.begin() + start[v + 1];
    if (last - first <= 16) {
      // Typical buckets hold a handful of edges: an insertion sort.
      for (auto i = first + 1; i < last; ++i)
        for (auto j = i; j != first && *j < *(j - 1); --j) std::iter_swap(j, j - 1);
    } else {
      std::sort(first, last);
    }
    for (auto run = first; run != last;) {
      auto end = run + 1;
      while (end != last && end->first == run->first) ++end;
      if (end - run == 2 && run->second / 3 != (run + 1)->second / 3) {
        adjacency[run->second] = (run + 1)->second / 3;
        adjacency[(run + 1)->second] = run->second / 3;
      }
      run = end;
    }
  }
}

}  // namespace platform::d3dx8
