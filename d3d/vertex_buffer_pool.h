// Vertex buffers held on behalf of several clients under small integer ids,
// and screen-space quads written in fractions of the device's viewport.
#pragma once

#include "platform/d3d8.h"

// Pre-transformed vertex of format 0x144 (XYZRHW | DIFFUSE | TEX1), 28 bytes.
struct ScreenVertex {
  float x, y, z, rhw;  // x and y in pixels
  D3DCOLOR colour;     // ARGB
  float u, v;
};
static_assert(sizeof(ScreenVertex) == 28);

inline constexpr DWORD kScreenVertexFvf = D3DFVF_XYZRHW | D3DFVF_DIFFUSE | D3DFVF_TEX1;

struct PoolSlot {
  DWORD fvf;
  UINT stride;
  IDirect3DVertexBuffer8* buffer;
  bool created;
};

class VertexBufferPool {
 public:
  static constexpr int kSlotCapacity = 10000;

  // The selected pool: the process-wide one unless a saver drawing on several
  // devices selected the pool of another device.
  static VertexBufferPool& Instance();
  // Later Instance() calls return `pool`; null selects the process-wide pool.
  static void Select(VertexBufferPool* pool);

  // Binds the pool to a device and reads its viewport; a null device is ignored.
  void Init(IDirect3DDevice8* device, HWND window);
  // Gives *id a buffer of vertexCount vertices; -1 or an unknown id takes a new
  // slot, a handed-out id has its buffer re-created in place. Returns false
  // (and leaves *id alone) only when every slot is in use.
  bool Allocate(int* id, DWORD fvf, UINT vertexCount);
  void* Lock(int id);
  void Unlock(int id);
  void Bind(UINT stream, int id);
  // Writes a four-vertex triangle strip covering (x, y, w, h) of the viewport.
  void FillQuad(int id, float x, float y, float w, float h, D3DCOLOR colour, float uLeft, float vTop, float uRight,
                float vBottom);

  // Releases every buffer and forgets the device (process end, and tests).
  void Clear();

  int SlotCount() const { return slotCount; }
  const PoolSlot& Slot(int id) const { return slots[id]; }
  const D3DVIEWPORT8& Viewport() const { return viewport; }

 private:
  bool Valid(int id) const { return id >= 0 && id < slotCount; }

  int slotCount = 0;
  PoolSlot slots[kSlotCapacity]{};
  HWND window = nullptr;
  IDirect3DDevice8* device = nullptr;
  D3DVIEWPORT8 viewport{};
};

// The stride of a vertex format the pool knows, or 0.
UINT StrideOfFvf(DWORD fvf);
