// Internal failure type of the X-file reader: thrown inside, turned into an
// HRESULT and the thread's last-error record at each interface entry point.
#pragma once

#include <string>

#include "platform/dxfile.h"

namespace platform::dxfile {

struct Failure {
  HRESULT code;
  std::string reason;
  size_t pos;  // byte offset in the token body (after the 16-byte header)
};

[[noreturn]] void Fail(HRESULT code, std::string reason, size_t pos);

// Records a failure as the thread's last error; `body` is the token body the
// position counts in (to work out a line for text), `headerBytes` is 16 when
// positions map straight onto file offsets.
void SetLastError(const Failure& f, const char* body, size_t bodySize, bool text, bool compressed);
void SetLastError(HRESULT code, std::string reason);
void SetLastErrorAt(HRESULT code, std::string reason, size_t fileOffset);
void ClearLastError();

}  // namespace platform::dxfile
