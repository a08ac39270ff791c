// ID3DXBuffer and ID3DXMesh. The mesh's data lives in system memory; device buffers in the
// managed pool mirror it and are refreshed before a draw when a write lock has changed it.
#include <algorithm>
#include <cstring>
#include <new>
#include <numeric>
#include <vector>

#include "platform/com/com_object.h"
#include "platform/d3dx8/adjacency.h"
#include "platform/d3dx8/fvf.h"
#include "platform/d3dx8/mesh.h"
#include "platform/d3dx8/mesh_indices.h"

namespace {

// Implements a growth-free byte buffer and an indexed triangle mesh, with the exported functions
// that create them. Locks hand out pointers straight into the mesh's vectors and, unless
// read-only, mark the vertex or index data as changed; drawing or asking for a device buffer then
// runs SyncDeviceBuffers, which creates and refills what is needed. OptimizeInplace sorts faces by
// attribute and builds the table that DrawSubset prefers over scanning the faces. Cloning goes
// through D3DXCreateMeshFVF, so a clone passes the same argument checks as a new mesh.
constexpr DWORD kNoFace = 0xFFFFFFFFu;

class Buffer final : public platform::com::ComObject<ID3DXBuffer> {
 public:
  explicit Buffer(DWORD size) : ComObject(1), bytes_(size) {}
  // A buffer of zero bytes gives null, so callers test the pointer before writing through it.
  LPVOID STDMETHODCALLTYPE GetBufferPointer() override { return bytes_.empty() ? nullptr : bytes_.data(); }
  DWORD STDMETHODCALLTYPE GetBufferSize() override { return static_cast<DWORD>(bytes_.size()); }

 private:
  std::vector<BYTE> bytes_;
};

class Mesh final : public platform::com::ComObject<ID3DXMesh> {
 public:
  Mesh(DWORD faces, DWORD vertices, DWORD options, DWORD fvf, IDirect3DDevice8* device)
      : ComObject(1), faces_(faces), vertices_(vertices), options_(options), fvf_(fvf), device_(device) {
    stride_ = D3DXGetFVFVertexSize(fvf);
    indexSize_ = platform::d3dx8::MeshIndexSize(options);
    // The widening comes before the product: 2^26 vertices of 64 bytes make 2^32 bytes, which
    // would wrap to 0 in 32 bits.
    vertexData_.assign(static_cast<size_t>(vertices) * stride_, 0);
    indexData_.assign(static_cast<size_t>(faces) * 3 * indexSize_, 0);
    attributes_.assign(faces, 0);
    // Taken last: if an allocation above throws, the destructor does not run for the half-built
    // object, and a reference taken earlier would never be released.
    if (device_) device_->AddRef();
  }


  // Uploads pending changes, then draws the faces carrying attribId. An attribute that no face
  // carries draws nothing and still returns S_OK.
  HRESULT STDMETHODCALLTYPE DrawSubset(DWORD attribId) override {
    if (!device_) return D3DERR_INVALIDCALL;
    const HRESULT hr = SyncDeviceBuffers();
    if (FAILED(hr)) return hr;
    device_->SetVertexShader(fvf_);
    // Direct3D 8 takes the FVF code itself as the vertex shader handle, so the format set above
    // and this stride must describe the same vertex layout.
    device_->SetStreamSource(0, vertexBuffer_, stride_);
    device_->SetIndices(indexBuffer_, 0);
    if (!table_.empty()) {
      for (const D3DXATTRIBUTERANGE& r : table_) {
        if (r.AttribId != attribId || r.FaceCount == 0) continue;
        // The table counts faces while the draw call wants a start index, hence the factor of
        // three.
        const HRESULT drawn = device_->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, r.VertexStart, r.VertexCount,
                                                             r.FaceStart * 3, r.FaceCount);
        if (FAILED(drawn)) return drawn;
      }
      return S_OK;
    }
    // Not attribute-sorted: draw each run of faces that carries the attribute.
    for (DWORD f = 0; f < faces_;) {
      if (attributes_[f] != attribId) {
        ++f;
        continue;
      }
      // With attributes {0, 1, 1, 0} and attribId 0, the scan draws twice: one face from index 0,
      // then one face from index 9. Each draw names the whole vertex range, as no narrower range
      // is known here.
      DWORD end = f;
      while (end < faces_ && attributes_[end] == attribId) ++end;
      const HRESULT drawn = device_->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 0, vertices_, f * 3, end - f);
      if (FAILED(drawn)) return drawn;
      f = end;
    }
    return S_OK;
  }

  DWORD STDMETHODCALLTYPE GetNumFaces() override { return faces_; }
  DWORD STDMETHODCALLTYPE GetNumVertices() override { return vertices_; }
  DWORD STDMETHODCALLTYPE GetFVF() override { return fvf_; }
  DWORD STDMETHODCALLTYPE GetNumBytesPerVertex() override { return stride_; }
  DWORD STDMETHODCALLTYPE GetOptions() override { return options_; }

  HRESULT STDMETHODCALLTYPE GetDeclaration(DWORD declaration[MAX_FVF_DECL_SIZE]) override {
    if (!declaration) return D3DERR_INVALIDCALL;
    // Vertex-shader declarations are not used by this layer; an empty one (the end token).
    std::fill(declaration, declaration + MAX_FVF_DECL_SIZE, 0u);
    declaration[0] = 0xFFFFFFFFu;
    return S_OK;
  }

  HRESULT STDMETHODCALLTYPE GetDevice(LPDIRECT3DDEVICE8* device) override {
    if (!device) return D3DERR_INVALIDCALL;
    *device = device_;
    // The caller receives its own reference and must release it. A mesh without a device succeeds
    // with a null pointer.
    if (device_) device_->AddRef();
    return S_OK;
  }

  // Copies the geometry into a new mesh whose vertex format, index width and device may differ.
  // The clone's dirty flags start out true, so its first sync uploads everything written here.
  HRESULT STDMETHODCALLTYPE CloneMeshFVF(DWORD options, DWORD fvf, LPDIRECT3DDEVICE8 device,
                                         LPD3DXMESH* clone) override {
    if (!clone) return D3DERR_INVALIDCALL;
    *clone = nullptr;
    LPD3DXMESH copy = nullptr;
    HRESULT hr = D3DXCreateMeshFVF(faces_, vertices_, options, fvf, device, &copy);
    if (FAILED(hr)) return hr;
    // The cast holds because D3DXCreateMeshFVF makes no other class than Mesh; it must change if
    // that function ever returns another implementation.
    auto* target = static_cast<Mesh*>(copy);
    const auto from = platform::d3dx8::DescribeFvf(fvf_), to = platform::d3dx8::DescribeFvf(fvf);
    for (DWORD v = 0; v < vertices_; ++v) {
      platform::d3dx8::CopyVertexElements(from, &vertexData_[v * stride_], to, &target->vertexData_[v * target->stride_]);
      // Blend weights are four-byte floats, and only as many as both formats have are copied.
      // Going from three weights to one copies 4 bytes; extra weights in the target keep the zero
      // from its construction.
      std::memcpy(&target->vertexData_[v * target->stride_ + to.weightsOffset],
                  &vertexData_[v * stride_ + from.weightsOffset], 4 * std::min(from.weightCount, to.weightCount));
    }
    // Goes entry by entry because the two meshes may use different index widths. Narrowing loses
    // nothing for indices below the vertex count, since creation refuses a 16-bit mesh of more
    // than 65535 vertices.
    for (DWORD i = 0; i < faces_ * 3; ++i) target->SetIndex(i, Index(i));
    target->attributes_ = attributes_;
    target->table_ = table_;
    *clone = copy;
    return S_OK;
  }

  // The buffer returned is current as of this call and carries a reference for the caller. Writes
  // made directly to it do not reach vertexData_, and the next upload overwrites them.
  HRESULT STDMETHODCALLTYPE GetVertexBuffer(LPDIRECT3DVERTEXBUFFER8* vb) override {
    if (!vb) return D3DERR_INVALIDCALL;
    *vb = nullptr;
    const HRESULT hr = SyncDeviceBuffers();
    if (FAILED(hr)) return hr;
    // Without a device the sync succeeds but creates nothing, so the missing buffer is reported
    // here.
    if (!vertexBuffer_) return D3DERR_INVALIDCALL;
    vertexBuffer_->AddRef();
    *vb = vertexBuffer_;
    return S_OK;
  }

  HRESULT STDMETHODCALLTYPE GetIndexBuffer(LPDIRECT3DINDEXBUFFER8* ib) override {
    if (!ib) return D3DERR_INVALIDCALL;
    *ib = nullptr;
    const HRESULT hr = SyncDeviceBuffers();
    if (FAILED(hr)) return hr;
    if (!indexBuffer_) return D3DERR_INVALIDCALL;
    indexBuffer_->AddRef();
    *ib = indexBuffer_;
    return S_OK;
  }

  HRESULT STDMETHODCALLTYPE LockVertexBuffer(DWORD flags, BYTE** data) override {
    if (!data) return D3DERR_INVALIDCALL;
    *data = vertexData_.data();
    // Marked at lock time, as unlocking does nothing. Writing must therefore be finished before
    // the next draw or buffer request, which uploads the data and clears the mark.
    if (!(flags & D3DLOCK_READONLY)) vertexDirty_ = true;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE UnlockVertexBuffer() override { return S_OK; }

  HRESULT STDMETHODCALLTYPE LockIndexBuffer(DWORD flags, BYTE** data) override {
    if (!data) return D3DERR_INVALIDCALL;
    *data = indexData_.data();
    if (!(flags & D3DLOCK_READONLY)) indexDirty_ = true;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE UnlockIndexBuffer() override { return S_OK; }

  // No dirty flag is needed, since attributes have no device copy.
  HRESULT STDMETHODCALLTYPE LockAttributeBuffer(DWORD, DWORD** data) override {
    if (!data) return D3DERR_INVALIDCALL;
    *data = attributes_.data();
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE UnlockAttributeBuffer() override { return S_OK; }

  HRESULT STDMETHODCALLTYPE GetAttributeTable(D3DXATTRIBUTERANGE* table, DWORD* size) override {
    if (!size) return D3DERR_INVALIDCALL;
    // The incoming value of size is not read, so the table must have room for every entry; a first
    // call with a null table gives the count.
    if (table) std::copy(table_.begin(), table_.end(), table);
    *size = static_cast<DWORD>(table_.size());
    return S_OK;
  }

  HRESULT STDMETHODCALLTYPE GenerateAdjacency(float epsilon, DWORD* adjacency) override;
  HRESULT STDMETHODCALLTYPE OptimizeInplace(DWORD flags, const DWORD* adjacencyIn, DWORD* adjacencyOut,
                                            DWORD* faceRemap, LPD3DXBUFFER* vertexRemap) override;

 private:
  // Private, so outside code cannot delete a mesh directly. The device goes last, after the
  // buffers created from it.
  ~Mesh() {
    if (vertexBuffer_) vertexBuffer_->Release();
    if (indexBuffer_) indexBuffer_->Release();
    if (device_) device_->Release();
  }

  DWORD Index(size_t i) const { return platform::d3dx8::ReadMeshIndex(indexData_.data(), indexSize_, i); }
  void SetIndex(size_t i, DWORD value) { platform::d3dx8::WriteMeshIndex(indexData_.data(), indexSize_, i, value); }

  // Creates the device buffers on first use and copies over whichever side has changed, always in
  // full. A mesh without a device has nothing to do and succeeds.
  HRESULT SyncDeviceBuffers() {
    if (!device_) return S_OK;
    if (!vertexBuffer_ && !vertexData_.empty()) {
      const HRESULT hr = device_->CreateVertexBuffer(static_cast<UINT>(vertexData_.size()), 0, fvf_,
                                                     D3DPOOL_MANAGED, &vertexBuffer_);
      if (FAILED(hr)) return hr;
      // A new buffer has no contents yet, so it needs an upload whatever the flag said before.
      vertexDirty_ = true;
    }
    if (!indexBuffer_ && !indexData_.empty()) {
      const HRESULT hr = device_->CreateIndexBuffer(static_cast<UINT>(indexData_.size()), 0,
                                                    indexSize_ == 4 ? D3DFMT_INDEX32 : D3DFMT_INDEX16,
                                                    D3DPOOL_MANAGED, &indexBuffer_);
      if (FAILED(hr)) return hr;
      indexDirty_ = true;
    }
    if (vertexDirty_ && vertexBuffer_) {
      BYTE* p = nullptr;
      // Offset and size of zero lock the entire buffer.
      const HRESULT hr = vertexBuffer_->Lock(0, 0, &p, 0);
      if (FAILED(hr)) return hr;
      std::memcpy(p, vertexData_.data(), vertexData_.size());
      vertexBuffer_->Unlock();
    }
    if (indexDirty_ && indexBuffer_) {
      BYTE* p = nullptr;
      const HRESULT hr = indexBuffer_->Lock(0, 0, &p, 0);
      if (FAILED(hr)) return hr;
      std::memcpy(p, indexData_.data(), indexData_.size());
      indexBuffer_->Unlock();
    }
    // Reached only when both uploads went through. A failure above leaves the flags set, so the
    // next call tries again.
    vertexDirty_ = indexDirty_ = false;
    return S_OK;
  }

  DWORD faces_, vertices_, options_, fvf_;
  UINT stride_ = 0, indexSize_ = 2;
  // May be null; otherwise the mesh holds one reference until it is destroyed.
  IDirect3DDevice8* device_;
  std::vector<BYTE> vertexData_;
  std::vector<BYTE> indexData_;
  std::vector<DWORD> attributes_;
  // Empty until OptimizeInplace fills it or a clone inherits it. Being non-empty is what switches
  // DrawSubset to drawing by range.
  std::vector<D3DXATTRIBUTERANGE> table_;
  IDirect3DVertexBuffer8* vertexBuffer_ = nullptr;
  IDirect3DIndexBuffer8* indexBuffer_ = nullptr;
  bool vertexDirty_ = true, indexDirty_ = true;
};

HRESULT Mesh::GenerateAdjacency(float epsilon, DWORD* adjacency) {
  if (!adjacency) return D3DERR_INVALIDCALL;
  platform::d3dx8::FindAdjacency({vertexData_.data(), stride_, vertices_, indexData_.data(), indexSize_, faces_},
                                 epsilon, adjacency);
  return S_OK;
}

// Any one of the four accepted flags leads to the same work: a stable sort by attribute and a new
// table. Vertices are never moved or dropped.
HRESULT Mesh::OptimizeInplace(DWORD flags, const DWORD* adjacencyIn, DWORD* adjacencyOut, DWORD* faceRemap,
                              LPD3DXBUFFER* vertexRemap) {
  if (vertexRemap) *vertexRemap = nullptr;
  if (!(flags & (D3DXMESHOPT_ATTRSORT | D3DXMESHOPT_VERTEXCACHE | D3DXMESHOPT_STRIPREORDER |
                 D3DXMESHOPT_COMPACT)))
    return D3DERR_INVALIDCALL;
  std::vector<DWORD> order(faces_);  // new face → old face
  std::iota(order.begin(), order.end(), 0u);
  // The inverse of order, old face to new face. Attributes {2, 0, 1} give order {1, 2, 0} and
  // newOf {2, 0, 1}; when no sort is needed both stay the identity.
  std::vector<DWORD> newOf = order;
  // Faces already in attribute order stay where they are.
  if (!std::is_sorted(attributes_.begin(), attributes_.end())) {
    std::stable_sort(order.begin(), order.end(),
                     [this](DWORD a, DWORD b) { return attributes_[a] < attributes_[b]; });
    for (DWORD n = 0; n < faces_; ++n) newOf[order[n]] = n;
    // The faces are gathered from copies, because writing in place would overwrite faces still to
    // be read.
    const std::vector<BYTE> oldIndices = indexData_;
    const std::vector<DWORD> oldAttributes = attributes_;
    for (DWORD n = 0; n < faces_; ++n) {
      std::memcpy(&indexData_[static_cast<size_t>(n) * 3 * indexSize_],
                  &oldIndices[static_cast<size_t>(order[n]) * 3 * indexSize_], 3 * indexSize_);
      attributes_[n] = oldAttributes[order[n]];
    }
    indexDirty_ = true;
  }

  table_.clear();
  // Each pass of the loop consumes one run of equal attributes, so sorted faces give exactly one
  // range per attribute.
  for (DWORD f = 0; f < faces_;) {
    D3DXATTRIBUTERANGE r{attributes_[f], f, 0, 0, 0};
    DWORD lo = 0xFFFFFFFFu, hi = 0;
    while (f < faces_ && attributes_[f] == r.AttribId) {
      for (int k = 0; k < 3; ++k) {
        const DWORD v = Index(f * 3 + k);
        lo = std::min(lo, v);
        hi = std::max(hi, v);
      }
      ++r.FaceCount;
      ++f;
    }
    r.VertexStart = lo;
    // The span from lowest to highest index, including vertices between them that the subset does
    // not use: indices 4, 5 and 7 give start 4 and count 4.
    r.VertexCount = hi >= lo ? hi - lo + 1 : 0;
    table_.push_back(r);
  }

  if (faceRemap) std::copy(order.begin(), order.end(), faceRemap);
  if (adjacencyOut) {
    if (adjacencyIn) {
      // Built aside, so that adjacencyIn and adjacencyOut may be the same array.
      std::vector<DWORD> out(static_cast<size_t>(faces_) * 3);
      for (DWORD n = 0; n < faces_; ++n)
        for (int k = 0; k < 3; ++k) {
          // Two mappings apply: order finds the old row for new face n, and newOf renumbers the
          // neighbour stored in it. Values outside the face range, such as the marker for an open
          // edge, become kNoFace.
          const DWORD a = adjacencyIn[order[n] * 3 + k];
          out[n * 3 + k] = a < faces_ ? newOf[a] : kNoFace;
        }
      std::copy(out.begin(), out.end(), adjacencyOut);
    } else {
      // Works on the indices as already sorted, so the result is in new face numbers and needs no
      // remapping.
      GenerateAdjacency(0.0f, adjacencyOut);
    }
  }
  if (vertexRemap) {
    LPD3DXBUFFER remap = nullptr;
    if (SUCCEEDED(D3DXCreateBuffer(vertices_ * sizeof(DWORD), &remap))) {
      auto* p = static_cast<DWORD*>(remap->GetBufferPointer());
      // The identity, since vertices keep their places. If the buffer cannot be created, the
      // output stays null and the call still succeeds.
      if (p) std::iota(p, p + vertices_, 0u);
      *vertexRemap = remap;
    }
  }
  return S_OK;
}

}  // namespace

HRESULT WINAPI D3DXCreateBuffer(DWORD NumBytes, LPD3DXBUFFER* ppBuffer) try {
  if (!ppBuffer) return D3DERR_INVALIDCALL;
  *ppBuffer = new Buffer(NumBytes);
  return S_OK;
} catch (const std::bad_alloc&) {
  return E_OUTOFMEMORY;
}

UINT WINAPI D3DXGetFVFVertexSize(DWORD FVF) { return platform::d3dx8::DescribeFvf(FVF).size; }

HRESULT WINAPI D3DXCreateMeshFVF(DWORD NumFaces, DWORD NumVertices, DWORD Options, DWORD FVF,
                                 LPDIRECT3DDEVICE8 pDevice, LPD3DXMESH* ppMesh) try {
  if (!ppMesh) return D3DERR_INVALIDCALL;
  *ppMesh = nullptr;
  if (NumFaces == 0 || NumVertices == 0) return D3DERR_INVALIDCALL;
  // A position is required, and pre-transformed (XYZRHW) positions are refused; the formats with
  // blend weights pass.
  if ((FVF & D3DFVF_POSITION_MASK) == 0 || (FVF & D3DFVF_POSITION_MASK) == D3DFVF_XYZRHW) return D3DERR_INVALIDCALL;
  // 16-bit indices address at most 65535 vertices (0xFFFF is reserved).
  if (!(Options & D3DXMESH_32BIT) && NumVertices > 0xFFFF) return D3DERR_INVALIDCALL;
  // The cap of 67,108,864 also keeps faces * 3 at no more than 201,326,592, within the 32-bit
  // counters that the index loops use.
  if (NumFaces > (1u << 26) || NumVertices > (1u << 26)) return E_OUTOFMEMORY;
  *ppMesh = new Mesh(NumFaces, NumVertices, Options, FVF, pDevice);
  return S_OK;
} catch (const std::bad_alloc&) {
  // The output was set to null on entry and remains so here.
  return E_OUTOFMEMORY;
}
