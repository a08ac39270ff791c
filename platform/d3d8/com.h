// COM lifetime for the Direct3D objects (the shared base in platform/com), the private
// references the device holds on what it has bound (textures, streams, render targets)
// or owns (the back buffer), and private data. A device child holds its device while its
// public count is above zero, and releases the device last, since that may destroy the
// device itself.
#pragma once

#include <cstring>
#include <map>
#include <vector>

#include "platform/com/com_object.h"
#include "platform/d3d8/interfaces.h"

namespace platform::d3d8 {

using com::ComObject;
using com::InitReturnPtr;
using com::kIidIUnknown;

// Holds a private reference on a device child for as long as it lives.
template <class T>
class PrivateRef {
 public:
  PrivateRef() = default;
  explicit PrivateRef(T* object) : m_object(object) {
    if (m_object) m_object->AddRefPrivate();
  }
  PrivateRef(const PrivateRef& other) : PrivateRef(other.m_object) {}
  PrivateRef& operator=(const PrivateRef& other) {
    Reset(other.m_object);
    return *this;
  }
  ~PrivateRef() { Reset(nullptr); }
  void Reset(T* object) {
    if (object) object->AddRefPrivate();
    if (m_object) m_object->ReleasePrivate();
    m_object = object;
  }
  T* Get() const { return m_object; }
  T* operator->() const { return m_object; }
  explicit operator bool() const { return m_object != nullptr; }

 private:
  T* m_object = nullptr;
};

// Private data attached to resources and surfaces with SetPrivateData.
class PrivateData {
 public:
  HRESULT Set(REFGUID guid, const void* data, DWORD size) {
    if (!data && size) return D3DERR_INVALIDCALL;
    const auto* bytes = static_cast<const BYTE*>(data);
    m_entries[Key(guid)] = std::vector<BYTE>(bytes, bytes + size);
    return D3D_OK;
  }
  HRESULT Get(REFGUID guid, void* data, DWORD* size) const {
    if (!size) return D3DERR_INVALIDCALL;
    auto it = m_entries.find(Key(guid));
    if (it == m_entries.end()) return D3DERR_NOTFOUND;
    DWORD needed = static_cast<DWORD>(it->second.size());
    if (!data || *size < needed) {
      *size = needed;
      return D3DERR_MOREDATA;
    }
    if (needed) std::memcpy(data, it->second.data(), needed);
    *size = needed;
    return D3D_OK;
  }
  HRESULT Free(REFGUID guid) { return m_entries.erase(Key(guid)) ? D3D_OK : D3DERR_NOTFOUND; }

 private:
  static std::vector<BYTE> Key(REFGUID guid) {
    const auto* bytes = reinterpret_cast<const BYTE*>(&guid);
    return std::vector<BYTE>(bytes, bytes + sizeof(GUID));
  }
  std::map<std::vector<BYTE>, std::vector<BYTE>> m_entries;
};

}  // namespace platform::d3d8
