// ID3DXSkinMesh: a mesh with per-bone vertex influences, and its conversion to a mesh for
// non-indexed vertex blending (each subset drawn with up to four world matrices).
#include <algorithm>
#include <atomic>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "platform/d3dx8/fvf.h"
#include "platform/d3dx8/mesh.h"
#include "platform/d3dx8/skin_names.h"

namespace {

constexpr DWORD kNoBone = 0xFFFFFFFFu;
// Non-indexed blending: three weights in the vertex, the fourth implied.
constexpr DWORD kMaxBlendBones = 4;

struct Influence {
  DWORD bone;
  float weight;
};

class SkinMesh final : public ID3DXSkinMesh {
 public:
  SkinMesh(ID3DXMesh* mesh, DWORD bones) : mesh_(mesh), bones_(bones) {}

  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID, void** out) override {
    if (out) *out = nullptr;
    return E_NOINTERFACE;
  }
  ULONG STDMETHODCALLTYPE AddRef() override { return ++refs_; }
  ULONG STDMETHODCALLTYPE Release() override {
    const ULONG left = --refs_;
    if (left == 0) delete this;
    return left;
  }

  DWORD STDMETHODCALLTYPE GetNumFaces() override { return mesh_->GetNumFaces(); }
  DWORD STDMETHODCALLTYPE GetNumVertices() override { return mesh_->GetNumVertices(); }
  DWORD STDMETHODCALLTYPE GetFVF() override { return mesh_->GetFVF(); }
  DWORD STDMETHODCALLTYPE GetOptions() override { return mesh_->GetOptions(); }
  HRESULT STDMETHODCALLTYPE GetDevice(LPDIRECT3DDEVICE8* device) override { return mesh_->GetDevice(device); }
  DWORD STDMETHODCALLTYPE GetNumBones() override { return static_cast<DWORD>(bones_.size()); }

  LPCSTR STDMETHODCALLTYPE GetBoneName(DWORD bone) override {
    return bone < bones_.size() ? bones_[bone].name.c_str() : nullptr;
  }

  HRESULT STDMETHODCALLTYPE GetOriginalMesh(LPD3DXMESH* mesh) override {
    if (!mesh) return D3DERR_INVALIDCALL;
    mesh_->AddRef();
    *mesh = mesh_;
    return S_OK;
  }

  HRESULT STDMETHODCALLTYPE SetBoneInfluence(DWORD bone, DWORD count, const DWORD* vertices,
                                             const float* weights) override {
    if (bone >= bones_.size() || (count && (!vertices || !weights))) return D3DERR_INVALIDCALL;
    const DWORD numVertices = mesh_->GetNumVertices();
    for (DWORD i = 0; i < count; ++i)
      if (vertices[i] >= numVertices) return D3DERR_INVALIDCALL;
    bones_[bone].vertices.assign(vertices, vertices + count);
    bones_[bone].weights.assign(weights, weights + count);
    return S_OK;
  }

  DWORD STDMETHODCALLTYPE GetNumBoneInfluences(DWORD bone) override {
    return bone < bones_.size() ? static_cast<DWORD>(bones_[bone].vertices.size()) : 0;
  }

  HRESULT STDMETHODCALLTYPE GetBoneInfluence(DWORD bone, DWORD* vertices, float* weights) override {
    if (bone >= bones_.size() || !vertices || !weights) return D3DERR_INVALIDCALL;
    std::copy(bones_[bone].vertices.begin(), bones_[bone].vertices.end(), vertices);
    std::copy(bones_[bone].weights.begin(), bones_[bone].weights.end(), weights);
    return S_OK;
  }

  HRESULT STDMETHODCALLTYPE GetMaxVertexInfluences(DWORD* out) override {
    if (!out) return D3DERR_INVALIDCALL;
    DWORD best = 0;
    for (const auto& list : VertexInfluences()) best = std::max(best, static_cast<DWORD>(list.size()));
    *out = best;
    return S_OK;
  }

  HRESULT STDMETHODCALLTYPE GetMaxFaceInfluences(DWORD* out) override {
    if (!out) return D3DERR_INVALIDCALL;
    DWORD best = 0;
    const auto perVertex = VertexInfluences();
    for (const auto& bones : FaceBones(perVertex)) best = std::max(best, static_cast<DWORD>(bones.size()));
    *out = best;
    return S_OK;
  }

  HRESULT STDMETHODCALLTYPE ConvertToBlendedMesh(DWORD options, const DWORD* adjacencyIn, DWORD* adjacencyOut,
                                                 DWORD* numCombinations, LPD3DXBUFFER* combinationTable,
                                                 DWORD* faceRemap, LPD3DXBUFFER* vertexRemap,
                                                 LPD3DXMESH* result) override;

  void SetBoneName(DWORD bone, const std::string& name) { bones_[bone].name = name; }

 private:
  ~SkinMesh() { mesh_->Release(); }

  struct Bone {
    std::string name;
    std::vector<DWORD> vertices;
    std::vector<float> weights;
  };

  // Each vertex's bones with non-zero weight, strongest first.
  std::vector<std::vector<Influence>> VertexInfluences() const {
    std::vector<std::vector<Influence>> out(mesh_->GetNumVertices());
    for (DWORD b = 0; b < bones_.size(); ++b)
      for (size_t i = 0; i < bones_[b].vertices.size(); ++i)
        if (bones_[b].weights[i] != 0.0f) out[bones_[b].vertices[i]].push_back({b, bones_[b].weights[i]});
    for (auto& list : out)
      std::stable_sort(list.begin(), list.end(), [](const Influence& a, const Influence& b) { return a.weight > b.weight; });
    return out;
  }

  // The bones of each face (the union over its three vertices), sorted by bone number.
  std::vector<std::vector<DWORD>> FaceBones(const std::vector<std::vector<Influence>>& perVertex) const {
    const DWORD faces = mesh_->GetNumFaces();
    std::vector<std::vector<DWORD>> out(faces);
    const std::vector<DWORD> indices = Indices();
    for (DWORD f = 0; f < faces; ++f) {
      for (int k = 0; k < 3; ++k) {
        const DWORD v = indices[f * 3 + k];
        if (v >= perVertex.size()) continue;
        for (const Influence& in : perVertex[v]) out[f].push_back(in.bone);
      }
      std::sort(out[f].begin(), out[f].end());
      out[f].erase(std::unique(out[f].begin(), out[f].end()), out[f].end());
    }
    return out;
  }

  std::vector<DWORD> Indices() const {
    const DWORD count = mesh_->GetNumFaces() * 3;
    std::vector<DWORD> out(count);
    BYTE* data = nullptr;
    mesh_->LockIndexBuffer(D3DLOCK_READONLY, &data);
    const bool wide = (mesh_->GetOptions() & D3DXMESH_32BIT) != 0;
    for (DWORD i = 0; i < count; ++i) {
      if (wide) {
        std::memcpy(&out[i], data + 4 * i, 4);
      } else {
        WORD w;
        std::memcpy(&w, data + 2 * i, 2);
        out[i] = w;
      }
    }
    mesh_->UnlockIndexBuffer();
    return out;
  }

  std::atomic<ULONG> refs_{1};
  ID3DXMesh* mesh_;
  std::vector<Bone> bones_;
};

// Drops a face's weakest bones until at most `limit` remain: the face's bones are ranked by
// their strongest weight on any of its vertices.
void CapFaceBones(std::vector<DWORD>* bones, const std::vector<std::vector<Influence>>& perVertex,
                  const DWORD corners[3], DWORD limit) {
  if (bones->size() <= limit) return;
  std::vector<std::pair<float, DWORD>> ranked;
  for (DWORD b : *bones) {
    float best = 0.0f;
    for (int k = 0; k < 3; ++k)
      for (const Influence& in : perVertex[corners[k]])
        if (in.bone == b) best = std::max(best, in.weight);
    ranked.push_back({best, b});
  }
  std::stable_sort(ranked.begin(), ranked.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
  bones->clear();
  for (DWORD i = 0; i < limit; ++i) bones->push_back(ranked[i].second);
  std::sort(bones->begin(), bones->end());
}

HRESULT SkinMesh::ConvertToBlendedMesh(DWORD options, const DWORD*, DWORD* adjacencyOut, DWORD* numCombinations,
                                       LPD3DXBUFFER* combinationTable, DWORD* faceRemap, LPD3DXBUFFER* vertexRemap,
                                       LPD3DXMESH* result) {
  if (!result) return D3DERR_INVALIDCALL;
  *result = nullptr;
  if (combinationTable) *combinationTable = nullptr;
  if (vertexRemap) *vertexRemap = nullptr;

  const DWORD faces = mesh_->GetNumFaces();
  const DWORD vertices = mesh_->GetNumVertices();
  const std::vector<DWORD> indices = Indices();
  const auto perVertex = VertexInfluences();
  std::vector<std::vector<DWORD>> faceBones = FaceBones(perVertex);
  DWORD influences = 1;
  for (DWORD f = 0; f < faces; ++f) {
    const DWORD corners[3] = {std::min(indices[f * 3], vertices - 1), std::min(indices[f * 3 + 1], vertices - 1),
                              std::min(indices[f * 3 + 2], vertices - 1)};
    CapFaceBones(&faceBones[f], perVertex, corners, kMaxBlendBones);
    influences = std::max(influences, static_cast<DWORD>(faceBones[f].size()));
  }

  DWORD* attributes = nullptr;
  mesh_->LockAttributeBuffer(D3DLOCK_READONLY, &attributes);
  std::vector<DWORD> faceAttributes(attributes, attributes + faces);
  mesh_->UnlockAttributeBuffer();

  // Group faces: per attribute in ascending order, greedily fill a combination with every
  // remaining face whose bones still fit, then start the next.
  struct Combination {
    DWORD attribute;
    std::vector<DWORD> bones;
    std::vector<DWORD> faces;
  };
  std::vector<Combination> combinations;
  std::map<DWORD, std::vector<DWORD>> byAttribute;
  for (DWORD f = 0; f < faces; ++f) byAttribute[faceAttributes[f]].push_back(f);
  for (auto& [attribute, list] : byAttribute) {
    std::vector<bool> taken(list.size(), false);
    size_t remaining = list.size();
    while (remaining) {
      Combination c{attribute, {}, {}};
      for (size_t i = 0; i < list.size(); ++i) {
        if (taken[i]) continue;
        std::vector<DWORD> merged;
        std::set_union(c.bones.begin(), c.bones.end(), faceBones[list[i]].begin(), faceBones[list[i]].end(),
                       std::back_inserter(merged));
        if (merged.size() > influences) continue;
        c.bones = std::move(merged);
        c.faces.push_back(list[i]);
        taken[i] = true;
        --remaining;
      }
      combinations.push_back(std::move(c));
    }
  }

  // Vertices are duplicated per combination, since a vertex's weights depend on the slots.
  std::vector<DWORD> newVertexSource;  // new vertex → original vertex
  std::vector<DWORD> newIndices(static_cast<size_t>(faces) * 3);
  std::vector<DWORD> newFaceSource;
  std::vector<DWORD> newVertexCombination;
  std::vector<std::pair<DWORD, DWORD>> vertexRanges;
  for (DWORD g = 0; g < combinations.size(); ++g) {
    std::map<DWORD, DWORD> local;
    const DWORD firstVertex = static_cast<DWORD>(newVertexSource.size());
    for (DWORD f : combinations[g].faces) {
      const DWORD nf = static_cast<DWORD>(newFaceSource.size());
      newFaceSource.push_back(f);
      for (int k = 0; k < 3; ++k) {
        const DWORD v = std::min(indices[f * 3 + k], vertices - 1);
        auto [it, added] = local.emplace(v, static_cast<DWORD>(newVertexSource.size()));
        if (added) {
          newVertexSource.push_back(v);
          newVertexCombination.push_back(g);
        }
        newIndices[nf * 3 + k] = it->second;
      }
    }
    vertexRanges.push_back({firstVertex, static_cast<DWORD>(newVertexSource.size()) - firstVertex});
  }

  const DWORD weights = influences - 1;
  const DWORD sourceFvf = mesh_->GetFVF();
  const DWORD blendedFvf = (sourceFvf & ~static_cast<DWORD>(D3DFVF_POSITION_MASK)) |
                           platform::d3dx8::BlendPositionFvf(weights);
  const DWORD newVertexCount = static_cast<DWORD>(newVertexSource.size());
  DWORD meshOptions = options & ~static_cast<DWORD>(D3DXMESH_32BIT);
  if (newVertexCount > 0xFFFF) meshOptions |= D3DXMESH_32BIT;
  LPDIRECT3DDEVICE8 device = nullptr;
  mesh_->GetDevice(&device);
  LPD3DXMESH blended = nullptr;
  HRESULT hr = D3DXCreateMeshFVF(faces, newVertexCount, meshOptions, blendedFvf, device, &blended);
  if (device) device->Release();
  if (FAILED(hr)) return hr;

  const auto from = platform::d3dx8::DescribeFvf(sourceFvf), to = platform::d3dx8::DescribeFvf(blendedFvf);
  BYTE *src = nullptr, *dst = nullptr;
  mesh_->LockVertexBuffer(D3DLOCK_READONLY, &src);
  blended->LockVertexBuffer(0, &dst);
  for (DWORD nv = 0; nv < newVertexCount; ++nv) {
    const DWORD v = newVertexSource[nv];
    BYTE* out = dst + static_cast<size_t>(nv) * to.size;
    platform::d3dx8::CopyVertexElements(from, src + static_cast<size_t>(v) * from.size, to, out);
    // Weights of the combination's slots, normalised over the bones the slots hold.
    const auto& slots = combinations[newVertexCombination[nv]].bones;
    float slotWeights[kMaxBlendBones] = {0, 0, 0, 0};
    float total = 0.0f;
    for (size_t s = 0; s < slots.size(); ++s)
      for (const Influence& in : perVertex[v])
        if (in.bone == slots[s]) {
          slotWeights[s] = in.weight;
          total += in.weight;
        }
    if (total > 0.0f)
      for (float& w : slotWeights) w /= total;
    std::memcpy(out + to.weightsOffset, slotWeights, 4 * weights);
  }
  blended->UnlockVertexBuffer();
  mesh_->UnlockVertexBuffer();

  BYTE* ib = nullptr;
  blended->LockIndexBuffer(0, &ib);
  const bool wide = (blended->GetOptions() & D3DXMESH_32BIT) != 0;
  for (size_t i = 0; i < newIndices.size(); ++i) {
    if (wide) {
      std::memcpy(ib + 4 * i, &newIndices[i], 4);
    } else {
      const WORD w = static_cast<WORD>(newIndices[i]);
      std::memcpy(ib + 2 * i, &w, 2);
    }
  }
  blended->UnlockIndexBuffer();
  DWORD* newAttributes = nullptr;
  blended->LockAttributeBuffer(0, &newAttributes);
  DWORD face = 0;
  for (DWORD g = 0; g < combinations.size(); ++g)
    for (size_t i = 0; i < combinations[g].faces.size(); ++i) newAttributes[face++] = g;
  blended->UnlockAttributeBuffer();
  // Sorting is stable and the faces are already in combination order: this builds the table.
  std::vector<DWORD> adjacency(static_cast<size_t>(faces) * 3);
  blended->GenerateAdjacency(0.0f, adjacency.data());
  blended->OptimizeInplace(D3DXMESHOPT_ATTRSORT, adjacency.data(), nullptr, nullptr, nullptr);

  if (combinationTable) {
    const DWORD count = static_cast<DWORD>(combinations.size());
    const size_t bytes = count * sizeof(D3DXBONECOMBINATION) + static_cast<size_t>(count) * influences * sizeof(DWORD);
    LPD3DXBUFFER table = nullptr;
    hr = D3DXCreateBuffer(static_cast<DWORD>(bytes), &table);
    if (FAILED(hr)) {
      blended->Release();
      return hr;
    }
    auto* entries = static_cast<D3DXBONECOMBINATION*>(table->GetBufferPointer());
    auto* ids = reinterpret_cast<DWORD*>(entries + count);
    DWORD faceStart = 0;
    for (DWORD g = 0; g < count; ++g) {
      const DWORD faceCount = static_cast<DWORD>(combinations[g].faces.size());
      entries[g] = {combinations[g].attribute, faceStart, faceCount, vertexRanges[g].first, vertexRanges[g].second,
                    ids + static_cast<size_t>(g) * influences};
      for (DWORD s = 0; s < influences; ++s)
        entries[g].BoneId[s] = s < combinations[g].bones.size() ? combinations[g].bones[s] : kNoBone;
      faceStart += faceCount;
    }
    *combinationTable = table;
  }
  if (numCombinations) *numCombinations = static_cast<DWORD>(combinations.size());
  if (faceRemap) std::copy(newFaceSource.begin(), newFaceSource.end(), faceRemap);
  if (adjacencyOut) std::copy(adjacency.begin(), adjacency.end(), adjacencyOut);
  if (vertexRemap && SUCCEEDED(D3DXCreateBuffer(newVertexCount * sizeof(DWORD), vertexRemap)) && newVertexCount)
    std::copy(newVertexSource.begin(), newVertexSource.end(), static_cast<DWORD*>((*vertexRemap)->GetBufferPointer()));
  *result = blended;
  return S_OK;
}

}  // namespace

namespace platform::d3dx8 {

// Used by the X-file loader to name the bones after their SkinWeights.
void SetSkinBoneName(ID3DXSkinMesh* skin, DWORD bone, const char* name) {
  static_cast<SkinMesh*>(skin)->SetBoneName(bone, name ? name : "");
}

}  // namespace platform::d3dx8

HRESULT WINAPI D3DXCreateSkinMeshFVF(DWORD NumFaces, DWORD NumVertices, DWORD NumBones, DWORD Options, DWORD FVF,
                                     LPDIRECT3DDEVICE8 pDevice, LPD3DXSKINMESH* ppSkinMesh) {
  if (!ppSkinMesh) return D3DERR_INVALIDCALL;
  *ppSkinMesh = nullptr;
  LPD3DXMESH mesh = nullptr;
  const HRESULT hr = D3DXCreateMeshFVF(NumFaces, NumVertices, Options, FVF, pDevice, &mesh);
  if (FAILED(hr)) return hr;
  *ppSkinMesh = new SkinMesh(mesh, NumBones);
  return S_OK;
}
