// ID3DXSkinMesh: a mesh with per-bone vertex influences, and its conversion to a mesh for
// non-indexed vertex blending (each subset drawn with up to four world matrices).
#include <algorithm>
#include <cstring>
#include <map>
#include <new>
#include <string>
#include <vector>

#include "platform/com/com_object.h"
#include "platform/d3dx8/fvf.h"
#include "platform/d3dx8/mesh.h"
#include "platform/d3dx8/mesh_indices.h"
#include "platform/d3dx8/skin_names.h"

namespace {

// Serves twice: it fills the unused bone slots of the combination table, and in
// ConvertToBlendedMesh it marks a vertex that no combination has used yet.
constexpr DWORD kNoBone = 0xFFFFFFFFu;
// Non-indexed blending: three weights in the vertex, the fourth implied.
constexpr DWORD kMaxBlendBones = 4;

struct Influence {
  DWORD bone;
  float weight;
};

// Per-vertex influence lists in one array: vertex v's are list[start[v]] to list[start[v + 1]].
struct InfluenceTable {
  // One entry more than there are vertices, so end() also works for the last vertex and
  // start.back() is the length of list. With 2, 0 and 1 influences on three vertices it holds 0,
  // 2, 2, 3, and vertex 1 gets an empty range.
  std::vector<DWORD> start;
  std::vector<Influence> list;
  const Influence* begin(DWORD v) const { return list.data() + start[v]; }
  const Influence* end(DWORD v) const { return list.data() + start[v + 1]; }
};

// The bones of a face (the union over its three vertices), sorted by bone number; corners
// past the last vertex add none.
void GatherFaceBones(const InfluenceTable& perVertex, const DWORD corners[3], std::vector<DWORD>* bones) {
  // The caller passes the same vector for face after face, so its storage is reused.
  bones->clear();
  for (int k = 0; k < 3; ++k) {
    if (corners[k] >= perVertex.start.size() - 1) continue;
    // Few bones per face: an insertion keeps the list sorted and without repeats.
    for (const Influence* in = perVertex.begin(corners[k]); in != perVertex.end(corners[k]); ++in) {
      // With {2, 5} gathered, bone 3 lands before 5 and gives {2, 3, 5}; a second 3 finds itself
      // there and is skipped.
      auto at = std::lower_bound(bones->begin(), bones->end(), in->bone);
      if (at == bones->end() || *at != in->bone) bones->insert(at, in->bone);
    }
  }
}

// Holds a mesh and, beside it, the influences as they were set, bone by bone. Geometry questions
// go straight to the mesh. Questions about vertices or faces first turn the bone lists into a
// per-vertex table, which is rebuilt on each call and never cached, so a change through
// SetBoneInfluence shows in the next query or conversion.
class SkinMesh final : public platform::com::ComObject<ID3DXSkinMesh> {
 public:
  // Takes over the caller's reference to the mesh without an AddRef; the destructor gives it back.
  // The number of bones is fixed here, each starting with no name and no influences.
  SkinMesh(ID3DXMesh* mesh, DWORD bones) : ComObject(1), mesh_(mesh), bones_(bones) {}

  DWORD STDMETHODCALLTYPE GetNumFaces() override { return mesh_->GetNumFaces(); }
  DWORD STDMETHODCALLTYPE GetNumVertices() override { return mesh_->GetNumVertices(); }
  DWORD STDMETHODCALLTYPE GetFVF() override { return mesh_->GetFVF(); }
  DWORD STDMETHODCALLTYPE GetOptions() override { return mesh_->GetOptions(); }
  HRESULT STDMETHODCALLTYPE GetDevice(LPDIRECT3DDEVICE8* device) override { return mesh_->GetDevice(device); }
  DWORD STDMETHODCALLTYPE GetNumBones() override { return static_cast<DWORD>(bones_.size()); }

  // The pointer leads into the bone's own string, so it holds only until the bone is renamed or
  // the skin mesh is destroyed. A bone never named gives an empty string, a number out of range
  // gives null.
  LPCSTR STDMETHODCALLTYPE GetBoneName(DWORD bone) override {
    return bone < bones_.size() ? bones_[bone].name.c_str() : nullptr;
  }

  HRESULT STDMETHODCALLTYPE GetOriginalMesh(LPD3DXMESH* mesh) override {
    if (!mesh) return D3DERR_INVALIDCALL;
    // The caller receives the mesh itself, not a copy, and owes a Release; edits made through it
    // are seen by later queries here.
    mesh_->AddRef();
    *mesh = mesh_;
    return S_OK;
  }

  HRESULT STDMETHODCALLTYPE SetBoneInfluence(DWORD bone, DWORD count, const DWORD* vertices,
                                             const float* weights) override {
    // Null arrays are accepted with a count of zero, which clears the bone's influences.
    if (bone >= bones_.size() || (count && (!vertices || !weights))) return D3DERR_INVALIDCALL;
    const DWORD numVertices = mesh_->GetNumVertices();
    // Every vertex number is checked before anything is stored, so a refused call leaves the old
    // influences as they were. VertexInfluences relies on this check when it indexes by these
    // numbers.
    for (DWORD i = 0; i < count; ++i)
      if (vertices[i] >= numVertices) return D3DERR_INVALIDCALL;
    // The new lists replace the bone's earlier ones; they are not added to them.
    bones_[bone].vertices.assign(vertices, vertices + count);
    bones_[bone].weights.assign(weights, weights + count);
    return S_OK;
  }

  DWORD STDMETHODCALLTYPE GetNumBoneInfluences(DWORD bone) override {
    return bone < bones_.size() ? static_cast<DWORD>(bones_[bone].vertices.size()) : 0;
  }

  // Both arrays need room for GetNumBoneInfluences(bone) entries. They come back in the order they
  // were set, zero weights included.
  HRESULT STDMETHODCALLTYPE GetBoneInfluence(DWORD bone, DWORD* vertices, float* weights) override {
    if (bone >= bones_.size() || !vertices || !weights) return D3DERR_INVALIDCALL;
    std::copy(bones_[bone].vertices.begin(), bones_[bone].vertices.end(), vertices);
    std::copy(bones_[bone].weights.begin(), bones_[bone].weights.end(), weights);
    return S_OK;
  }

  HRESULT STDMETHODCALLTYPE GetMaxVertexInfluences(DWORD* out) override {
    if (!out) return D3DERR_INVALIDCALL;
    DWORD best = 0;
    // Influences of zero weight are not in this table, so they don't count towards the maximum.
    const InfluenceTable perVertex = VertexInfluences();
    for (size_t v = 0; v + 1 < perVertex.start.size(); ++v)
      best = std::max(best, perVertex.start[v + 1] - perVertex.start[v]);
    *out = best;
    return S_OK;
  }

  // Counts the distinct bones over a face's three vertices, without the limit of four that
  // ConvertToBlendedMesh applies, so the answer can be larger than what a blended mesh uses.
  HRESULT STDMETHODCALLTYPE GetMaxFaceInfluences(DWORD* out) override {
    if (!out) return D3DERR_INVALIDCALL;
    DWORD best = 0;
    const InfluenceTable perVertex = VertexInfluences();
    const std::vector<DWORD> indices = Indices();
    std::vector<DWORD> bones;
    for (size_t f = 0; f < indices.size() / 3; ++f) {
      GatherFaceBones(perVertex, &indices[f * 3], &bones);
      best = std::max(best, static_cast<DWORD>(bones.size()));
    }
    *out = best;
    return S_OK;
  }

  HRESULT STDMETHODCALLTYPE ConvertToBlendedMesh(DWORD options, const DWORD* adjacencyIn, DWORD* adjacencyOut,
                                                 DWORD* numCombinations, LPD3DXBUFFER* combinationTable,
                                                 DWORD* faceRemap, LPD3DXBUFFER* vertexRemap,
                                                 LPD3DXMESH* result) override;

  // The bone number is not checked here: it must be below GetNumBones().
  void SetBoneName(DWORD bone, const std::string& name) { bones_[bone].name = name; }

 private:
  ~SkinMesh() { mesh_->Release(); }

  struct Bone {
    std::string name;
    // vertices[i] belongs with weights[i]. SetBoneInfluence writes both with the same count, which
    // keeps them equally long.
    std::vector<DWORD> vertices;
    std::vector<float> weights;
  };

  // Each vertex's bones with non-zero weight, strongest first (ties in bone order).
  InfluenceTable VertexInfluences() const {
    // Built in passes: count per vertex, sum the counts into start positions, drop each influence
    // into its place, then sort each vertex's short range.
    InfluenceTable t;
    t.start.assign(static_cast<size_t>(mesh_->GetNumVertices()) + 1, 0);
    // Vertex v's count goes into start[v + 1], so that the running sum turns it into the start of
    // the next vertex: counts 2, 0, 1 are stored as 0, 2, 0, 1 and become 0, 2, 2, 3.
    for (const Bone& bone : bones_)
      for (size_t i = 0; i < bone.vertices.size(); ++i)
        if (bone.weights[i] != 0.0f) ++t.start[bone.vertices[i] + 1];
    for (size_t v = 1; v < t.start.size(); ++v) t.start[v] += t.start[v - 1];
    t.list.resize(t.start.back());
    // The next free place of each vertex. It is a copy because start must keep the range limits
    // while the places advance.
    std::vector<DWORD> fill(t.start.begin(), t.start.end() - 1);
    // The zero test must match that of the counting pass, or entries would run into the next
    // vertex's range. Going through the bones in ascending order gives ties their bone order,
    // which the sort below keeps because it swaps only for a strictly greater weight.
    for (DWORD b = 0; b < bones_.size(); ++b)
      for (size_t i = 0; i < bones_[b].vertices.size(); ++i)
        if (bones_[b].weights[i] != 0.0f) t.list[fill[bones_[b].vertices[i]]++] = {b, bones_[b].weights[i]};
    // Lists are short: a stable insertion sort.
    for (size_t v = 0; v + 1 < t.start.size(); ++v)
      for (DWORD i = t.start[v] + 1; i < t.start[v + 1]; ++i)
        for (DWORD j = i; j > t.start[v] && t.list[j].weight > t.list[j - 1].weight; --j)
          std::swap(t.list[j], t.list[j - 1]);
    return t;
  }

  // Copies the indices out under a read-only lock, so callers work on plain DWORDs, three per
  // face, whatever index size the mesh options select.
  std::vector<DWORD> Indices() const {
    BYTE* data = nullptr;
    mesh_->LockIndexBuffer(D3DLOCK_READONLY, &data);
    std::vector<DWORD> out = platform::d3dx8::ReadMeshIndices(
        data, platform::d3dx8::MeshIndexSize(mesh_->GetOptions()), static_cast<size_t>(mesh_->GetNumFaces()) * 3);
    mesh_->UnlockIndexBuffer();
    return out;
  }

  ID3DXMesh* mesh_;
  std::vector<Bone> bones_;
};

// Drops a face's weakest bones until at most `limit` remain: the face's bones are ranked by
// their strongest weight on any of its vertices.
void CapFaceBones(std::vector<DWORD>* bones, const InfluenceTable& perVertex, const DWORD corners[3],
                  DWORD limit) {
  // A list already within the limit is left alone, still sorted by bone number. Past this point
  // the corners must be existing vertices, since the loop below has no range check like the one in
  // GatherFaceBones.
  if (bones->size() <= limit) return;
  std::vector<std::pair<float, DWORD>> ranked;
  for (DWORD b : *bones) {
    // A bone with weights 0.2, 0.6 and none on the three vertices ranks at 0.6.
    float best = 0.0f;
    for (int k = 0; k < 3; ++k)
      for (const Influence* in = perVertex.begin(corners[k]); in != perVertex.end(corners[k]); ++in)
        if (in->bone == b) best = std::max(best, in->weight);
    ranked.push_back({best, b});
  }
  // The input is in bone order and the sort is stable, so among equal weights the lower bone
  // number is kept.
  std::stable_sort(ranked.begin(), ranked.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
  bones->clear();
  for (DWORD i = 0; i < limit; ++i) bones->push_back(ranked[i].second);
  // Ranking broke the order by bone number, so it is restored for what remains.
  std::sort(bones->begin(), bones->end());
}

// Works in stages: reduce each face to at most four bones, group faces into combinations that
// share a set of bone slots, duplicate vertices per combination, then create the new mesh and
// write its vertices, indices and attributes. The optional tables come last. The incoming
// adjacency is not used.
HRESULT SkinMesh::ConvertToBlendedMesh(DWORD options, const DWORD*, DWORD* adjacencyOut, DWORD* numCombinations,
                                       LPD3DXBUFFER* combinationTable, DWORD* faceRemap, LPD3DXBUFFER* vertexRemap,
                                       LPD3DXMESH* result) {
  if (!result) return D3DERR_INVALIDCALL;
  *result = nullptr;
  // The outputs are cleared before any work, so a later failure returns with null in them.
  if (combinationTable) *combinationTable = nullptr;
  if (vertexRemap) *vertexRemap = nullptr;

  const DWORD faces = mesh_->GetNumFaces();
  const DWORD vertices = mesh_->GetNumVertices();
  const std::vector<DWORD> indices = Indices();
  const InfluenceTable perVertex = VertexInfluences();
  // Each face's bones, at most four (kept inline: no list per face).
  struct FaceBoneSet {
    DWORD count = 0;
    DWORD bone[kMaxBlendBones];
  };
  std::vector<FaceBoneSet> faceBones(faces);
  // Starting at one gives even a mesh without weights one slot per combination, and keeps
  // influences - 1 further down from wrapping below zero.
  DWORD influences = 1;
  std::vector<DWORD> gathered;
  for (DWORD f = 0; f < faces; ++f) {
    // An index past the last vertex is clamped to it, because CapFaceBones reads the table
    // unchecked.
    const DWORD corners[3] = {std::min(indices[f * 3], vertices - 1), std::min(indices[f * 3 + 1], vertices - 1),
                              std::min(indices[f * 3 + 2], vertices - 1)};
    GatherFaceBones(perVertex, &indices[f * 3], &gathered);
    CapFaceBones(&gathered, perVertex, corners, kMaxBlendBones);
    faceBones[f].count = static_cast<DWORD>(gathered.size());
    // Fits the inline array only because the list was capped just before.
    std::copy(gathered.begin(), gathered.end(), faceBones[f].bone);
    // The face with the most bones sets the slot count for the whole mesh.
    influences = std::max(influences, faceBones[f].count);
  }

  DWORD* attributes = nullptr;
  mesh_->LockAttributeBuffer(D3DLOCK_READONLY, &attributes);
  // Copied before the unlock, after which the pointer may no longer be used.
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
  // The map yields attributes in ascending order, and each list keeps its faces in ascending
  // order.
  std::map<DWORD, std::vector<DWORD>> byAttribute;
  for (DWORD f = 0; f < faces; ++f) byAttribute[faceAttributes[f]].push_back(f);
  std::vector<DWORD> left;
  // One flag per bone makes the membership test a single lookup. All flags must be zero when a new
  // combination starts.
  std::vector<char> inCombination(bones_.size(), 0);
  for (auto& [attribute, remaining] : byAttribute) {
    // Each round ends with fewer faces: an empty combination has `influences` slots and no face
    // needs more, so at least the first remaining face is taken.
    while (!remaining.empty()) {
      Combination c{attribute, {}, {}};
      left.clear();
      for (DWORD f : remaining) {
        // A face fits when its bones not yet in the combination still find slots.
        DWORD added = 0;
        for (DWORD i = 0; i < faceBones[f].count; ++i) added += inCombination[faceBones[f].bone[i]] ? 0 : 1;
        // With three slots and bones {1, 4} taken, a face on {4, 6} adds one bone and fits, while
        // a face on {2, 6} would add two and waits for a later combination.
        if (c.bones.size() + added > influences) {
          left.push_back(f);
          continue;
        }
        for (DWORD i = 0; i < faceBones[f].count; ++i) {
          const DWORD bone = faceBones[f].bone[i];
          if (inCombination[bone]) continue;
          inCombination[bone] = 1;
          c.bones.push_back(bone);
        }
        c.faces.push_back(f);
      }
      // Resets just the flags this combination set, rather than the whole array.
      for (DWORD bone : c.bones) inCombination[bone] = 0;
      // This order is the slot order: the vertex weights and the BoneId entries are both written
      // from it and must agree.
      std::sort(c.bones.begin(), c.bones.end());
      combinations.push_back(std::move(c));
      remaining.swap(left);
    }
  }

  // Vertices are duplicated per combination, since a vertex's weights depend on the slots.
  std::vector<DWORD> newVertexSource;  // new vertex → original vertex
  std::vector<DWORD> newIndices(static_cast<size_t>(faces) * 3);
  std::vector<DWORD> newFaceSource;
  std::vector<DWORD> newVertexCombination;
  std::vector<std::pair<DWORD, DWORD>> vertexRanges;
  newFaceSource.reserve(faces);
  newVertexSource.reserve(vertices);
  newVertexCombination.reserve(vertices);
  // The new vertex made from an original one in combination `seenIn[v]`.
  std::vector<DWORD> seenIn(vertices, kNoBone), madeAs(vertices, 0);
  for (DWORD g = 0; g < combinations.size(); ++g) {
    const DWORD firstVertex = static_cast<DWORD>(newVertexSource.size());
    for (DWORD f : combinations[g].faces) {
      const DWORD nf = static_cast<DWORD>(newFaceSource.size());
      newFaceSource.push_back(f);
      for (int k = 0; k < 3; ++k) {
        const DWORD v = std::min(indices[f * 3 + k], vertices - 1);
        // A vertex shared by faces of one combination is made once; used by combinations 0 and 2,
        // it becomes two new vertices.
        if (seenIn[v] != g) {
          seenIn[v] = g;
          madeAs[v] = static_cast<DWORD>(newVertexSource.size());
          newVertexSource.push_back(v);
          newVertexCombination.push_back(g);
        }
        newIndices[nf * 3 + k] = madeAs[v];
      }
    }
    // All vertices added in this round belong to this combination, so a first vertex and a count
    // describe them.
    vertexRanges.push_back({firstVertex, static_cast<DWORD>(newVertexSource.size()) - firstVertex});
  }

  // The last slot's weight is implied as one minus the others, so three influences store two
  // weights and a single influence stores none.
  const DWORD weights = influences - 1;
  const DWORD sourceFvf = mesh_->GetFVF();
  // Only the position bits change, to make room for the weights; the other vertex elements keep
  // their flags.
  const DWORD blendedFvf = (sourceFvf & ~static_cast<DWORD>(D3DFVF_POSITION_MASK)) |
                           platform::d3dx8::BlendPositionFvf(weights);
  const DWORD newVertexCount = static_cast<DWORD>(newVertexSource.size());
  // The index size follows from the new vertex count and not from the caller's flag, since
  // duplication can push a mesh beyond what 16-bit indices reach.
  DWORD meshOptions = options & ~static_cast<DWORD>(D3DXMESH_32BIT);
  if (newVertexCount > 0xFFFF) meshOptions |= D3DXMESH_32BIT;
  LPDIRECT3DDEVICE8 device = nullptr;
  mesh_->GetDevice(&device);
  LPD3DXMESH blended = nullptr;
  HRESULT hr = D3DXCreateMeshFVF(faces, newVertexCount, meshOptions, blendedFvf, device, &blended);
  // GetDevice added a reference, which is no longer needed once the mesh is created.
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
    // Slots without an influence on this vertex stay at zero. Four places are enough because a
    // combination never has more than `influences` bones.
    float slotWeights[kMaxBlendBones] = {0, 0, 0, 0};
    float total = 0.0f;
    for (size_t s = 0; s < slots.size(); ++s)
      for (const Influence* in = perVertex.begin(v); in != perVertex.end(v); ++in)
        if (in->bone == slots[s]) {
          // If the slots hold bones of weight 0.5 and 0.3 and a third of 0.2 has no slot, the
          // total is 0.8 and the weights become 0.625 and 0.375.
          slotWeights[s] = in->weight;
          total += in->weight;
        }
    // A vertex with no weight on any of the slots would otherwise divide by zero.
    if (total > 0.0f)
      for (float& w : slotWeights) w /= total;
    // With four influences but only two bones at 0.6 and 0.4, the stored weights are 0.6, 0.4 and
    // 0, which leaves 0 for the implied fourth.
    std::memcpy(out + to.weightsOffset, slotWeights, 4 * weights);
  }
  blended->UnlockVertexBuffer();
  mesh_->UnlockVertexBuffer();

  BYTE* ib = nullptr;
  blended->LockIndexBuffer(0, &ib);
  platform::d3dx8::WriteMeshIndices(ib, platform::d3dx8::MeshIndexSize(blended->GetOptions()), newIndices);
  blended->UnlockIndexBuffer();
  DWORD* newAttributes = nullptr;
  blended->LockAttributeBuffer(0, &newAttributes);
  DWORD face = 0;
  // The attribute in the new mesh is the combination number; the original attribute survives only
  // in the combination table. Faces are visited in the order in which newIndices was filled.
  for (DWORD g = 0; g < combinations.size(); ++g)
    for (size_t i = 0; i < combinations[g].faces.size(); ++i) newAttributes[face++] = g;
  blended->UnlockAttributeBuffer();
  // Sorting is stable and the faces are already in combination order: this builds the table.
  blended->OptimizeInplace(D3DXMESHOPT_ATTRSORT, nullptr, nullptr, nullptr, nullptr);

  if (combinationTable) {
    const DWORD count = static_cast<DWORD>(combinations.size());
    // Entries and bone lists share one buffer: two combinations with three influences take two
    // entries followed by six DWORDs. The BoneId pointers lead into that buffer, so they are valid
    // only while it lives.
    const size_t bytes = count * sizeof(D3DXBONECOMBINATION) + static_cast<size_t>(count) * influences * sizeof(DWORD);
    LPD3DXBUFFER table = nullptr;
    hr = D3DXCreateBuffer(static_cast<DWORD>(bytes), &table);
    if (FAILED(hr)) {
      // The mesh has not been handed to the caller yet, so it is released here.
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
      // Each list has exactly `influences` entries, padded with kNoBone when the combination uses
      // fewer bones.
      for (DWORD s = 0; s < influences; ++s)
        entries[g].BoneId[s] = s < combinations[g].bones.size() ? combinations[g].bones[s] : kNoBone;
      faceStart += faceCount;
    }
    *combinationTable = table;
  }
  if (numCombinations) *numCombinations = static_cast<DWORD>(combinations.size());
  // Indexed by new face, giving the original one; the caller's array needs one entry per face.
  if (faceRemap) std::copy(newFaceSource.begin(), newFaceSource.end(), faceRemap);
  // Computed from the new mesh, because faces were reordered and vertices duplicated.
  if (adjacencyOut) blended->GenerateAdjacency(0.0f, adjacencyOut);
  if (vertexRemap && SUCCEEDED(D3DXCreateBuffer(newVertexCount * sizeof(DWORD), vertexRemap)) && newVertexCount)
    std::copy(newVertexSource.begin(), newVertexSource.end(), static_cast<DWORD*>((*vertexRemap)->GetBufferPointer()));
  *result = blended;
  return S_OK;
}

}  // namespace

namespace platform::d3dx8 {

// Used by the X-file loader to name the bones after their SkinWeights.
void SetSkinBoneName(ID3DXSkinMesh* skin, DWORD bone, const char* name) {
  // The cast is valid only for objects made by D3DXCreateSkinMeshFVF. A null name is stored as an
  // empty string.
  static_cast<SkinMesh*>(skin)->SetBoneName(bone, name ? name : "");
}

}  // namespace platform::d3dx8

// Creates the plain mesh first and hands its only reference to the new SkinMesh, so there is no
// Release here.
HRESULT WINAPI D3DXCreateSkinMeshFVF(DWORD NumFaces, DWORD NumVertices, DWORD NumBones, DWORD Options, DWORD FVF,
                                     LPDIRECT3DDEVICE8 pDevice, LPD3DXSKINMESH* ppSkinMesh) try {
  if (!ppSkinMesh) return D3DERR_INVALIDCALL;
  *ppSkinMesh = nullptr;
  LPD3DXMESH mesh = nullptr;
  const HRESULT hr = D3DXCreateMeshFVF(NumFaces, NumVertices, Options, FVF, pDevice, &mesh);
  if (FAILED(hr)) return hr;
  *ppSkinMesh = new SkinMesh(mesh, NumBones);
  return S_OK;
} catch (const std::bad_alloc&) {
  return E_OUTOFMEMORY;
}
