// The draw calls: argument checks, vertex formats, blending on the CPU, and
// the GL draw itself.
#include <algorithm>
#include <cmath>
#include <new>

#include "platform/d3d8/device.h"
#include "platform/d3d8/log.h"

namespace platform::d3d8 {
namespace {

// Draws the primitives of a Direct3D 8 device with GL. The four public entry points check their
// arguments and describe the vertex and index data in a DrawSource, from stream buffers or from
// the caller's memory, then hand it to Draw; a small draw from memory may go to Gather instead,
// whose list FlushBatch later sends through Draw too. Draw matches the vertex format to m_layout,
// blends vertices on the processor when the state asks for it, flushes state, points the
// attributes at their data and issues the GL call. Entry points call MakeCurrent before they touch
// GL.
UINT VertexCount(D3DPRIMITIVETYPE type, UINT primitives) {
  switch (type) {
    case D3DPT_POINTLIST: return primitives;
    case D3DPT_LINELIST: return primitives * 2;
    case D3DPT_LINESTRIP: return primitives + 1;
    case D3DPT_TRIANGLELIST: return primitives * 3;
    case D3DPT_TRIANGLESTRIP:
    case D3DPT_TRIANGLEFAN: return primitives + 2;
    // Zero marks an unknown type: the entry points ask for the count of one primitive and refuse
    // the draw when it is 0.
    default: return 0;
  }
}

// The default can stand for fans because the entry points have already refused types that
// VertexCount does not know.
GLenum Mode(D3DPRIMITIVETYPE type) {
  switch (type) {
    case D3DPT_POINTLIST: return GL_POINTS;
    case D3DPT_LINELIST: return GL_LINES;
    case D3DPT_LINESTRIP: return GL_LINE_STRIP;
    case D3DPT_TRIANGLELIST: return GL_TRIANGLES;
    case D3DPT_TRIANGLESTRIP: return GL_TRIANGLE_STRIP;
    default: return GL_TRIANGLE_FAN;
  }
}

// Upper 3 x 3 of the inverse transpose, which carries normals as the matrix carries points.
void NormalTransform(const D3DMATRIX& m, float out[3][3]) {
  const float a = m._11, b = m._12, c = m._13, d = m._21, e = m._22, f = m._23, g = m._31, h = m._32, i = m._33;
  const float det = a * (e * i - f * h) - b * (d * i - f * g) + c * (d * h - e * g);
  // A nearly singular matrix has no usable inverse, so its own upper 3 x 3 is used rather than
  // dividing by almost zero.
  if (std::fabs(det) < 1e-20f) {
    for (int r = 0; r < 3; ++r)
      for (int col = 0; col < 3; ++col) out[r][col] = m.m[r][col];
    return;
  }
  // Scaling x by 2 gives a determinant of 2, so the x entry becomes 1 * 0.5 = 0.5 and the y entry
  // 2 * 0.5 = 1: normals shrink where points stretch. The results are not normalized.
  const float s = 1.0f / det;
  // Cofactor matrix divided by the determinant: the inverse transpose.
  out[0][0] = (e * i - f * h) * s;
  out[0][1] = (f * g - d * i) * s;
  out[0][2] = (d * h - e * g) * s;
  out[1][0] = (c * h - b * i) * s;
  out[1][1] = (a * i - c * g) * s;
  out[1][2] = (b * g - a * h) * s;
  out[2][0] = (b * f - c * e) * s;
  out[2][1] = (c * d - a * f) * s;
  out[2][2] = (a * e - b * d) * s;
}

}  // namespace

HRESULT D3D8Device::DrawPrimitive(D3DPRIMITIVETYPE PrimitiveType, UINT StartVertex, UINT PrimitiveCount) try {
  const auto& stream = m_state.streams[0];
  if (!stream.buffer || stream.stride == 0 || VertexCount(PrimitiveType, 1) == 0) return D3DERR_INVALIDCALL;
  const UINT count = VertexCount(PrimitiveType, PrimitiveCount);
  if (static_cast<uint64_t>(StartVertex + count) * stream.stride > stream.buffer->storage.Size())
    return D3DERR_INVALIDCALL;
  MakeCurrent();
  DrawSource source;
  // Both views of the vertices are passed on: Draw reads the processor's copy when it blends and
  // the GL buffer otherwise.
  source.cpuVertices = stream.buffer->storage.Data();
  source.vertexBuffer = stream.buffer->storage.Sync(m_cache, GL_ARRAY_BUFFER);
  source.stride = stream.stride;
  return Draw(PrimitiveType, PrimitiveCount, source, StartVertex, 0, StartVertex, count);
} catch (const std::bad_alloc&) {
  // Running out of memory becomes a result code, so no exception crosses the COM interface.
  return E_OUTOFMEMORY;
}

HRESULT D3D8Device::DrawIndexedPrimitive(D3DPRIMITIVETYPE PrimitiveType, UINT minIndex, UINT NumVertices,
                                         UINT startIndex, UINT primCount) try {
  const auto& stream = m_state.streams[0];
  D3D8IndexBuffer* indices = m_state.indices.Get();
  if (!stream.buffer || stream.stride == 0 || !indices || VertexCount(PrimitiveType, 1) == 0)
    return D3DERR_INVALIDCALL;
  const UINT indexSize = indices->Format() == D3DFMT_INDEX32 ? 4 : 2;
  const UINT count = VertexCount(PrimitiveType, primCount);
  if (static_cast<uint64_t>(startIndex + count) * indexSize > indices->storage.Size()) return D3DERR_INVALIDCALL;
  // The end of the vertex range, summed in 64 bits. With base 100, minIndex 8 and 4 vertices it is
  // 112, so a stride of 32 needs 3584 bytes in the buffer.
  const uint64_t lastVertex = static_cast<uint64_t>(m_state.baseVertexIndex) + minIndex + NumVertices;
  if (lastVertex * stream.stride > stream.buffer->storage.Size()) return D3DERR_INVALIDCALL;
  MakeCurrent();
  DrawSource source;
  source.cpuVertices = stream.buffer->storage.Data();
  source.vertexBuffer = stream.buffer->storage.Sync(m_cache, GL_ARRAY_BUFFER);
  source.stride = stream.stride;
  source.cpuIndices = indices->storage.Data();
  source.indexBuffer = indices->storage.Sync(m_cache, GL_ELEMENT_ARRAY_BUFFER);
  // A size other than 0 is also what tells Draw that the source is indexed.
  source.indexSize = indexSize;
  return Draw(PrimitiveType, primCount, source, startIndex, static_cast<int>(m_state.baseVertexIndex), minIndex,
              NumVertices);
} catch (const std::bad_alloc&) {
  return E_OUTOFMEMORY;
}

HRESULT D3D8Device::DrawPrimitiveUP(D3DPRIMITIVETYPE PrimitiveType, UINT PrimitiveCount,
                                    const void* pVertexStreamZeroData, UINT VertexStreamZeroStride) try {
  if (!pVertexStreamZeroData || VertexStreamZeroStride == 0 || VertexCount(PrimitiveType, 1) == 0)
    return D3DERR_INVALIDCALL;
  HRESULT hr = D3D_OK;
  const UINT vertexCount = VertexCount(PrimitiveType, PrimitiveCount);
  if (PrimitiveCount > 0 && CanGather(PrimitiveType, vertexCount, VertexStreamZeroStride)) {
    // Gather copies the vertices, so the caller may reuse its memory on return even though nothing
    // has been drawn yet. The result stays D3D_OK.
    Gather(PrimitiveType, vertexCount, static_cast<const BYTE*>(pVertexStreamZeroData), VertexStreamZeroStride);
  } else {
    MakeCurrent();
    DrawSource source;
    source.cpuVertices = static_cast<const BYTE*>(pVertexStreamZeroData);
    source.stride = VertexStreamZeroStride;
    hr = Draw(PrimitiveType, PrimitiveCount, source, 0, 0, 0, vertexCount);
  }
  // As in Direct3D 8, a draw from memory leaves stream 0 unset.
  m_state.streams[0].buffer.Reset(nullptr);
  m_state.streams[0].stride = 0;
  return hr;
} catch (const std::bad_alloc&) {
  return E_OUTOFMEMORY;
}

HRESULT D3D8Device::DrawIndexedPrimitiveUP(D3DPRIMITIVETYPE PrimitiveType, UINT MinVertexIndex,
                                           UINT NumVertexIndices, UINT PrimitiveCount, const void* pIndexData,
                                           D3DFORMAT IndexDataFormat, const void* pVertexStreamZeroData,
                                           UINT VertexStreamZeroStride) try {
  if (!pIndexData || !pVertexStreamZeroData || VertexStreamZeroStride == 0 ||
      (IndexDataFormat != D3DFMT_INDEX16 && IndexDataFormat != D3DFMT_INDEX32) || VertexCount(PrimitiveType, 1) == 0)
    return D3DERR_INVALIDCALL;
  MakeCurrent();
  DrawSource source;
  source.cpuVertices = static_cast<const BYTE*>(pVertexStreamZeroData);
  source.stride = VertexStreamZeroStride;
  source.cpuIndices = static_cast<const BYTE*>(pIndexData);
  source.indexSize = IndexDataFormat == D3DFMT_INDEX32 ? 4 : 2;
  // The indices count from the start of the caller's vertices, so the base vertex is 0 here
  // whatever the device state holds.
  HRESULT hr = Draw(PrimitiveType, PrimitiveCount, source, 0, 0, MinVertexIndex, NumVertexIndices);
  m_state.streams[0].buffer.Reset(nullptr);
  m_state.streams[0].stride = 0;
  // An indexed draw from memory unsets the index buffer and base vertex as well, even when Draw
  // failed.
  m_state.indices.Reset(nullptr);
  m_state.baseVertexIndex = 0;
  return hr;
} catch (const std::bad_alloc&) {
  return E_OUTOFMEMORY;
}

// For an indexed source, first is a position in the index list; otherwise it is a vertex number.
// minIndex and vertexRange matter only to indexed blending, where they bound the vertices to be
// transformed.
HRESULT D3D8Device::Draw(D3DPRIMITIVETYPE type, UINT primitiveCount, const DrawSource& source, UINT first,
                         int baseVertex, UINT minIndex, UINT vertexRange) {
  if (primitiveCount == 0) return D3D_OK;
  // The parsed layout is kept between draws and shared with CanGather. A failed parse clears it,
  // so its size of 0 forces a new attempt next time.
  if (m_layout.fvf != m_state.vertexShader || m_layout.size == 0) {
    if (!m_layout.Parse(m_state.vertexShader)) {
      m_layout = {};
      return D3DERR_INVALIDCALL;
    }
  }
  const VertexLayout& layout = m_layout;
  if (source.stride < layout.size) return D3DERR_INVALIDCALL;
  const UINT count = VertexCount(type, primitiveCount);
  const bool indexed = source.indexSize != 0;

  // Vertex blending runs on the CPU, as Direct3D's software vertex processing does.
  const DWORD blend = m_state.renderStates[D3DRS_VERTEXBLEND];
  const bool blended = !layout.pretransformed && layout.betas > 0 && blend >= D3DVBF_1WEIGHTS &&
                       blend <= D3DVBF_3WEIGHTS;
  UINT rangeStart = 0;
  if (blended) {
    // Only this range is blended, so for an indexed draw it must cover every vertex the indices
    // reach.
    rangeStart = indexed ? static_cast<UINT>(baseVertex) + minIndex : first;
    const UINT rangeCount = indexed ? vertexRange : count;
    // A format may carry fewer weights than the state asks for; the smaller number wins. The loops
    // then use one matrix more than there are weights.
    const int weights = std::min(static_cast<int>(blend), layout.betas);
    float normals[kMaxBlendMatrices][3][3];
    for (int m = 0; m <= weights; ++m) NormalTransform(m_state.world[static_cast<size_t>(m)], normals[m]);
    // The sums below add to these arrays, so they must start at zero. They are members, and GL
    // reads them at the draw call, after this block has ended.
    m_blendedPositions.assign(static_cast<size_t>(rangeCount) * 3, 0.0f);
    m_blendedNormals.assign(static_cast<size_t>(rangeCount) * 3, 0.0f);
    for (UINT v = 0; v < rangeCount; ++v) {
      const auto* vertex = reinterpret_cast<const float*>(source.cpuVertices + (rangeStart + v) * source.stride);
      const float* beta = vertex + 3;
      const float* n = layout.normal >= 0 ? reinterpret_cast<const float*>(
                                                source.cpuVertices + (rangeStart + v) * source.stride + layout.normal)
                                          : nullptr;
      float remaining = 1.0f;
      float* p = &m_blendedPositions[v * 3];
      float* outN = &m_blendedNormals[v * 3];
      for (int m = 0; m <= weights; ++m) {
        // The last matrix takes what the stored weights leave: with 0.5 and 0.3 in the vertex, the
        // third matrix gets 0.2.
        const float w = m < weights ? beta[m] : remaining;
        remaining -= m < weights ? w : 0.0f;
        const D3DMATRIX& world = m_state.world[static_cast<size_t>(m)];
        for (int c = 0; c < 3; ++c) {
          p[c] += w * (vertex[0] * world.m[0][c] + vertex[1] * world.m[1][c] + vertex[2] * world.m[2][c] +
                       world.m[3][c]);
          if (n) outN[c] += w * (n[0] * normals[m][0][c] + n[1] * normals[m][1][c] + n[2] * normals[m][2][c]);
        }
      }
    }
  } else if (layout.betas > 0 && blend != D3DVBF_DISABLE && blend != D3DVBF_0WEIGHTS) {
    WarnOnce("vertex blend mode", blend, "is not drawn; the world matrix alone is used");
  }

  // The flag says the positions are already in world space, so the world matrix must not be
  // applied again. When FlushState declines, nothing is drawn and the call still succeeds.
  if (!FlushState(layout, blended || source.worldSpace)) return D3D_OK;

  // Attributes straight from the GL buffer, or from memory when blended or drawn from memory.
  const bool fromBuffer = source.vertexBuffer && !blended;
  const GLuint buffer = fromBuffer ? source.vertexBuffer : 0;
  // Blended output starts at element 0, so colours and texture coordinates must start at
  // rangeStart to stay in step with it. Without blending rangeStart is 0.
  const BYTE* base = fromBuffer ? nullptr : source.cpuVertices + static_cast<size_t>(rangeStart) * source.stride;
  const auto stride = static_cast<GLsizei>(source.stride);
  // Offsets into a GL buffer are passed as pointers; no arithmetic on a null pointer.
  auto at = [&](int offset) {
    return reinterpret_cast<const void*>(reinterpret_cast<uintptr_t>(base) + static_cast<uintptr_t>(offset));
  };
  if (blended) {
    // Buffer 0 means processor memory, and a stride of 0 means tightly packed triples.
    m_cache.AttribArray(kAttribPosition, 0, 3, GL_FLOAT, false, 0, m_blendedPositions.data());
  } else {
    m_cache.AttribArray(kAttribPosition, buffer, layout.pretransformed ? 4 : 3, GL_FLOAT, false, stride, at(0));
  }
  if (layout.normal < 0)
    m_cache.AttribConstant(kAttribNormal, 0, 0, 0, 1);
  else if (blended)
    m_cache.AttribArray(kAttribNormal, 0, 3, GL_FLOAT, false, 0, m_blendedNormals.data());
  else
    m_cache.AttribArray(kAttribNormal, buffer, 3, GL_FLOAT, false, stride, at(layout.normal));
  // Without a diffuse colour vertices are white. GL_BGRA matches the byte order of a D3DCOLOR in
  // memory and requires normalized unsigned bytes.
  if (layout.diffuse < 0)
    m_cache.AttribConstant(kAttribDiffuse, 1, 1, 1, 1);
  else
    m_cache.AttribArray(kAttribDiffuse, buffer, GL_BGRA, GL_UNSIGNED_BYTE, true, stride, at(layout.diffuse));
  if (layout.specular < 0)
    m_cache.AttribConstant(kAttribSpecular, 0, 0, 0, 0);
  else
    m_cache.AttribArray(kAttribSpecular, buffer, GL_BGRA, GL_UNSIGNED_BYTE, true, stride, at(layout.specular));
  for (int s = 0; s < kShaderStages; ++s) {
    const DWORD index = m_state.stageStates[static_cast<size_t>(s)][D3DTSS_TEXCOORDINDEX];
    // The low 16 bits choose the coordinate set, and a nonzero high half asks for generated
    // coordinates. A value of 1 reads set 1 if the format has two; 0x20000 reads none and leaves
    // the attribute constant.
    const int set = static_cast<int>(index & 0xffff);
    if ((index >> 16) == 0 && set < layout.texCount) {
      m_cache.AttribArray(kAttribTex0 + s, buffer, layout.texSize[static_cast<size_t>(set)], GL_FLOAT, false, stride,
                          at(layout.texOffset[static_cast<size_t>(set)]));
    } else {
      m_cache.AttribConstant(kAttribTex0 + s, 0, 0, 0, 1);
    }
  }

  const GLenum mode = Mode(type);
  if (indexed) {
    const GLenum indexType = source.indexSize == 4 ? GL_UNSIGNED_INT : GL_UNSIGNED_SHORT;
    // Binding 0 matters for indices in memory: with an element buffer bound, GL would take the
    // pointer as an offset.
    m_cache.BindElementBuffer(source.indexBuffer);
    const void* indices = source.indexBuffer
                              ? reinterpret_cast<const void*>(static_cast<uintptr_t>(first) * source.indexSize)
                              : static_cast<const void*>(source.cpuIndices + static_cast<size_t>(first) * source.indexSize);
    // Blended arrays begin at rangeStart, which the base must take back out. With base 100 and
    // minIndex 8, rangeStart is 108 and the GL base is -8, so index 8 reads blended element 0.
    const GLint glBase = blended ? baseVertex - static_cast<GLint>(rangeStart) : (fromBuffer ? baseVertex : 0);
    gl.glDrawElementsBaseVertex(mode, static_cast<GLsizei>(count), indexType, indices, glBase);
  } else {
    // The array pointers already begin at the first vertex unless they refer to a GL buffer, so
    // only a buffer draw passes first on.
    gl.glDrawArrays(mode, static_cast<GLint>(fromBuffer ? first : 0), static_cast<GLsizei>(count));
  }
  ++m_cache.counters.drawCalls;
  // Lists, strips and fans have the highest type values, so points and lines are left out. A
  // gathered list counts as one draw call with all its triangles.
  if (type >= D3DPT_TRIANGLELIST) m_cache.counters.triangles += primitiveCount;
  return D3D_OK;
}

}  // namespace platform::d3d8
