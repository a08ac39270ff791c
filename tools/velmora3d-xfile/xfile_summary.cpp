/*
 * Walks the objects of an X file depth first and gathers counts, names and relations in a Summary.
 * Summarize opens the bytes with the DirectX file reader and hands each top-level object to one
 * Walker. Visit records an object and then calls Children, which calls Visit again for nested data
 * objects. The Walker's members describe the enclosing frame, mesh, animation and material list;
 * Visit sets them before the children are read and restores them afterwards. An index out of range
 * ends the walk with a message in error_.
 */
#include "tools/velmora3d-xfile/xfile_summary.h"

#include <algorithm>
#include <cstring>

namespace velmora::xfile {
namespace {

// Copies sizeof(T) bytes of a member into *out. On failure *out is untouched, so callers that
// ignore the result keep the value they started with. For a string member T is char*, and what is
// copied is the pointer, not the characters.
template <typename T>
bool Member(IDirectXFileData* d, const char* name, T* out) {
  DWORD size = 0;
  void* p = nullptr;
  if (FAILED(d->GetData(name, &size, &p)) || size < sizeof(T) || !p) return false;
  std::memcpy(out, p, sizeof(T));
  return true;
}

// The DWORDs of an array member, or false when the member is missing.
bool Dwords(IDirectXFileData* d, const char* name, std::vector<uint32_t>* out) {
  DWORD size = 0;
  void* p = nullptr;
  out->clear();
  if (FAILED(d->GetData(name, &size, &p))) return false;
  // Bytes beyond the last whole DWORD are dropped: a size of 10 gives two elements. An empty array
  // counts as present and skips the copy.
  out->resize(size / 4);
  if (size >= 4) std::memcpy(out->data(), p, out->size() * 4);
  return true;
}

// Checks every index of a packed MeshFace array against `limit`.
bool FacesInRange(IDirectXFileData* d, const char* member, uint32_t limit, uint32_t* bad) {
  // The array is a run of faces, each a corner count followed by that many indices: 3 0 1 2 4 0 1
  // 2 3 is a triangle and a quad. With a limit of 3 the quad's last index fails and *bad becomes
  // 3.
  std::vector<uint32_t> f;
  if (!Dwords(d, member, &f)) return true;
  for (size_t i = 0; i < f.size();) {
    uint32_t n = f[i++];
    // The second condition ends a face whose count promises more indices than the array holds.
    for (uint32_t k = 0; k < n && i < f.size(); ++k, ++i) {
      if (f[i] >= limit) {
        *bad = f[i];
        return false;
      }
    }
  }
  return true;
}

// Adds up the counts alone, stepping over the indices: 3 0 1 2 4 0 1 2 3 gives 7.
uint64_t Corners(IDirectXFileData* d, const char* member) {
  std::vector<uint32_t> f;
  uint64_t corners = 0;
  if (!Dwords(d, member, &f)) return 0;
  for (size_t i = 0; i < f.size();) {
    uint32_t n = f[i];
    corners += n;
    // The count is widened before 1 is added; in 32 bits a count of 0xFFFFFFFF would wrap to 0 and
    // the loop would not advance.
    i += 1 + static_cast<size_t>(n);
  }
  return corners;
}

// The first call asks for the length, which includes the terminating zero, and the second fetches
// the text. "Bat" reports 4 and is cut to 3 characters. An unnamed object and a failed call both
// give an empty string.
std::string NameOf(IDirectXFileObject* o) {
  DWORD len = 0;
  if (FAILED(o->GetName(nullptr, &len)) || len == 0) return {};
  std::string s(len, '\0');
  if (FAILED(o->GetName(s.data(), &len))) return {};
  s.resize(len ? len - 1 : 0);
  return s;
}

// Holds the position in the object tree during one walk and fills the Summary it refers to. After
// a failed Visit the context is not restored, so the walk must not be continued.
class Walker {
 public:
  explicit Walker(Summary& s) : s_(s) {}

  HRESULT Visit(IDirectXFileData* d, int depth) {
    const GUID* type = nullptr;
    if (FAILED(d->GetType(&type)) || !type) return DXFILEERR_BADOBJECT;
    const GUID& t = *type;
    std::string name = NameOf(d);
    // Context saved for the children of this object.
    std::string savedFrame = frame_;
    MeshInfo* savedMesh = mesh_;
    AnimationInfo* savedAnim = anim_;
    bool inMaterialList = inMaterialList_;

    if (t == TID_D3DRMFrame) {
      ++s_.frames;
      s_.frameNames.push_back(name);
      // Depth counts enclosing frames only, not other objects, so a top-level frame has depth 0.
      s_.frameTree.push_back(FrameInfo{name, frameDepth_, false, {}});
      frame_ = name;
      // An index is kept and not a pointer, because nested frames are appended to the same vector
      // and may move its elements.
      frameIndex_.push_back(s_.frameTree.size() - 1);
      ++frameDepth_;
    } else if (t == TID_D3DRMFrameTransformMatrix) {
      // The matrix belongs to the innermost open frame; one outside any frame is ignored. It takes
      // 64 bytes, 16 floats of 4.
      if (!frameIndex_.empty()) {
        FrameInfo& f = s_.frameTree[frameIndex_.back()];
        DWORD size = 0;
        void* p = nullptr;
        if (SUCCEEDED(d->GetData(nullptr, &size, &p)) && size >= 64) {
          std::memcpy(f.transform.data(), p, 64);
          f.hasTransform = true;
        }
      }
    } else if (t == TID_D3DRMMesh) {
      ++s_.meshes;
      MeshInfo m;
      m.name = name;
      m.frame = frame_;
      m.inFrame = !frameIndex_.empty();
      Member(d, "nVertices", &m.vertices);
      Member(d, "nFaces", &m.faces);
      uint32_t bad = 0;
      m.corners = Corners(d, "faces");
      // The mesh is checked before it is added, so one with a bad index contributes to neither the
      // vertex and face totals nor meshList.
      if (!FacesInRange(d, "faces", m.vertices, &bad))
        return Invalid(d, "Mesh", "face vertex index " + std::to_string(bad) + " out of range (" +
                                      std::to_string(m.vertices) + " vertices)");
      s_.meshVertices += m.vertices;
      s_.faces += m.faces;
      s_.meshList.push_back(std::move(m));
      mesh_ = &s_.meshList.back();
    } else if (t == TID_D3DRMMeshNormals) {
      uint32_t n = 0, bad = 0;
      Member(d, "nNormals", &n);
      // Normals are only checked, not recorded.
      if (!FacesInRange(d, "faceNormals", n, &bad))
        return Invalid(d, "MeshNormals", "normal index " + std::to_string(bad) + " out of range (" +
                                             std::to_string(n) + " normals)");
    } else if (t == TID_D3DRMMeshMaterialList) {
      uint32_t n = 0;
      Member(d, "nMaterials", &n);
      if (mesh_) mesh_->materials = n;
      std::vector<uint32_t> idx;
      Dwords(d, "faceIndexes", &idx);
      for (uint32_t i : idx)
        if (i >= n)
          return Invalid(d, "MeshMaterialList", "material index " + std::to_string(i) + " out of range (" +
                                                    std::to_string(n) + " materials)");
      if (mesh_) {
        // unique drops only neighbouring repeats, so the indices are sorted first: 0 2 0 2 becomes
        // 0 0 2 2 and counts as 2 materials used.
        std::sort(idx.begin(), idx.end());
        mesh_->materialsUsed = static_cast<uint32_t>(std::unique(idx.begin(), idx.end()) - idx.begin());
      }
      // Makes textures found below this list count for the mesh as well as for the file.
      inMaterialList_ = true;
    } else if (t == TID_D3DRMMaterial) {
      ++s_.materials;
    } else if (t == TID_D3DRMTextureFilename) {
      char* p = nullptr;
      std::string tex = Member(d, "filename", &p) && p ? UnescapePath(p) : std::string();
      // The file's list holds each name once, while a mesh's own list below may repeat one. A
      // missing file name is recorded as an empty string.
      if (std::find(s_.textures.begin(), s_.textures.end(), tex) == s_.textures.end()) s_.textures.push_back(tex);
      if (mesh_ && inMaterialList_) mesh_->textures.push_back(tex);
    } else if (t == DXFILEOBJ_SkinWeights) {
      std::vector<uint32_t> idx;
      Dwords(d, "vertexIndices", &idx);
      // Outside a mesh the limit is 0, so a weight object with any index is rejected there.
      uint32_t limit = mesh_ ? mesh_->vertices : 0;
      for (uint32_t i : idx)
        if (i >= limit)
          return Invalid(d, "SkinWeights", "vertex index " + std::to_string(i) + " out of range (" +
                                               std::to_string(limit) + " vertices)");
      ++s_.skinWeights;
      if (mesh_) {
        mesh_->skinned = true;
        ++mesh_->bones;
      }
    } else if (t == DXFILEOBJ_XSkinMeshHeader) {
      if (mesh_) mesh_->skinned = true;
    } else if (t == TID_D3DRMAnimationSet) {
      ++s_.animSets;
      s_.animSetList.push_back(AnimationSetInfo{name, {}});
    } else if (t == TID_D3DRMAnimation) {
      ++s_.animations;
      // An animation outside a set joins the latest set, or an unnamed one made here; animSets is
      // not raised, as the file holds no such object.
      if (s_.animSetList.empty()) s_.animSetList.push_back(AnimationSetInfo{});
      s_.animSetList.back().animations.push_back(AnimationInfo{name, {}, {}});
      anim_ = &s_.animSetList.back().animations.back();
    } else if (t == TID_D3DRMAnimationKey) {
      DWORD keyType = 0, nKeys = 0;
      Member(d, "keyType", &keyType);
      Member(d, "nKeys", &nKeys);
      // keys adds up the keys themselves, while keyTypes counts the objects of each type.
      s_.keys += nKeys;
      ++s_.keyTypes[keyType];
      if (anim_) anim_->keysByType[keyType] += nKeys;
    }

    // Comes after the branches above because the children depend on the context these set.
    HRESULT hr = Children(d, t, depth);

    if (t == TID_D3DRMFrame) {
      frameIndex_.pop_back();
      --frameDepth_;
    }
    frame_ = savedFrame;
    mesh_ = savedMesh;
    anim_ = savedAnim;
    inMaterialList_ = inMaterialList;
    return hr;
  }

 private:
  // Builds a message such as "Mesh 'Body': face vertex index 9 out of range (8 vertices)",
  // preceded by the position if one is known.
  HRESULT Invalid(IDirectXFileData* d, const char* what, const std::string& why) {
    std::string where = platform::dxfile::DescribePosition(d);
    std::string name = NameOf(d);
    error_ = (where.empty() ? "" : where + ": ") + what + (name.empty() ? "" : " '" + name + "'") + ": " + why;
    return DXFILEERR_BADVALUE;
  }

  HRESULT Children(IDirectXFileData* d, const GUID& t, int depth) {
    for (;;) {
      IDirectXFileObject* child = nullptr;
      HRESULT hr = d->GetNextObject(&child);
      if (hr == DXFILEERR_NOMOREOBJECTS) return S_OK;
      if (FAILED(hr)) return hr;
      IDirectXFileData* cd = nullptr;
      IDirectXFileDataReference* ref = nullptr;
      if (SUCCEEDED(child->QueryInterface(IID_IDirectXFileData, reinterpret_cast<void**>(&cd)))) {
        hr = Visit(cd, depth + 1);
        cd->Release();
      } else if (SUCCEEDED(child->QueryInterface(IID_IDirectXFileDataReference, reinterpret_cast<void**>(&ref)))) {
        // Only the first reference with a name sets the target; later ones leave it alone.
        if (t == TID_D3DRMAnimation && anim_ && anim_->target.empty()) anim_->target = NameOf(ref);
        // A referenced material counts for its mesh's textures, not again for the file.
        if (t == TID_D3DRMMeshMaterialList && mesh_) {
          IDirectXFileData* target = nullptr;
          if (SUCCEEDED(ref->Resolve(&target))) {
            AddReferencedTextures(target);
            target->Release();
          }
        }
        ref->Release();
      }
      // The child is released before the result is tested, so a failure deeper down does not leak
      // it.
      child->Release();
      if (FAILED(hr)) return hr;
    }
  }

  // Needs mesh_ to be set, which Children checks before calling. Names go to the mesh's list only,
  // and a failed read ends the loop like the normal end does.
  void AddReferencedTextures(IDirectXFileData* material) {
    for (;;) {
      IDirectXFileObject* child = nullptr;
      if (FAILED(material->GetNextObject(&child))) return;
      IDirectXFileData* cd = nullptr;
      if (SUCCEEDED(child->QueryInterface(IID_IDirectXFileData, reinterpret_cast<void**>(&cd)))) {
        const GUID* type = nullptr;
        char* p = nullptr;
        if (SUCCEEDED(cd->GetType(&type)) && *type == TID_D3DRMTextureFilename && Member(cd, "filename", &p) && p)
          mesh_->textures.push_back(UnescapePath(p));
        cd->Release();
      }
      child->Release();
    }
  }

  Summary& s_;
  std::string frame_;
  std::vector<size_t> frameIndex_;
  int frameDepth_ = 0;
  // Null outside a mesh, which the branches above test before recording anything for it.
  MeshInfo* mesh_ = nullptr;
  AnimationInfo* anim_ = nullptr;
  bool inMaterialList_ = false;

 public:
  std::string error_;
};

}  // namespace

// Turns each pair of backslashes into one and keeps a single one, so a\\b and a\b both give a\b.
// The argument must not be null.
std::string UnescapePath(const char* s) {
  std::string r;
  for (; *s; ++s) {
    r.push_back(*s);
    if (s[0] == '\\' && s[1] == '\\') ++s;
  }
  return r;
}

HRESULT Summarize(const void* data, size_t size, Summary* out, std::string* error) {
  *out = Summary{};
  platform::dxfile::PeekHeader(data, size, &out->format, &out->floatBits);
  // Format names are padded to four characters, so "txt " is stored as "txt".
  if (!out->format.empty() && out->format.back() == ' ') out->format.pop_back();
  IDirectXFile* file = nullptr;
  HRESULT hr = DirectXFileCreate(&file);
  if (FAILED(hr)) {
    if (error) *error = "cannot create the DirectX file object";
    return hr;
  }
  DXFILELOADMEMORY mem{const_cast<void*>(data), static_cast<DWORD>(size)};
  IDirectXFileEnumObject* en = nullptr;
  hr = file->CreateEnumObject(&mem, DXFILELOAD_FROMMEMORY, &en);
  if (SUCCEEDED(hr)) {
    Walker w(*out);
    for (;;) {
      IDirectXFileData* d = nullptr;
      HRESULT r = en->GetNextDataObject(&d);
      if (r == DXFILEERR_NOMOREOBJECTS) break;
      // Leaves the loop instead of returning, so that the message and the releases below also
      // serve this case.
      if (FAILED(r)) {
        hr = r;
        break;
      }
      r = w.Visit(d, 0);
      d->Release();
      if (FAILED(r)) {
        // A message in error_ means the walk rejected an index; if it is empty, the failure came
        // from the reader, whose last error is used.
        if (error) *error = w.error_.empty() ? platform::dxfile::LastError().ToString() : w.error_;
        en->Release();
        file->Release();
        return r;
      }
    }
    en->Release();
  }
  if (FAILED(hr) && error) *error = platform::dxfile::LastError().ToString();
  file->Release();
  return hr;
}

}  // namespace velmora::xfile
