/*
 * Creates, fills and binds Direct3D vertex buffers through a table of slots. Clients get an id
 * from Allocate, write through Lock and Unlock or FillQuad, and draw after Bind. Init comes first:
 * without a device Allocate still hands out an id, but the slot has no buffer and Lock returns
 * null. Slots are not given back one by one; Clear drops them together.
 */
#include "d3d/vertex_buffer_pool.h"

namespace {

VertexBufferPool* selectedPool = nullptr;

VertexBufferPool& ProcessPool() {
  static VertexBufferPool pool;
  return pool;
}

}  // namespace

VertexBufferPool& VertexBufferPool::Instance() { return selectedPool != nullptr ? *selectedPool : ProcessPool(); }

// Only the pointer is kept, so the pool must outlive its selection.
void VertexBufferPool::Select(VertexBufferPool* pool) { selectedPool = pool; }

// Sums of the parts: 16 + 4 + 8 = 28, 12 + 12 + 4 + 8 = 36, and 8 more for a second texture
// coordinate pair.
UINT StrideOfFvf(DWORD fvf) {
  switch (fvf) {
    case 0x144: return 28;  // XYZRHW | DIFFUSE | TEX1
    case 0x152: return 36;  // XYZ | NORMAL | DIFFUSE | TEX1
    case 0x252: return 44;  // XYZ | NORMAL | DIFFUSE | TEX2
    default: return 0;
  }
}

void VertexBufferPool::Init(IDirect3DDevice8* newDevice, HWND newWindow) {
  if (newDevice == nullptr) return;
  window = newWindow;
  device = newDevice;
  // FillQuad uses this stored copy, so a changed viewport takes effect only after another Init.
  device->GetViewport(&viewport);
}

bool VertexBufferPool::Allocate(int* id, DWORD fvf, UINT vertexCount) {
  if (!Valid(*id)) {
    if (slotCount == kSlotCapacity) return false;
    *id = slotCount++;
  }
  PoolSlot& slot = slots[*id];
  if (slot.buffer != nullptr) slot.buffer->Release();
  slot.buffer = nullptr;
  slot.created = false;

  slot.fvf = fvf;
  // An unknown format keeps the slot's previous stride.
  if (const UINT stride = StrideOfFvf(fvf); stride != 0) slot.stride = stride;
  // Managed buffers survive a device reset, so the slots need not be filled again.
  if (device != nullptr)
    device->CreateVertexBuffer(vertexCount * slot.stride, D3DUSAGE_WRITEONLY, fvf, D3DPOOL_MANAGED, &slot.buffer);
  slot.created = true;
  return true;
}

void* VertexBufferPool::Lock(int id) {
  if (!Valid(id) || slots[id].buffer == nullptr) return nullptr;
  BYTE* data = nullptr;
  if (FAILED(slots[id].buffer->Lock(0, 0, &data, 0))) return nullptr;
  return data;
}

void VertexBufferPool::Unlock(int id) {
  if (Valid(id) && slots[id].buffer != nullptr) slots[id].buffer->Unlock();
}

void VertexBufferPool::Bind(UINT stream, int id) {
  if (!Valid(id) || device == nullptr) return;
  device->SetVertexShader(slots[id].fvf);
  device->SetStreamSource(stream, slots[id].buffer, slots[id].stride);
}

// In a 640 x 480 viewport at the origin, x = 0.25 and w = 0.5 give pixels 160 to 480. The slot
// must hold at least four ScreenVertex entries.
void VertexBufferPool::FillQuad(int id, float x, float y, float w, float h, D3DCOLOR colour, float uLeft, float vTop,
                                float uRight, float vBottom) {
  auto* v = static_cast<ScreenVertex*>(Lock(id));
  if (v == nullptr) return;
  const float x0 = static_cast<float>(viewport.X);
  const float y0 = static_cast<float>(viewport.Y);
  const float width = static_cast<float>(viewport.Width);
  const float height = static_cast<float>(viewport.Height);
  const float left = x0 + width * x;
  const float right = x0 + width * (x + w);
  const float top = y0 + height * y;
  const float bottom = y0 + height * (y + h);
  // z and rhw belong to the slot's owner, which sets them once.
  auto put = [&](ScreenVertex& vertex, float px, float py, float u, float tv) {
    vertex.x = px;
    vertex.y = py;
    vertex.colour = colour;
    vertex.u = u;
    vertex.v = tv;
  };
  put(v[0], left, bottom, uLeft, vBottom);
  put(v[1], left, top, uLeft, vTop);
  put(v[2], right, bottom, uRight, vBottom);
  put(v[3], right, top, uRight, vTop);
  Unlock(id);
}

// Ids handed out earlier become unknown, and their numbers are given out again from 0.
void VertexBufferPool::Clear() {
  for (int i = 0; i < slotCount; ++i) {
    if (slots[i].buffer != nullptr) slots[i].buffer->Release();
    slots[i] = PoolSlot{};
  }
  slotCount = 0;
  window = nullptr;
  device = nullptr;
  viewport = D3DVIEWPORT8{};
}
