// libFuzzer target: any bytes as an archive, listed and then extracted entry
// by entry, with and without a password. Only clean results are allowed.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "media/media.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 0xFFFFFFFFu) return 0;
  MediaBlob blob{data, DWORD(size), 0};
  MediaFileInfo* head = nullptr;
  ListMediaFiles(&blob, &head);
  int n = 0;
  for (MediaFileInfo* e = head; e && n < 4; e = e->next, n++) {
    BYTE* out = nullptr;
    DWORD outSize = 0;
    if (ExtractMediaFile(&out, &outSize, e->fileName, &blob, (n & 1) ? "password" : nullptr) && outSize && !out)
      std::abort();
    std::free(out);
  }
  FreeMediaFileList(head);
  BYTE* out = nullptr;
  DWORD outSize = 0;
  ExtractMediaFile(&out, &outSize, "Cam_Tracks.bin", &blob, "ZK");
  std::free(out);
  return 0;
}
