/*
 * Carries parse failures from the throw in Fail to a per-thread record, which each setter replaces
 * whole so that no field of an earlier failure survives.
 */
#include "platform/dxfile/errors.h"

#include <algorithm>

namespace platform::dxfile {
namespace {
thread_local ParseError g_lastError;
}

void Fail(HRESULT code, std::string reason, size_t pos) { throw Failure{code, std::move(reason), pos}; }

void SetLastError(const Failure& f, const char* body, size_t bodySize, bool text, bool compressed) {
  ParseError e;
  e.code = f.code;
  e.reason = f.reason;
  e.inBody = compressed;
  e.positioned = true;
  // The clamp keeps the newline count inside the body. Uncompressed offsets add back the 16-byte
  // header, so body position 10 becomes file byte 26; compressed ones stay relative to the
  // inflated body.
  size_t pos = std::min(f.pos, bodySize);
  e.offset = compressed ? pos : pos + 16;
  if (text && body) e.line = 1 + static_cast<unsigned>(std::count(body, body + pos, '\n'));
  g_lastError = std::move(e);
}

void SetLastError(HRESULT code, std::string reason) {
  ParseError e;
  e.code = code;
  e.reason = std::move(reason);
  g_lastError = std::move(e);
}

void SetLastErrorAt(HRESULT code, std::string reason, size_t fileOffset) {
  ParseError e;
  e.code = code;
  e.reason = std::move(reason);
  e.offset = fileOffset;
  e.positioned = true;
  g_lastError = std::move(e);
}

void ClearLastError() { g_lastError = ParseError{}; }

const ParseError& LastError() { return g_lastError; }

std::string ParseError::ToString() const {
  std::string where;
  // A nonzero line wins over a byte offset; without either, the reason stands alone.
  if (line) where = "line " + std::to_string(line) + ": ";
  else if (inBody) where = "byte " + std::to_string(offset) + " of the inflated body: ";
  else if (positioned) where = "byte " + std::to_string(offset) + ": ";
  return where + reason;
}

}  // namespace platform::dxfile
