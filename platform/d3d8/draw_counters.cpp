// The public face of the device's draw counters and sample counts (platform/d3d8_stats.h).
#include "platform/d3d8/device.h"
#include "platform/d3d8_stats.h"

namespace platform::d3d8 {

// Hands out a query name as the count's handle, taking one from the free list before asking GL for
// a new one. GL runs one samples-passed query at a time, so 0 is returned while another count is
// open.
GLuint D3D8Device::BeginSampleCount() {
  if (!m_limits.occlusionQueries || m_runningQuery != 0) return 0;
  MakeCurrent();  // the gathered draws belong to what came before
  if (m_freeQueries.empty()) {
    GLuint query = 0;
    gl.glGenQueries(1, &query);
    if (query == 0) return 0;
    m_allQueries.push_back(query);
    m_freeQueries.push_back(query);
  }
  m_runningQuery = m_freeQueries.back();
  m_freeQueries.pop_back();
  gl.glBeginQuery(GL_SAMPLES_PASSED, m_runningQuery);
  return m_runningQuery;
}

void D3D8Device::EndSampleCount(GLuint query) {
  // A refused begin ends up here as 0: if a second begin is refused while query 5 runs, ending
  // that 0 leaves 5 counting.
  if (query == 0 || query != m_runningQuery) return;
  MakeCurrent();
  gl.glEndQuery(GL_SAMPLES_PASSED);
  m_runningQuery = 0;
}

// Taking the result puts the query back on the free list, so a later count may receive the same
// handle. Take each ended count once.
bool D3D8Device::TakeSampleCount(GLuint query, unsigned long long* samples) {
  if (query == 0 || query == m_runningQuery) return false;
  MakeCurrent();
  GLuint result = 0;
  // Asking for GL_QUERY_RESULT waits until GL has finished the counted draws, so an early call can
  // stall.
  gl.glGetQueryObjectuiv(query, GL_QUERY_RESULT, &result);
  m_freeQueries.push_back(query);
  *samples = result;
  return true;
}

bool ReadDrawCounters(IDirect3DDevice8* device, DrawCounters* counters) {
  if (device == nullptr || counters == nullptr) return false;
  *counters = static_cast<D3D8Device*>(device)->Cache().counters;
  return true;
}

// The cast is unchecked: the device must be a D3D8Device.
unsigned BeginSampleCount(IDirect3DDevice8* device) {
  return device == nullptr ? 0 : static_cast<D3D8Device*>(device)->BeginSampleCount();
}

void EndSampleCount(IDirect3DDevice8* device, unsigned count) {
  if (device != nullptr) static_cast<D3D8Device*>(device)->EndSampleCount(count);
}

bool TakeSampleCount(IDirect3DDevice8* device, unsigned count, unsigned long long* samples) {
  return device != nullptr && samples != nullptr && static_cast<D3D8Device*>(device)->TakeSampleCount(count, samples);
}

}  // namespace platform::d3d8
