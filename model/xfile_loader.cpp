// Loading an X file into the frame hierarchy: frames, transforms, mesh containers with
// materials and textures, skinning, animation sets with their key lists, and the bounds.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <new>
#include <string>

#include "model/xfile_scene.h"
#include "platform/dxfile.h"
#include "platform/win32.h"

namespace {

// The templates the loader interprets, registered before enumerating (the reader knows
// them already; a file may not redeclare them differently).
constexpr char kTemplates[] = R"(xof 0303txt 0032
template Matrix4x4 { <F6F23F45-7686-11CF-8F52-0040333594A3> array FLOAT matrix[16]; }
template FrameTransformMatrix { <F6F23F41-7686-11CF-8F52-0040333594A3> Matrix4x4 frameMatrix; }
template Frame { <3D82AB46-62DA-11CF-AB39-0020AF71E433> [...] }
template FloatKeys { <10DD46A9-775B-11CF-8F52-0040333594A3> DWORD nValues; array FLOAT values[nValues]; }
template TimedFloatKeys { <F406B180-7B3B-11CF-8F52-0040333594A3> DWORD time; FloatKeys tfkeys; }
template AnimationKey { <10DD46A8-775B-11CF-8F52-0040333594A3>
  DWORD keyType; DWORD nKeys; array TimedFloatKeys keys[nKeys]; }
template AnimationOptions { <E2BF56C0-840F-11CF-8F52-0040333594A3> DWORD openclosed; DWORD positionquality; }
template Animation { <3D82AB4F-62DA-11CF-AB39-0020AF71E433> [...] }
template AnimationSet { <3D82AB50-62DA-11CF-AB39-0020AF71E433> [Animation <3D82AB4F-62DA-11CF-AB39-0020AF71E433>] }
)";

// Turns an X file held in memory into a tree of XFrame nodes with meshes, materials, textures,
// bones and animation keys. LoadHierarchy enumerates the top-level objects and passes them to
// LoadObject, which recurses through nested frames and hands meshes and animations to their own
// loaders. They write into a fresh XFileRecord, so a load that fails part way leaves the scene's
// previous record in place. Bones are linked once the enumeration has finished, since a bone's
// frame may come later in the file than the mesh that names it. The bounding sphere is measured
// after that, by walking the tree twice.
template <typename T>
struct Held {
  T* p = nullptr;
  Held() = default;
  Held(const Held&) = delete;
  Held& operator=(const Held&) = delete;
  ~Held() {
    if (p) p->Release();
  }
};

// Returns a new[] copy of the object's name that the caller must free with delete[], or null when
// it has none. The first GetName call asks for the length, which counts the terminator, so a
// length of 1 means an empty name.
char* CopyName(IDirectXFileObject* object) {
  DWORD length = 0;
  if (FAILED(object->GetName(nullptr, &length)) || length <= 1) return nullptr;
  char* name = new (std::nothrow) char[length];
  if (!name) return nullptr;
  if (FAILED(object->GetName(name, &length))) {
    delete[] name;
    return nullptr;
  }
  return name;
}

std::string NameOf(IDirectXFileObject* object) {
  char* name = CopyName(object);
  std::string s = name ? name : "";
  delete[] name;
  return s;
}

const GUID* TypeOf(IDirectXFileData* object) {
  const GUID* type = nullptr;
  return SUCCEEDED(object->GetType(&type)) ? type : nullptr;
}

// Every frame of a hierarchy, depth first.
template <typename Fn>
void ForEachFrame(XFrame* frame, Fn fn) {
  for (; frame; frame = frame->nextSibling) {
    fn(frame);
    ForEachFrame(frame->firstChild, fn);
  }
}

// Same walk with the running matrix transform × parent.
template <typename Fn>
void ForEachFrameWithMatrix(XFrame* frame, const D3DXMATRIX& parent, Fn fn) {
  for (; frame; frame = frame->nextSibling) {
    D3DXMATRIX running;
    D3DXMatrixMultiply(&running, &frame->transform, &parent);
    fn(frame, running);
    ForEachFrameWithMatrix(frame->firstChild, running, fn);
  }
}

bool FileOpens(const std::string& path) {
  std::FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) return false;
  std::fclose(f);
  return true;
}

// Calls fn(position) for every vertex of every mesh of a frame, transformed.
template <typename Fn>
void ForEachVertex(XFrame* frame, const D3DXMATRIX& matrix, Fn fn) {
  for (XMeshContainer* c = frame->meshList; c; c = c->next) {
    ID3DXMesh* mesh = c->mesh;
    ID3DXMesh* original = nullptr;
    // A skinned container is measured through its original mesh, as its own mesh member may hold
    // the converted one. GetOriginalMesh adds a reference, which the end of the loop body gives
    // back.
    if (c->skinMesh && SUCCEEDED(c->skinMesh->GetOriginalMesh(&original))) mesh = original;
    BYTE* data = nullptr;
    if (mesh && SUCCEEDED(mesh->LockVertexBuffer(D3DLOCK_READONLY, &data))) {
      const DWORD stride = mesh->GetNumBytesPerVertex();
      for (DWORD v = 0; v < mesh->GetNumVertices(); ++v) {
        D3DXVECTOR3 p;
        // The position is taken as the first 12 bytes of a vertex, whatever follows it; with a
        // stride of 32, vertex 2 is read from byte 64.
        std::memcpy(&p, data + static_cast<size_t>(v) * stride, 12);
        D3DXVec3TransformCoord(&p, &p, &matrix);
        fn(p);
      }
      mesh->UnlockVertexBuffer();
    }
    if (original) original->Release();
  }
}

// Makes two passes: the first averages the transformed vertices into the centre, the second finds
// the greatest distance from it. It multiplies the frames' transform members itself, because
// combined is not filled in until UpdateFrames runs. Vertices at (1,0,0) and (3,0,0) give centre
// (2,0,0) and radius 1.
void ComputeBounds(XFileRecord* record) {
  D3DXMATRIX identity;
  D3DXMatrixIdentity(&identity);
  const D3DXVECTOR3 zero(0, 0, 0);
  double sum[3] = {0, 0, 0};
  size_t count = 0;
  ForEachFrameWithMatrix(record->root, identity, [&](XFrame* frame, const D3DXMATRIX& m) {
    ForEachVertex(frame, m, [&](const D3DXVECTOR3& p) {
      if (p == zero) return;
      sum[0] += p.x;
      sum[1] += p.y;
      sum[2] += p.z;
      ++count;
    });
  });
  // No vertices would mean a division by zero below, so an empty model gets a zero sphere at the
  // origin.
  if (count == 0) {
    record->center = zero;
    record->radius = 0.0f;
    return;
  }
  record->center = D3DXVECTOR3(static_cast<float>(sum[0] / count), static_cast<float>(sum[1] / count),
                               static_cast<float>(sum[2] / count));
  float best = 0.0f;
  ForEachFrameWithMatrix(record->root, identity, [&](XFrame* frame, const D3DXMATRIX& m) {
    ForEachVertex(frame, m, [&](const D3DXVECTOR3& p) {
      if (p == zero) return;
      const D3DXVECTOR3 d = p - record->center;
      best = std::max(best, D3DXVec3LengthSq(&d));
    });
  });
  record->radius = std::sqrt(best);
}

}  // namespace

std::string FindMediaFile(const char* name) {
  if (!name) return std::string();
  if (FileOpens(name)) return name;
  HKEY key = nullptr;
  if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, "Software\\Microsoft\\DirectX", 0, KEY_READ, &key) == ERROR_SUCCESS) {
    char path[260] = {};
    DWORD size = sizeof path - 1;  // keeps a terminator even when the value has none
    DWORD type = 0;
    const LONG got =
        RegQueryValueExA(key, "DX8SDK Samples Path", nullptr, &type, reinterpret_cast<BYTE*>(path), &size);
    RegCloseKey(key);
    if (got == ERROR_SUCCESS && type == REG_SZ) {
      const std::string candidate = std::string(path) + "\\Media\\" + name;
      if (FileOpens(candidate)) return candidate;
    }
  }
  return name;
}

// Deleting root frees the whole frame tree, and the animated list with it, since its nodes are
// frames of that tree. Each following record is cut off before its deletion, so its own destructor
// finds no next and a long list does not recurse.
XFileRecord::~XFileRecord() {
  delete root;
  XFileRecord* following = next;
  while (following) {
    XFileRecord* after = following->next;
    following->next = nullptr;
    delete following;
    following = after;
  }
}

// Builds the new record aside and swaps it in after the last step that can fail. On an error the
// unique_ptr deletes the partial record with its frames, and records and the selection keep their
// old values.
HRESULT CXFileScene::LoadHierarchy(const void* data, size_t size) {
  // Empties the name map on every return path. The map holds plain pointers without references of
  // its own, so entries kept after the load could outlive their textures.
  struct ForgetTextures {
    std::map<std::string, IDirect3DTexture8*>& names;
    ~ForgetTextures() { names.clear(); }
  } forget{loadedTextures};
  loadedTextures.clear();
  auto record = std::unique_ptr<XFileRecord>(new (std::nothrow) XFileRecord);
  if (!record) return E_OUTOFMEMORY;
  record->root = new (std::nothrow) XFrame;
  if (!record->root) return E_OUTOFMEMORY;
  if (!data || size > 0xFFFFFFFFu) return E_FAIL;

  Held<IDirectXFile> file;
  HRESULT hr = DirectXFileCreate(&file.p);
  if (FAILED(hr)) return hr;
  hr = file.p->RegisterTemplates(const_cast<char*>(kTemplates), sizeof kTemplates - 1);
  if (FAILED(hr)) return hr;
  DXFILELOADMEMORY memory{const_cast<void*>(data), static_cast<DWORD>(size)};
  Held<IDirectXFileEnumObject> enumerator;
  hr = file.p->CreateEnumObject(&memory, DXFILELOAD_FROMMEMORY, &enumerator.p);
  if (FAILED(hr)) return hr;

  for (;;) {
    Held<IDirectXFileData> object;
    hr = enumerator.p->GetNextDataObject(&object.p);
    if (hr == DXFILEERR_NOMOREOBJECTS) break;
    if (FAILED(hr)) return hr;
    hr = LoadObject(object.p, record->root, record.get());
    if (FAILED(hr)) return hr;
  }
  hr = LinkBones(record.get());
  if (FAILED(hr)) return hr;

  // The new file replaces the old one.
  delete records;
  records = record.release();
  // The old selection pointed into the record just deleted, so all three pointers must be set
  // again here.
  selectedRecord = records;
  selectedFrame = records->root;
  selectedContainer = selectedFrame->meshList;
  ComputeBounds(records);
  records->time = 0.0f;
  D3DXMatrixIdentity(&records->root->transform);
  records->root->fileTransform = records->root->transform;
  return S_OK;
}

// Dispatches on the object's type GUID. parent is the frame that receives the result: a matrix is
// written into it, while meshes, frames and animations are attached to it. Types not listed fall
// through to S_OK, so unknown objects are skipped without failing the load.
HRESULT CXFileScene::LoadObject(IDirectXFileData* object, XFrame* parent, XFileRecord* record) {
  const GUID* type = TypeOf(object);
  if (!type) return E_FAIL;
  if (*type == TID_D3DRMMesh) return LoadMeshContainer(object, parent);
  if (*type == TID_D3DRMFrameTransformMatrix) {
    DWORD size = 0;
    void* matrix = nullptr;
    if (FAILED(object->GetData(nullptr, &size, &matrix)) || size < 64 || !matrix) return E_FAIL;
    std::memcpy(&parent->transform, matrix, 64);
    // ApplyKeys overwrites transform while playing, so the file's matrix is kept apart; its
    // translation is used when an animation has no position keys.
    parent->fileTransform = parent->transform;
    return S_OK;
  }
  if (*type == TID_D3DRMAnimationSet) {
    XFrame* set = new (std::nothrow) XFrame;
    if (!set) return E_OUTOFMEMORY;
    set->name = CopyName(object);
    parent->AddChild(set);
    for (;;) {
      Held<IDirectXFileObject> child;
      const HRESULT next = object->GetNextObject(&child.p);
      if (next == DXFILEERR_NOMOREOBJECTS) return S_OK;
      if (FAILED(next)) return next;
      Held<IDirectXFileData> data;
      if (FAILED(child.p->QueryInterface(IID_IDirectXFileData, reinterpret_cast<void**>(&data.p)))) continue;
      const GUID* childType = TypeOf(data.p);
      if (!childType || *childType != TID_D3DRMAnimation) continue;
      const HRESULT hr = LoadAnimation(data.p, set, record);
      if (FAILED(hr)) return hr;
    }
  }
  if (*type == TID_D3DRMAnimation) return LoadAnimation(object, parent, record);
  if (*type == TID_D3DRMFrame) {
    XFrame* frame = new (std::nothrow) XFrame;
    if (!frame) return E_OUTOFMEMORY;
    frame->name = CopyName(object);
    // Attached before its children are read: from here the tree owns the frame, and an early
    // return needs no cleanup.
    parent->AddChild(frame);
    for (;;) {
      Held<IDirectXFileObject> child;
      const HRESULT next = object->GetNextObject(&child.p);
      if (next == DXFILEERR_NOMOREOBJECTS) return S_OK;
      if (FAILED(next)) return next;
      Held<IDirectXFileData> data;  // references are not followed
      if (FAILED(child.p->QueryInterface(IID_IDirectXFileData, reinterpret_cast<void**>(&data.p)))) continue;
      const HRESULT hr = LoadObject(data.p, frame, record);
      if (FAILED(hr)) return hr;
    }
  }
  return S_OK;
}

// Creates a frame that carries the keys and points, through driven, at the frame they move. It
// goes into the tree, which owns it, and at the head of the record's animated list, which
// FrameMove walks. The driven frame must already be in the tree, because the reference is looked
// up by name at once.
HRESULT CXFileScene::LoadAnimation(IDirectXFileData* object, XFrame* parent, XFileRecord* record) {
  XFrame* animation = new (std::nothrow) XFrame;
  if (!animation) return E_OUTOFMEMORY;
  parent->AddChild(animation);
  animation->nextAnimated = record->animated;
  record->animated = animation;
  for (;;) {
    Held<IDirectXFileObject> child;
    const HRESULT next = object->GetNextObject(&child.p);
    if (next == DXFILEERR_NOMOREOBJECTS) return S_OK;
    if (FAILED(next)) return next;
    Held<IDirectXFileDataReference> reference;
    if (SUCCEEDED(child.p->QueryInterface(IID_IDirectXFileDataReference, reinterpret_cast<void**>(&reference.p)))) {
      std::string name = NameOf(reference.p);
      if (name.empty()) {
        Held<IDirectXFileData> target;
        if (SUCCEEDED(reference.p->Resolve(&target.p))) name = NameOf(target.p);
      }
      // An animation drives one frame: a second reference is an error, as is one whose name is
      // empty or not found.
      if (animation->driven) return E_INVALIDARG;
      animation->driven = name.empty() ? nullptr : record->root->Find(name.c_str(), true);
      if (!animation->driven) return E_INVALIDARG;
      continue;
    }
    Held<IDirectXFileData> data;
    if (FAILED(child.p->QueryInterface(IID_IDirectXFileData, reinterpret_cast<void**>(&data.p)))) continue;
    const GUID* type = TypeOf(data.p);
    if (!type) continue;
    HRESULT hr = S_OK;
    if (*type == TID_D3DRMFrame)
      hr = LoadObject(data.p, animation, record);
    else if (*type == TID_D3DRMAnimationKey)
      hr = LoadAnimationKey(data.p, animation);
    if (FAILED(hr)) return hr;
  }
}

// Reads the packed layout: key type, key count, then for each key a time, a value count and that
// many floats. Two position keys take 8 + 2 × (4 + 4 + 12) = 48 bytes. Storage is attached to the
// frame before it is filled, so the frame's destructor frees it if a later key is malformed.
HRESULT CXFileScene::LoadAnimationKey(IDirectXFileData* object, XFrame* animation) {
  DWORD size = 0;
  void* raw = nullptr;
  if (FAILED(object->GetData(nullptr, &size, &raw)) || !raw || size < 8) return E_INVALIDARG;
  const auto* bytes = static_cast<const uint8_t*>(raw);
  size_t pos = 0;
  bool bad = false;
  // Reads past the end set bad and give zero rather than touching memory beyond the data. pos
  // never exceeds size, so the unsigned subtraction cannot wrap.
  auto u32 = [&]() {
    DWORD v = 0;
    if (size - pos < 4) {
      bad = true;
      return v;
    }
    std::memcpy(&v, bytes + pos, 4);
    pos += 4;
    return v;
  };
  auto f32 = [&]() {
    const DWORD v = u32();
    float f;
    std::memcpy(&f, &v, 4);
    return f;
  };
  const DWORD keyType = u32();
  const DWORD count = u32();
  // Floats per key, indexed by key type: 4 for rotation, 3 for scale and position, 16 for a
  // matrix. Type 3 has no layout here and is refused below.
  static const DWORD kValues[5] = {4, 3, 3, 0, 16};
  // A key needs at least 8 bytes for its time and value count, so this caps the count before
  // anything is allocated. With 40 bytes left, a count of 5 passes and 6 is refused; the loop
  // still checks the actual values.
  if (keyType > 4 || keyType == 3 || count == 0 || count > (size - pos) / 8) return E_INVALIDARG;
  const DWORD values = kValues[keyType];
  switch (keyType) {
    case 0:
      if (animation->rotationKeys) return E_INVALIDARG;
      animation->rotationKeys = new (std::nothrow) RotationKey[count];
      if (!animation->rotationKeys) return E_OUTOFMEMORY;
      animation->rotationKeyCount = count;
      break;
    case 1:
      if (animation->scaleKeys) return E_INVALIDARG;
      animation->scaleKeys = new (std::nothrow) VectorKey[count];
      if (!animation->scaleKeys) return E_OUTOFMEMORY;
      animation->scaleKeyCount = count;
      break;
    case 2:
      if (animation->positionKeys) return E_INVALIDARG;
      animation->positionKeys = new (std::nothrow) VectorKey[count];
      if (!animation->positionKeys) return E_OUTOFMEMORY;
      animation->positionKeyCount = count;
      break;
    default:
      if (animation->matrixKeys) return E_INVALIDARG;
      animation->matrixKeys = new (std::nothrow) MatrixKey[count];
      if (!animation->matrixKeys) return E_OUTOFMEMORY;
      animation->matrixKeyCount = count;
      break;
  }
  for (DWORD k = 0; k < count; ++k) {
    const DWORD time = u32();
    // The stored value count must match the key type, or the keys after it would be read out of
    // step.
    if (u32() != values || bad) return E_INVALIDARG;
    float v[16];
    for (DWORD i = 0; i < values; ++i) v[i] = f32();
    if (bad) return E_INVALIDARG;
    switch (keyType) {
      // The file stores w first, while the D3DXQUATERNION constructor takes x, y, z, w.
      case 0: animation->rotationKeys[k] = {time, D3DXQUATERNION(v[1], v[2], v[3], v[0])}; break;
      case 1: animation->scaleKeys[k] = {time, D3DXVECTOR3(v[0], v[1], v[2])}; break;
      case 2: animation->positionKeys[k] = {time, D3DXVECTOR3(v[0], v[1], v[2])}; break;
      default: animation->matrixKeys[k] = {time, D3DXMATRIX(v)}; break;
    }
  }
  return S_OK;
}

// Fills one container: materials and textures first, then either a plain mesh or the skinning
// data. It joins the parent's list at the head before loading, so a failure leaves it owned by the
// frame, and the container read last comes first in meshList.
HRESULT CXFileScene::LoadMeshContainer(IDirectXFileData* object, XFrame* parent) {
  XMeshContainer* container = new (std::nothrow) XMeshContainer;
  if (!container) return E_OUTOFMEMORY;
  container->next = parent->meshList;
  parent->meshList = container;
  container->name = CopyName(object);

  ID3DXBuffer* adjacency = nullptr;
  ID3DXBuffer* materials = nullptr;
  DWORD materialCount = 0;
  HRESULT hr = D3DXLoadSkinMeshFromXof(object, 0, device, &adjacency, &materials, &materialCount,
                                       &container->boneNames, &container->boneOffsets, &container->skinMesh);
  if (FAILED(hr)) return hr;
  struct Releaser {
    ID3DXBuffer* a;
    ID3DXBuffer* m;
    ~Releaser() {
      if (a) a->Release();
      if (m) m->Release();
    }
  } releaser{adjacency, materials};

  // Materials first: a mesh without a material list draws with one grey material.
  container->materialCount = materialCount > 0 ? materialCount : 1;
  container->materials = new (std::nothrow) D3DMATERIAL8[container->materialCount]();
  container->textures = new (std::nothrow) IDirect3DTexture8*[container->materialCount]();
  if (!container->materials || !container->textures) return E_OUTOFMEMORY;
  const auto* fileMaterials = materials ? static_cast<const D3DXMATERIAL*>(materials->GetBufferPointer()) : nullptr;
  if (materialCount > 0 && fileMaterials) {
    for (DWORD i = 0; i < materialCount; ++i) container->materials[i] = fileMaterials[i].MatD3D;
    LoadMaterialTextures(container, fileMaterials);
  } else {
    D3DMATERIAL8& m = container->materials[0];
    m.Diffuse = {0.5f, 0.5f, 0.5f, 0.0f};
    m.Specular = m.Diffuse;
  }

  // With no bones the object is a plain mesh. GetOriginalMesh adds a reference, so the mesh
  // outlives the release of the skin, and the null skinMesh is what sends DrawContainer down its
  // unskinned path.
  if (container->skinMesh->GetNumBones() == 0) {
    hr = container->skinMesh->GetOriginalMesh(&container->mesh);
    container->skinMesh->Release();
    container->skinMesh = nullptr;
    if (FAILED(hr)) return hr;
    if (container->boneNames) {
      container->boneNames->Release();
      container->boneNames = nullptr;
    }
    if (container->boneOffsets) {
      container->boneOffsets->Release();
      container->boneOffsets = nullptr;
    }
    container->subsetCount = container->materialCount;
  } else {
    const DWORD bones = container->skinMesh->GetNumBones();
    // The entries start as null and LinkBones fills them once all frames exist.
    container->boneMatrices = new (std::nothrow) D3DXMATRIX*[bones]();
    const DWORD faces = container->skinMesh->GetNumFaces();
    container->adjacency = new (std::nothrow) DWORD[static_cast<size_t>(faces) * 3];
    if (!container->boneMatrices || !container->adjacency || !container->boneOffsets) return E_OUTOFMEMORY;
    // Points into the boneOffsets buffer, so that buffer must be held for as long as the matrices
    // are used.
    container->boneOffsetMatrices = static_cast<D3DXMATRIX*>(container->boneOffsets->GetBufferPointer());
    if (adjacency) std::memcpy(container->adjacency, adjacency->GetBufferPointer(), static_cast<size_t>(faces) * 12);
    hr = container->ConvertSkin(skinningMethod);
    if (FAILED(hr)) return hr;
  }
  // subsetCount has to be settled by now, because both arrays are sized from it and DrawContainer
  // indexes them by subset.
  container->visible.assign(container->subsetCount, 1);
  container->subsetMaterial.resize(container->subsetCount);
  for (DWORD i = 0; i < container->subsetCount; ++i) container->subsetMaterial[i] = static_cast<int>(i);
  return S_OK;
}

void CXFileScene::LoadMaterialTextures(XMeshContainer* container, const D3DXMATERIAL* materials) {
  // Without a device there is nothing to create textures on; the slots stay empty.
  if (!device) return;
  for (DWORD i = 0; i < container->materialCount; ++i) {
    if (!materials[i].pTextureFilename) continue;
    const std::string name = FindMediaFile(materials[i].pTextureFilename);
    // A name seen before reuses its texture, and AddRef gives this slot a reference of its own. A
    // null entry records an earlier failure, so the same file is not tried again.
    if (auto known = loadedTextures.find(name); known != loadedTextures.end()) {
      if (known->second) known->second->AddRef();
      container->textures[i] = known->second;
      continue;
    }
    IDirect3DTexture8* texture = nullptr;
    const HRESULT hr = textureLoader ? textureLoader(device, name.c_str(), &texture)
                                     : D3DXCreateTextureFromFileA(device, name.c_str(), &texture);
    container->textures[i] = SUCCEEDED(hr) ? texture : nullptr;
    loadedTextures[name] = container->textures[i];
  }
}

// Looks up the frame for each bone by exact name and stores the address of its combined matrix.
// Later updates of the hierarchy therefore reach the skin without linking again, as long as the
// frames stay where they are.
HRESULT CXFileScene::LinkBones(XFileRecord* record) {
  HRESULT result = S_OK;
  ForEachFrame(record->root, [&](XFrame* frame) {
    for (XMeshContainer* c = frame->meshList; c; c = c->next) {
      for (DWORD b = 0; b < c->BoneCount(); ++b) {
        const char* name = c->skinMesh->GetBoneName(b);
        XFrame* bone = name ? record->root->Find(name, true) : nullptr;
        if (!bone) {
          result = E_FAIL;
          return;
        }
        c->boneMatrices[b] = &bone->combined;
      }
    }
  });
  return result;
}
