// COM lifetime shared by every object of our Direct3D, D3DX and DirectX-file layers, as
// the real interfaces define it.
//
// The public count is what AddRef and Release return. It never goes below zero: programs
// release defensively and rely on that. The private count is for holders inside the layer
// (a device keeps the textures and buffers it has bound): an object dies only when both
// counts reach zero. Every object answers QueryInterface for IUnknown and for the
// interfaces it lists in Answers. Platform-internal: included by the layers' sources only.
#pragma once

#include <atomic>

#include "platform/win32.h"

namespace platform::com {

// IUnknown's interface id.
inline constexpr GUID kIidIUnknown = {0x00000000, 0x0000, 0x0000, {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};

// Sets an out-pointer to null when there is one (the first thing every entry point does).
template <class T>
inline void InitReturnPtr(T** pointer) {
  if (pointer) *pointer = nullptr;
}

// Entry points that allocate are function-try-blocks that turn std::bad_alloc into
// E_OUTOFMEMORY: no exception crosses an interface into the program.

template <class Interface>
class ComObject : public Interface {
 public:
  virtual ~ComObject() = default;

  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** ppvObject) override {
    InitReturnPtr(ppvObject);
    if (!ppvObject) return E_POINTER;
    if (riid == kIidIUnknown || Answers(riid)) {
      this->AddRef();
      *ppvObject = static_cast<Interface*>(this);
      return S_OK;
    }
    return E_NOINTERFACE;
  }
  ULONG STDMETHODCALLTYPE AddRef() override {
    const ULONG count = ++m_refCount;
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
  // Objects handed out at creation start with one public reference; the Direct3D objects
  // start with none and take the first through AddRef, which runs OnFirstReference.
  explicit ComObject(ULONG initialCount = 0) : m_refCount(initialCount) {}

  // The interface ids besides IUnknown that QueryInterface answers with this object.
  virtual bool Answers(REFIID) const { return false; }
  // Called when the public count goes 0 -> 1 and 1 -> 0.
  virtual void OnFirstReference() {}
  virtual void OnLastReference() {
    if (m_privateCount == 0) delete this;
  }
  ULONG PrivateCount() const { return m_privateCount; }

 private:
  std::atomic<ULONG> m_refCount;
  std::atomic<ULONG> m_privateCount{0};
};

}  // namespace platform::com
