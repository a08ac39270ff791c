// libFuzzer target: any bytes as an archive, listed, then its first entry extracted
// without a password and its last with one (in a solid archive that decodes every
// entry); with nothing listed, a name looked up all the same. Only clean results are
// allowed. The same requests are then made of the bytes as a resource archive of the
// module, which decodes a solid archive whole once and serves every request from that:
// both ways must give the same answers. Each walk allocates the reader's 1 MiB window,
// so calls are few.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "media/archive_context.h"
#include "media/media.h"

namespace {

struct Answer {
  bool ok = false;
  std::vector<BYTE> bytes;
  bool operator==(const Answer&) const = default;
};

Answer Extract(MediaBlob* blob, const std::string& name, const char* password) {
  BYTE* out = nullptr;
  DWORD outSize = 0;
  Answer answer;
  answer.ok = ExtractMediaFile(&out, &outSize, name.c_str(), blob, password) != 0;
  if (answer.ok && outSize && !out) std::abort();
  if (answer.ok) answer.bytes.assign(out, out + outSize);
  std::free(out);
  return answer;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 0xFFFFFFFFu) return 0;
  MediaBlob blob{data, DWORD(size), 0};
  MediaFileInfo* head = nullptr;
  ListMediaFiles(&blob, &head);
  struct Request {
    std::string name;
    const char* password;
  };
  std::vector<Request> requests;
  if (head) {
    MediaFileInfo* last = head;
    while (last->next) last = last->next;
    requests.push_back({head->fileName, nullptr});
    if (last != head) requests.push_back({last->fileName, "password"});
  } else {
    requests.push_back({"Cam_Tracks.bin", "ZK"});
  }
  FreeMediaFileList(head);

  std::vector<Answer> walked;
  for (const Request& r : requests) walked.push_back(Extract(&blob, r.name, r.password));
  media_internal::NoteResourceArchive(data, DWORD(size));
  for (std::size_t i = 0; i < requests.size(); ++i)
    if (!(Extract(&blob, requests[i].name, requests[i].password) == walked[i])) std::abort();
  media_internal::ForgetResourceArchive(data, DWORD(size));
  return 0;
}
