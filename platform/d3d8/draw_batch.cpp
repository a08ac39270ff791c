// Small unlit draws from memory, gathered. The effects draw one quad per particle, each
// with its own world matrix and otherwise the same state: thousands of GL draws a frame.
// Such a draw is not sent at once: its vertices, moved into world space on the processor
// with its world matrix, are appended to one triangle list (strips unrolled with their
// alternating order, so culling sees the same faces). The list is drawn with the view
// alone as its world-view, the way vertices blended on the processor are, as soon as any
// state other than the world matrix is about to change or anything else reaches GL. Only
// the world matrix may differ between gathered draws, so the pixels are those of the
// separate draws (vertex positions may differ in their last bits).
#include <cstring>

#include "platform/d3d8/device.h"

namespace platform::d3d8 {
namespace {

// Larger draws gain nothing from gathering; a full list is drawn and started again.
constexpr UINT kMaxGatheredVertices = 16;
constexpr size_t kMaxBatchVertices = 65536;

}  // namespace

bool D3D8Device::CanGather(D3DPRIMITIVETYPE type, UINT vertexCount, UINT stride) {
  if (type != D3DPT_TRIANGLESTRIP && type != D3DPT_TRIANGLELIST) return false;
  if (vertexCount < 3 || vertexCount > kMaxGatheredVertices) return false;
  if (m_layout.fvf != m_state.vertexShader || m_layout.size == 0) {
    if (!m_layout.Parse(m_state.vertexShader)) {
      m_layout = {};
      return false;
    }
  }
  const VertexLayout& layout = m_layout;
  if (layout.pretransformed || layout.betas > 0 || stride < layout.size) return false;
  // Lit vertices need their normals carried too, and generated coordinates their camera-space
  // inputs: those draws go out one by one.
  if (m_state.renderStates[D3DRS_LIGHTING]) return false;
  for (int s = 0; s < kShaderStages; ++s) {
    const auto& ts = m_state.stageStates[static_cast<size_t>(s)];
    if (ts[D3DTSS_COLOROP] == D3DTOP_DISABLE) break;
    if ((ts[D3DTSS_TEXCOORDINDEX] >> 16) != 0) return false;
  }
  // A projective world matrix would need a divide the separate draw does after the view.
  const D3DMATRIX& w = m_state.world[0];
  if (w._14 != 0.0f || w._24 != 0.0f || w._34 != 0.0f || w._44 != 1.0f) return false;
  return true;
}

void D3D8Device::Gather(D3DPRIMITIVETYPE type, UINT vertexCount, const BYTE* vertices, UINT stride) {
  if (!m_batch.vertices.empty() && stride != m_batch.stride) FlushBatch();
  const UINT triangles = type == D3DPT_TRIANGLESTRIP ? vertexCount - 2 : vertexCount / 3;
  if (m_batch.count + static_cast<size_t>(triangles) * 3 > kMaxBatchVertices) FlushBatch();
  m_batch.stride = stride;
  const D3DMATRIX& w = m_state.world[0];
  auto append = [&](UINT index) {
    const BYTE* from = vertices + static_cast<size_t>(index) * stride;
    const size_t at = m_batch.count * stride;
    if (m_batch.vertices.size() < at + stride) m_batch.vertices.resize(at + stride);
    BYTE* to = m_batch.vertices.data() + at;
    std::memcpy(to, from, stride);
    float p[3];
    std::memcpy(p, from, sizeof p);
    const float moved[3] = {p[0] * w._11 + p[1] * w._21 + p[2] * w._31 + w._41,
                            p[0] * w._12 + p[1] * w._22 + p[2] * w._32 + w._42,
                            p[0] * w._13 + p[1] * w._23 + p[2] * w._33 + w._43};
    std::memcpy(to, moved, sizeof moved);
    ++m_batch.count;
  };
  for (UINT t = 0; t < triangles; ++t) {
    if (type == D3DPT_TRIANGLELIST) {
      append(3 * t);
      append(3 * t + 1);
      append(3 * t + 2);
    } else if (t % 2 == 0) {
      append(t);
      append(t + 1);
      append(t + 2);
    } else {
      // Odd triangles of a strip run the other way round.
      append(t + 1);
      append(t);
      append(t + 2);
    }
  }
}

void D3D8Device::FlushBatch() {
  if (m_batch.count == 0 || m_batch.flushing) return;
  m_batch.flushing = true;
  MakeCurrent();
  DrawSource source;
  source.cpuVertices = m_batch.vertices.data();
  source.stride = m_batch.stride;
  source.worldSpace = true;
  const auto count = static_cast<UINT>(m_batch.count);
  Draw(D3DPT_TRIANGLELIST, count / 3, source, 0, 0, 0, count);
  m_batch.count = 0;
  m_batch.flushing = false;
}

}  // namespace platform::d3d8
