// COM lifetime for the Direct3D objects, as the real API defines it.
//
// Each object has two counts. The public count is what AddRef and Release
// return; it never goes below zero, because programs release defensively and
// rely on that. The private count is held by the device for objects it has
// bound (textures, streams, render targets) or owns (the back buffer): an
// object dies only when both counts reach zero. A device child holds its
// device while its public count is above zero, and releases the device last,
// since that may destroy the device itself.
#pragma once

#include <atomic>
#include <cstring>
#include <map>
#include <vector>

#include "platform/d3d8/interfaces.h"

namespace platform::d3d8 {

// IID of IUnknown, the one interface every object answers to.
inline constexpr GUID kIidIUnknown = {0x00000000, 0x0000, 0x0000, {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};

// Sets an out-pointer to null when there is one (the first thing every entry point does).
template <class T>
inline void InitReturnPtr(T** pointer) {
  if (pointer) *pointer = nullptr;
}

template <class Interface>
class ComObject : public Interface {
 public:
  virtual ~ComObject() = default;

  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** ppvObject) override {
    InitReturnPtr(ppvObject);
    if (!ppvObject) return E_POINTER;
    if (riid == kIidIUnknown) {
      this->AddRef();
      *ppvObject = this;
      return S_OK;
    }
    return E_NOINTERFACE;
  }
  ULONG STDMETHODCALLTYPE AddRef() override {
    ULONG count = ++m_refCount;
    if (count == 1) OnFirstReference();
    return count;
  }
  ULONG STDMETHODCALLTYPE Release() override {
    ULONG count = m_refCount.load();
    while (count != 0 && !m_refCount.compare_exchange_weak(count, count - 1)) {
    }
    if (count == 0) return 0;
    if (count == 1) OnLastReference();
    return count - 1;
  }

  void AddRefPrivate() { ++m_privateCount; }
  void ReleasePrivate() {
    if (--m_privateCount == 0 && m_refCount == 0) delete this;
  }

 protected:
  // Called when the public count goes 0 -> 1 and 1 -> 0.
  virtual void OnFirstReference() {}
  virtual void OnLastReference() {
    if (m_privateCount == 0) delete this;
  }
  ULONG PrivateCount() const { return m_privateCount; }

  std::atomic<ULONG> m_refCount{0};
  std::atomic<ULONG> m_privateCount{0};
};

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
