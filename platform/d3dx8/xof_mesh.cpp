// D3DXLoadSkinMeshFromXof: an X-file Mesh data object (with its normals, texture
// coordinates, material list and skin weights) to a skin mesh. Polygons become triangle
// fans; a vertex is split where its corners use different normals; vertex colours become
// the vertices' diffuse colour. Every count and index is checked against the data before use.
#include <algorithm>
#include <cstring>
#include <memory>
#include <new>
#include <string>
#include <utility>
#include <vector>

#include "platform/d3dx8/mesh.h"
#include "platform/d3dx8/mesh_indices.h"
#include "platform/d3dx8/skin_names.h"
#include "platform/dxfile.h"

namespace {

// Reads little pieces of a data object's bytes; any read past the end sets `bad`.
class Cursor {
 public:
  // Borrows the bytes without copying them, so the object that supplied them has to outlive the
  // cursor.
  Cursor(const uint8_t* data, size_t size) : data_(data), size_(size) {}
  DWORD U32() { return Read<DWORD>(); }
  float F32() { return Read<float>(); }
  // Yields a pointer stored in the data, not the characters themselves. It can be null, so callers
  // test it and copy the text into a std::string.
  const char* Str() { return Read<const char*>(); }
  // pos_ never passes size_, so the subtraction cannot wrap. Once `bad` is set this is false for
  // good, and later reads give zeros without moving. That lets callers make a run of reads and
  // test `bad` once at the end.
  bool Has(size_t bytes) const { return !bad && size_ - pos_ >= bytes; }
  bool bad = false;

 private:
  template <typename T>
  T Read() {
    T v{};
    if (!Has(sizeof(T))) {
      bad = true;
      return v;
    }
    // Members are packed without padding, so a value may sit at an unaligned address. memcpy reads
    // it there where a cast pointer could not.
    std::memcpy(&v, data_ + pos_, sizeof(T));
    pos_ += sizeof(T);
    return v;
  }
  const uint8_t* data_;
  size_t size_;
  size_t pos_ = 0;
};

// A failed GetData or a null pointer gives an empty cursor, so the caller's first read sets `bad`
// and the failure shows up in its ordinary data check.
Cursor DataOf(IDirectXFileData* object) {
  DWORD size = 0;
  void* data = nullptr;
  if (FAILED(object->GetData(nullptr, &size, &data)) || !data) return Cursor(nullptr, 0);
  return Cursor(static_cast<const uint8_t*>(data), size);
}

// Polygons as corner indices, all in one array: face f's are corners[start[f]] up to
// corners[start[f + 1]].
struct FaceList {
  // Starts with a single 0 so that size() is 0 for an empty list and Count needs no special case
  // for the last face. A triangle followed by a quad gives {0, 3, 7}: face 1 has 7 - 3 = 4
  // corners, beginning at corners[3].
  std::vector<size_t> start{0};
  std::vector<DWORD> corners;
  size_t size() const { return start.size() - 1; }
  size_t Count(size_t f) const { return start[f + 1] - start[f]; }
  const DWORD* Corners(size_t f) const { return corners.data() + start[f]; }
};

// Faces as lists of corner indices, each count bounded by the data.
bool ReadFaces(Cursor& c, FaceList* faces) {
  *faces = FaceList{};
  const DWORD count = c.U32();
  // Even an empty face takes 4 bytes for its corner count, so a face count that fails this test
  // cannot be genuine. Testing before the reserve calls keeps a damaged count from asking for a
  // huge allocation.
  if (c.bad || !c.Has(static_cast<size_t>(count) * 4)) return false;
  faces->start.reserve(static_cast<size_t>(count) + 1);
  // Three corners per face is just a starting guess; larger polygons make the array grow.
  faces->corners.reserve(static_cast<size_t>(count) * 3);
  for (DWORD f = 0; f < count; ++f) {
    const DWORD n = c.U32();
    if (c.bad || !c.Has(static_cast<size_t>(n) * 4)) return false;
    for (DWORD k = 0; k < n; ++k) faces->corners.push_back(c.U32());
    // Closes face f by storing where the next one begins, so `start` holds one entry more than
    // there are faces.
    faces->start.push_back(faces->corners.size());
  }
  return !c.bad;
}

// Takes 12 bytes, three packed floats, per vector. The size is tested before the resize, so
// `count` may come straight from the file.
bool ReadVectors(Cursor& c, DWORD count, std::vector<D3DXVECTOR3>* out) {
  if (!c.Has(static_cast<size_t>(count) * 12)) return false;
  out->resize(count);
  for (DWORD i = 0; i < count; ++i) {
    // Separate declarations fix the reading order as x, y, z. Reads placed directly among the
    // constructor's arguments could run in any order.
    const float x = c.F32(), y = c.F32(), z = c.F32();
    (*out)[i] = D3DXVECTOR3(x, y, z);
  }
  return !c.bad;
}

// Releases a COM pointer at the end of a scope.
template <typename T>
struct Held {
  // Filled through &p by calls that hand out a reference, which the destructor then gives back. It
  // stays null when the call gives nothing.
  T* p = nullptr;
  ~Held() {
    if (p) p->Release();
  }
};

// Calls fn(IDirectXFileData*) for each child data object, references resolved.
template <typename Fn>
HRESULT ForEachChild(IDirectXFileData* parent, Fn fn) {
  // The holders live inside the loop body, so their references are released at the end of a pass,
  // on `continue` and on return alike. A callback that wants to keep something from the child must
  // copy it.
  for (;;) {
    Held<IDirectXFileObject> child;
    const HRESULT next = parent->GetNextObject(&child.p);
    if (next == DXFILEERR_NOMOREOBJECTS) return S_OK;
    if (FAILED(next)) return next;
    Held<IDirectXFileData> data;
    if (FAILED(child.p->QueryInterface(IID_IDirectXFileData, reinterpret_cast<void**>(&data.p)))) {
      Held<IDirectXFileDataReference> ref;
      // A child that is neither data nor a reference, such as a binary object, is passed over. A
      // reference that does not resolve fails the whole walk instead.
      if (FAILED(child.p->QueryInterface(IID_IDirectXFileDataReference, reinterpret_cast<void**>(&ref.p)))) continue;
      if (FAILED(ref.p->Resolve(&data.p))) return D3DXERR_INVALIDDATA;
    }
    const GUID* type = nullptr;
    if (FAILED(data.p->GetType(&type)) || !type) continue;
    const HRESULT hr = fn(data.p, *type);
    // The first failure from the callback ends the walk and becomes its result; a callback returns
    // S_OK for types it does not care about.
    if (FAILED(hr)) return hr;
  }
}

struct MaterialRecord {
  D3DMATERIAL8 material{};
  std::string texture;
  // Separates a material with an empty texture name from one with no texture at all.
  bool hasTexture = false;
};

// Reads 11 floats in file order: diffuse RGBA, power, specular RGB, emissive RGB. The file has no
// alpha for the last two, so they get 1, and no ambient colour, so it is set to zero.
HRESULT ReadMaterial(IDirectXFileData* object, MaterialRecord* out) {
  Cursor c = DataOf(object);
  D3DMATERIAL8& m = out->material;
  // Braced initialisers are evaluated left to right, which is what keeps these reads in the order
  // r, g, b, a.
  m.Diffuse = {c.F32(), c.F32(), c.F32(), c.F32()};
  m.Power = c.F32();
  m.Specular = {c.F32(), c.F32(), c.F32(), 1.0f};
  m.Emissive = {c.F32(), c.F32(), c.F32(), 1.0f};
  m.Ambient = {0.0f, 0.0f, 0.0f, 0.0f};
  if (c.bad) return D3DXERR_INVALIDDATA;
  return ForEachChild(object, [out](IDirectXFileData* child, const GUID& type) {
    if (type == TID_D3DRMTextureFilename) {
      Cursor t = DataOf(child);
      const char* name = t.Str();
      // The first readable file name wins. Later ones are ignored, and an unreadable one leaves
      // the material without a texture rather than failing the load.
      if (!t.bad && name && !out->hasTexture) {
        out->texture = name;
        out->hasTexture = true;
      }
    }
    return S_OK;
  });
}

struct SkinBone {
  std::string name;
  // Indices of file positions, not of output vertices; vertices[i] goes with weights[i].
  std::vector<DWORD> vertices;
  std::vector<float> weights;
  D3DXMATRIX offset;
};

// Everything taken from the file, still numbered as the file numbers it. Triangulate turns this
// into output vertices, and the has... flags decide which parts the vertex format gets.
struct MeshSource {
  std::vector<D3DXVECTOR3> positions;
  FaceList faces;
  bool hasNormals = false;
  std::vector<D3DXVECTOR3> normals;
  FaceList normalFaces;
  bool hasTexCoords = false;
  std::vector<float> texCoords;  // u, v per vertex
  bool hasColors = false;
  std::vector<D3DCOLOR> colors;  // per vertex; white where the file gives none
  bool hasMaterialList = false;
  // The count the list declares. `materials` holds the records actually found and may be shorter
  // or longer, so code indexing it has to compare with its own size.
  DWORD materialCount = 0;
  std::vector<DWORD> faceMaterials;
  std::vector<MaterialRecord> materials;
  std::vector<SkinBone> bones;
};

// The positions must already be in src, because the vertex colours are sized and checked against
// them. Children of other types are ignored.
HRESULT ReadMeshChildren(IDirectXFileData* mesh, MeshSource* src) {
  return ForEachChild(mesh, [src](IDirectXFileData* child, const GUID& type) -> HRESULT {
    Cursor c = DataOf(child);
    if (type == TID_D3DRMMeshNormals) {
      const DWORD count = c.U32();
      if (c.bad || !ReadVectors(c, count, &src->normals) || !ReadFaces(c, &src->normalFaces))
        return D3DXERR_INVALIDDATA;
      src->hasNormals = true;
    } else if (type == TID_D3DRMMeshTextureCoords) {
      const DWORD count = c.U32();
      if (c.bad || !c.Has(static_cast<size_t>(count) * 8)) return D3DXERR_INVALIDDATA;
      src->texCoords.resize(static_cast<size_t>(count) * 2);
      for (float& f : src->texCoords) f = c.F32();
      src->hasTexCoords = true;
    } else if (type == TID_D3DRMMeshVertexColors) {
      const DWORD count = c.U32();
      // An entry is 20 bytes: a 4-byte vertex index and four floats for r, g, b, a.
      if (c.bad || !c.Has(static_cast<size_t>(count) * 20)) return D3DXERR_INVALIDDATA;
      // Starting from white covers the vertices the list leaves out. If an index appears twice,
      // the later colour stays.
      src->colors.assign(src->positions.size(), 0xFFFFFFFFu);
      for (DWORD i = 0; i < count; ++i) {
        const DWORD index = c.U32();
        const float r = c.F32(), g = c.F32(), b = c.F32(), a = c.F32();
        if (index >= src->colors.size()) return D3DXERR_INVALIDDATA;
        src->colors[index] = D3DXCOLOR(r, g, b, a);
      }
      src->hasColors = true;
    } else if (type == TID_D3DRMMeshMaterialList) {
      src->materialCount = c.U32();
      const DWORD indexCount = c.U32();
      // The index count is backed by bytes in the data, but the material count is not, so it gets
      // a limit of its own, 65536. CopyMaterials later allocates a record for each declared
      // material.
      if (c.bad || !c.Has(static_cast<size_t>(indexCount) * 4) || src->materialCount > (1u << 16))
        return D3DXERR_INVALIDDATA;
      src->faceMaterials.resize(indexCount);
      for (DWORD& m : src->faceMaterials) m = c.U32();
      src->hasMaterialList = true;
      return ForEachChild(child, [src](IDirectXFileData* material, const GUID& materialType) -> HRESULT {
        if (materialType != TID_D3DRMMaterial) return S_OK;
        MaterialRecord record;
        const HRESULT hr = ReadMaterial(material, &record);
        if (FAILED(hr)) return hr;
        src->materials.push_back(std::move(record));
        return S_OK;
      });
    } else if (type == DXFILEOBJ_SkinWeights) {
      SkinBone bone;
      const char* name = c.Str();
      const DWORD count = c.U32();
      // After the name and count come count 4-byte indices, count 4-byte weights and a 64-byte
      // matrix. For 10 vertices that is 10 * 8 + 64 = 144 bytes.
      if (c.bad || !c.Has(static_cast<size_t>(count) * 8 + 64)) return D3DXERR_INVALIDDATA;
      bone.name = name ? name : "";
      bone.vertices.resize(count);
      bone.weights.resize(count);
      for (DWORD& v : bone.vertices) v = c.U32();
      for (float& w : bone.weights) w = c.F32();
      // The matrix is stored row by row: value 6 lands in m[1][2].
      for (int i = 0; i < 16; ++i) bone.offset.m[i / 4][i % 4] = c.F32();
      if (c.bad) return D3DXERR_INVALIDDATA;
      src->bones.push_back(std::move(bone));
    }
    // XSkinMeshHeader only repeats counts the SkinWeights give; VertexDuplicationIndices
    // serve point representatives, which adjacency finds from positions here.
    return S_OK;
  });
}

// The mesh object's own data (positions and faces) and its children, checked for what the
// rest of the loading relies on: normals only where every face has its normal face, and
// texture coordinates for every position.
HRESULT ReadMeshSource(IDirectXFileData* mesh, MeshSource* src) {
  {
    Cursor c = DataOf(mesh);
    const DWORD count = c.U32();
    if (c.bad || !ReadVectors(c, count, &src->positions) || !ReadFaces(c, &src->faces)) return D3DXERR_INVALIDDATA;
  }
  const HRESULT hr = ReadMeshChildren(mesh, src);
  if (FAILED(hr)) return hr;
  // Normals that do not pair up with the faces are dropped for the whole mesh and loading goes on
  // without them. WriteVertices and the vertex format both follow this flag.
  if (src->hasNormals && src->normalFaces.size() != src->faces.size()) src->hasNormals = false;
  // texCoords holds two floats per vertex, hence the factor 2. Surplus coordinates are accepted
  // and never used.
  if (src->hasTexCoords && src->texCoords.size() < src->positions.size() * 2) return D3DXERR_INVALIDDATA;
  return S_OK;
}

// Marks both the end of a vertex chain and a corner that has no normal.
constexpr DWORD kNone = 0xFFFFFFFFu;

// Corners: one output vertex per (position, normal) pair, numbered in order of first use;
// triangles as fans. The output vertices of a position form a chain, oldest first.
struct Triangulation {
  std::vector<std::pair<DWORD, DWORD>> outVertices;  // (position index, normal index)
  std::vector<DWORD> firstOut, nextOut;               // chain heads per position, links per vertex
  std::vector<DWORD> triangles;                       // three output vertices each
  std::vector<DWORD> triangleFace;                    // the polygon each triangle comes from
};

// Walks the polygons in file order, turning corners into output vertices and then polygons into
// fans. Positions no polygon uses get no output vertex, and their firstOut stays kNone.
HRESULT Triangulate(const MeshSource& src, Triangulation* t) {
  const DWORD numPositions = static_cast<DWORD>(src.positions.size());
  // The tail of each position's chain, so that appending keeps the oldest vertex first without
  // walking the chain. It is needed just while building.
  std::vector<DWORD> lastOut(numPositions, kNone);
  t->firstOut.assign(numPositions, kNone);
  t->outVertices.reserve(numPositions);
  t->nextOut.reserve(numPositions);
  // An upper bound: a polygon of n corners makes n - 2 triangles, so the total is below the corner
  // count.
  t->triangles.reserve(src.faces.corners.size() * 3);
  t->triangleFace.reserve(src.faces.corners.size());
  std::vector<DWORD> corners;
  for (DWORD f = 0; f < src.faces.size(); ++f) {
    const DWORD* face = src.faces.Corners(f);
    const size_t faceSize = src.faces.Count(f);
    // A polygon whose normal face has a different number of corners is treated as having no
    // normals; its corners get kNone, which WriteVertices writes as a zero vector.
    const bool normalsHere = src.hasNormals && src.normalFaces.Count(f) == faceSize;
    corners.resize(faceSize);
    for (size_t k = 0; k < faceSize; ++k) {
      const DWORD position = face[k];
      if (position >= numPositions) return D3DXERR_INVALIDDATA;
      DWORD normal = kNone;
      if (normalsHere) {
        normal = src.normalFaces.Corners(f)[k];
        if (normal >= src.normals.size()) return D3DXERR_INVALIDDATA;
      }
      // Looks through the vertices already made from this position for one with the same normal.
      // If position 5 is used with normals 2, 7 and 2 again, the first two uses make a vertex each
      // and the third reuses the first.
      DWORD v = t->firstOut[position];
      while (v != kNone && t->outVertices[v].second != normal) v = t->nextOut[v];
      if (v == kNone) {
        v = static_cast<DWORD>(t->outVertices.size());
        t->outVertices.push_back({position, normal});
        t->nextOut.push_back(kNone);
        if (lastOut[position] == kNone)
          t->firstOut[position] = v;
        else
          t->nextOut[lastOut[position]] = v;
        lastOut[position] = v;
      }
      corners[k] = v;
    }
    // A quad with corners a, b, c, d gives (a, b, c) and (a, c, d). Polygons with fewer than three
    // corners give no triangles, though their vertices have been added.
    for (size_t k = 2; k < faceSize; ++k) {
      t->triangles.insert(t->triangles.end(), {corners[0], corners[k - 1], corners[k]});
      t->triangleFace.push_back(f);
    }
  }
  return S_OK;
}

// Material per polygon: a short list's last entry covers the remaining polygons.
HRESULT PolygonMaterials(const MeshSource& src, std::vector<DWORD>* polygonMaterial) {
  polygonMaterial->assign(src.faces.size(), 0);
  if (!src.hasMaterialList || src.faceMaterials.empty()) return S_OK;
  for (size_t f = 0; f < src.faces.size(); ++f) {
    // With the list {0, 3} and five polygons, the result is 0, 3, 3, 3, 3. Without a list every
    // polygon keeps material 0.
    const DWORD m = src.faceMaterials[std::min(f, src.faceMaterials.size() - 1)];
    if (m >= src.materialCount) return D3DXERR_INVALIDDATA;
    (*polygonMaterial)[f] = m;
  }
  return S_OK;
}

// SetSkinWeights uses these indices on firstOut without testing them, so this has to pass first.
bool BoneVerticesInRange(const MeshSource& src) {
  for (const SkinBone& bone : src.bones)
    for (DWORD v : bone.vertices)
      if (v >= src.positions.size()) return false;
  return true;
}

// The order position, normal, colour, texture coordinates is the one the vertex format prescribes.
// `stride` must come from the same flags: with all parts present it is 12 + 12 + 4 + 8 = 36 bytes.
void WriteVertices(const MeshSource& src, const Triangulation& t, UINT stride, BYTE* vb) {
  for (DWORD v = 0; v < t.outVertices.size(); ++v) {
    BYTE* out = vb + static_cast<size_t>(v) * stride;
    const auto [position, normal] = t.outVertices[v];
    std::memcpy(out, &src.positions[position], 12);
    size_t offset = 12;
    if (src.hasNormals) {
      // kNone fails the comparison and so yields the zero vector.
      const D3DXVECTOR3 n = normal < src.normals.size() ? src.normals[normal] : D3DXVECTOR3(0, 0, 0);
      std::memcpy(out + offset, &n, 12);
      offset += 12;
    }
    if (src.hasColors) {
      std::memcpy(out + offset, &src.colors[position], 4);
      offset += 4;
    }
    if (src.hasTexCoords) std::memcpy(out + offset, &src.texCoords[static_cast<size_t>(position) * 2], 8);
  }
}

// Fills the skin's original mesh (vertices, indices, attributes), sorts it by attribute and
// gives the sorted faces' adjacency.
void FillMesh(const MeshSource& src, const Triangulation& t, const std::vector<DWORD>& polygonMaterial, DWORD fvf,
              LPD3DXSKINMESH skin, std::vector<DWORD>* sortedAdjacency) {
  const DWORD numFaces = static_cast<DWORD>(t.triangleFace.size());
  LPD3DXMESH mesh = nullptr;
  skin->GetOriginalMesh(&mesh);
  BYTE* vb = nullptr;
  mesh->LockVertexBuffer(0, &vb);
  WriteVertices(src, t, D3DXGetFVFVertexSize(fvf), vb);
  mesh->UnlockVertexBuffer();
  BYTE* ib = nullptr;
  mesh->LockIndexBuffer(0, &ib);
  platform::d3dx8::WriteMeshIndices(ib, platform::d3dx8::MeshIndexSize(mesh->GetOptions()), t.triangles);
  mesh->UnlockIndexBuffer();
  DWORD* attributes = nullptr;
  mesh->LockAttributeBuffer(0, &attributes);
  // Attributes are per triangle, so each one takes the material of the polygon it was cut from.
  for (DWORD f = 0; f < numFaces; ++f) attributes[f] = polygonMaterial[t.triangleFace[f]];
  mesh->UnlockAttributeBuffer();

  std::vector<DWORD> adjacency(static_cast<size_t>(numFaces) * 3);
  // Neighbours are matched by position with a tolerance of 0, so triangles still join across an
  // edge whose vertices were split for their normals.
  mesh->GenerateAdjacency(0.0f, adjacency.data());
  sortedAdjacency->resize(adjacency.size());
  // Sorting changes the face order. The adjacency returned to the caller must therefore be the
  // sorted one, and triangleFace no longer matches the mesh's faces after this.
  mesh->OptimizeInplace(D3DXMESHOPT_ATTRSORT, adjacency.data(), sortedAdjacency->data(), nullptr, nullptr);
  mesh->Release();
}

// Skin weights move from file vertices to the output vertices made from them.
void SetSkinWeights(const MeshSource& src, const Triangulation& t, LPD3DXSKINMESH skin) {
  std::vector<DWORD> vertices;
  std::vector<float> weights;
  for (DWORD b = 0; b < src.bones.size(); ++b) {
    const SkinBone& bone = src.bones[b];
    vertices.clear();
    weights.clear();
    for (size_t i = 0; i < bone.vertices.size(); ++i)
      for (DWORD v = t.firstOut[bone.vertices[i]]; v != kNone; v = t.nextOut[v]) {
        vertices.push_back(v);
        weights.push_back(bone.weights[i]);
      }
    skin->SetBoneInfluence(b, static_cast<DWORD>(vertices.size()), vertices.data(), weights.data());
    platform::d3dx8::SetSkinBoneName(skin, b, bone.name.c_str());
  }
}

HRESULT CreateOutBuffer(size_t bytes, LPD3DXBUFFER* out) {
  // Buffer sizes are DWORDs; a larger total is refused here instead of being cut down by the cast.
  if (bytes > 0xFFFFFFFFu) return E_OUTOFMEMORY;
  return D3DXCreateBuffer(static_cast<DWORD>(bytes), out);
}

HRESULT CopyAdjacency(const std::vector<DWORD>& adjacency, LPD3DXBUFFER* out) {
  const HRESULT hr = CreateOutBuffer(adjacency.size() * 4, out);
  if (FAILED(hr)) return hr;
  std::memcpy((*out)->GetBufferPointer(), adjacency.data(), adjacency.size() * 4);
  return S_OK;
}

// D3DXMATERIAL records, then the texture names they point to.
HRESULT CopyMaterials(const MeshSource& src, LPD3DXBUFFER* buffer) {
  // Adds up records and names, each name with its NUL, before allocating, since the pointers
  // written below point into this one buffer and it cannot be moved afterwards.
  size_t bytes = src.materialCount * sizeof(D3DXMATERIAL);
  for (const MaterialRecord& m : src.materials)
    if (m.hasTexture) bytes += m.texture.size() + 1;
  const HRESULT hr = CreateOutBuffer(bytes, buffer);
  if (FAILED(hr)) return hr;
  auto* out = static_cast<D3DXMATERIAL*>((*buffer)->GetBufferPointer());
  char* strings = reinterpret_cast<char*>(out + src.materialCount);
  for (DWORD i = 0; i < src.materialCount; ++i) {
    // A list naming more materials than it holds gets white for the missing ones.
    D3DMATERIAL8 white{};
    white.Diffuse = {1, 1, 1, 1};
    // Records beyond the declared count are not copied; their names merely leave some of the
    // buffer unused.
    out[i].MatD3D = i < src.materials.size() ? src.materials[i].material : white;
    out[i].pTextureFilename = nullptr;
    if (i < src.materials.size() && src.materials[i].hasTexture) {
      std::memcpy(strings, src.materials[i].texture.c_str(), src.materials[i].texture.size() + 1);
      // The pointer leads into the same buffer, so the name lives exactly as long as the buffer
      // does.
      out[i].pTextureFilename = strings;
      strings += src.materials[i].texture.size() + 1;
    }
  }
  return S_OK;
}

// One name pointer per bone, then the names.
HRESULT CopyBoneNames(const MeshSource& src, LPD3DXBUFFER* buffer) {
  // An unnamed bone still takes one byte for its NUL, so its entry is an empty string and not a
  // null pointer.
  size_t bytes = src.bones.size() * sizeof(LPSTR);
  for (const SkinBone& b : src.bones) bytes += b.name.size() + 1;
  const HRESULT hr = CreateOutBuffer(bytes, buffer);
  if (FAILED(hr)) return hr;
  auto* names = static_cast<LPSTR*>((*buffer)->GetBufferPointer());
  char* strings = reinterpret_cast<char*>(names + src.bones.size());
  for (size_t i = 0; i < src.bones.size(); ++i) {
    std::memcpy(strings, src.bones[i].name.c_str(), src.bones[i].name.size() + 1);
    names[i] = strings;
    strings += src.bones[i].name.size() + 1;
  }
  return S_OK;
}

HRESULT CopyBoneTransforms(const MeshSource& src, LPD3DXBUFFER* buffer) {
  const HRESULT hr = CreateOutBuffer(src.bones.size() * sizeof(D3DXMATRIX), buffer);
  if (FAILED(hr)) return hr;
  auto* matrices = static_cast<D3DXMATRIX*>((*buffer)->GetBufferPointer());
  // Entry i belongs to bone i, the same numbering SetSkinWeights and CopyBoneNames use.
  for (size_t i = 0; i < src.bones.size(); ++i) matrices[i] = src.bones[i].offset;
  return S_OK;
}

}  // namespace

// Reads and checks the whole source first, then creates the skin mesh, fills it, and last makes
// the optional buffers. Each output pointer except ppMesh may be null when the caller does not
// want that result.
HRESULT WINAPI D3DXLoadSkinMeshFromXof(IDirectXFileData* pXofObjMesh, DWORD Options, LPDIRECT3DDEVICE8 pDevice,
                                       LPD3DXBUFFER* ppAdjacency, LPD3DXBUFFER* ppMaterials, DWORD* pNumMaterials,
                                       LPD3DXBUFFER* ppBoneNames, LPD3DXBUFFER* ppBoneTransforms,
                                       LPD3DXSKINMESH* ppMesh) try {
  // Outputs are cleared before any check, so an early failure does not leave stale pointers in
  // them.
  if (ppAdjacency) *ppAdjacency = nullptr;
  if (ppMaterials) *ppMaterials = nullptr;
  if (pNumMaterials) *pNumMaterials = 0;
  if (ppBoneNames) *ppBoneNames = nullptr;
  if (ppBoneTransforms) *ppBoneTransforms = nullptr;
  if (!pXofObjMesh || !ppMesh) return D3DERR_INVALIDCALL;
  *ppMesh = nullptr;
  const GUID* type = nullptr;
  if (FAILED(pXofObjMesh->GetType(&type)) || !type || *type != TID_D3DRMMesh) return D3DERR_INVALIDCALL;

  MeshSource src;
  HRESULT hr = ReadMeshSource(pXofObjMesh, &src);
  if (FAILED(hr)) return hr;
  Triangulation t;
  if (FAILED(hr = Triangulate(src, &t))) return hr;
  const DWORD numFaces = static_cast<DWORD>(t.triangleFace.size());
  const DWORD numVertices = static_cast<DWORD>(t.outVertices.size());
  // Also the outcome when the file has polygons but none with three or more corners.
  if (numFaces == 0 || numVertices == 0) return D3DXERR_LOADEDMESHASNODATA;
  std::vector<DWORD> polygonMaterial;
  if (FAILED(hr = PolygonMaterials(src, &polygonMaterial))) return hr;
  // The last check on the file's contents. Up to here nothing but local objects exists, so a plain
  // return is enough.
  if (!BoneVerticesInRange(src)) return D3DXERR_INVALIDDATA;

  const DWORD fvf = D3DFVF_XYZ | (src.hasNormals ? D3DFVF_NORMAL : 0u) | (src.hasColors ? D3DFVF_DIFFUSE : 0u) |
                    (src.hasTexCoords ? D3DFVF_TEX1 : 0u);
  DWORD options = Options;
  // 65535 vertices have indices up to 65534 and keep the caller's choice; from 65536 on, 32-bit
  // indices are forced.
  if (numVertices > 0xFFFF) options |= D3DXMESH_32BIT;
  LPD3DXSKINMESH skin = nullptr;
  hr = D3DXCreateSkinMeshFVF(numFaces, numVertices, static_cast<DWORD>(src.bones.size()), options, fvf, pDevice, &skin);
  if (FAILED(hr)) return hr;
  std::vector<DWORD> sortedAdjacency;
  FillMesh(src, t, polygonMaterial, fvf, skin, &sortedAdjacency);
  SetSkinWeights(src, t, skin);

  // Once the skin exists, failures go through here: it releases the skin and any buffers already
  // made and nulls their pointers, so the caller gets all results or none.
  auto fail = [&](HRESULT code) {
    skin->Release();
    for (LPD3DXBUFFER* out : {ppAdjacency, ppMaterials, ppBoneNames, ppBoneTransforms})
      if (out && *out) {
        (*out)->Release();
        *out = nullptr;
      }
    if (pNumMaterials) *pNumMaterials = 0;
    return code;
  };
  if (ppAdjacency && FAILED(hr = CopyAdjacency(sortedAdjacency, ppAdjacency))) return fail(hr);
  // Without a material list the caller sees a null buffer and a count of 0, although the triangles
  // carry attribute 0.
  if (src.hasMaterialList && src.materialCount > 0) {
    if (ppMaterials && FAILED(hr = CopyMaterials(src, ppMaterials))) return fail(hr);
    if (pNumMaterials) *pNumMaterials = src.materialCount;
  }
  if (!src.bones.empty()) {
    if (ppBoneNames && FAILED(hr = CopyBoneNames(src, ppBoneNames))) return fail(hr);
    if (ppBoneTransforms && FAILED(hr = CopyBoneTransforms(src, ppBoneTransforms))) return fail(hr);
  }
  *ppMesh = skin;
  // *ppMesh is set just before this, after the last step that can fail, and the skin's reference
  // now belongs to the caller.
  return S_OK;
} catch (const std::bad_alloc&) {
  // Turns a failed allocation in the containers into a result code, so that bad_alloc does not
  // escape to callers expecting an HRESULT.
  return E_OUTOFMEMORY;
}
