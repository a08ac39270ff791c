// libFuzzer target: any bytes as an archive, listed, then its first entry extracted
// without a password and its last with one (in a solid archive that decodes every
// entry); with nothing listed, a name looked up all the same. Only clean results are
// allowed. Each call allocates the reader's 1 MiB window, so calls are few.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "media/media.h"

namespace {

void Extract(MediaBlob* blob, const char* name, const char* password) {
  BYTE* out = nullptr;
  DWORD outSize = 0;
  if (ExtractMediaFile(&out, &outSize, name, blob, password) && outSize && !out) std::abort();
  std::free(out);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 0xFFFFFFFFu) return 0;
  MediaBlob blob{data, DWORD(size), 0};
  MediaFileInfo* head = nullptr;
  ListMediaFiles(&blob, &head);
  if (head) {
    MediaFileInfo* last = head;
    while (last->next) last = last->next;
    Extract(&blob, head->fileName, nullptr);
    if (last != head) Extract(&blob, last->fileName, "password");
  } else {
    Extract(&blob, "Cam_Tracks.bin", "ZK");
  }
  FreeMediaFileList(head);
  return 0;
}
