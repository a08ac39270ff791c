// Solid resource archives decoded once per run (see archive_context.h).
#include <cstdlib>
#include <cstring>

#include "media/archive_context.h"

namespace media_internal {

namespace {

ArchiveContext& g = g_archive;

// One entry per mapped resource; a module has a handful.
std::vector<DecodedArchive>& Archives() {
  static std::vector<DecodedArchive> archives;
  return archives;
}

// Decodes every entry in archive order, as far as a walk gets. False when the
// archive must be walked per request instead.
bool DecodeWhole(DecodedArchive* archive) {
  if (!OpenArchive() || !IsSolidArchive()) return false;
  while (NextFileHeader() == Block::kFile) {
    if (g.fileHeader.headFlags & kMediaEntryEncrypted) return false;
    DecodedMember member{g.headerName, false, {}};
    g.output = nullptr;
    const bool goesOn = DecodeCurrentEntry(true, &member.good);
    if (member.good) member.bytes.assign(g.output, g.output + g.deliveredCount);
    std::free(g.output);
    g.output = nullptr;
    archive->members.push_back(std::move(member));
    if (!goesOn) break;
    g.blob->offset = g.nextBlockPos;
  }
  return true;
}

}  // namespace

void NoteResourceArchive(const BYTE* data, DWORD size) {
  for (const DecodedArchive& archive : Archives())
    if (archive.data == data && archive.size == size) return;
  Archives().push_back({data, size, DecodedArchive::State::kPending, {}});
}

void ForgetResourceArchive(const BYTE* data, DWORD size) {
  std::erase_if(Archives(), [&](const DecodedArchive& archive) { return archive.data == data && archive.size == size; });
}

const DecodedArchive* DecodedResourceArchive(MediaBlob* blob) {
  for (DecodedArchive& archive : Archives()) {
    if (archive.data != blob->data || archive.size != blob->size) continue;
    if (archive.state == DecodedArchive::State::kPending) {
      const bool decoded = DecodeWhole(&archive);
      // The window goes now; the password stays for the request's own walk.
      std::free(g.window);
      g.window = nullptr;
      g.encryption = 0;
      if (!decoded) archive.members.clear();
      archive.state = decoded ? DecodedArchive::State::kDecoded : DecodedArchive::State::kWalkEachTime;
    }
    return archive.state == DecodedArchive::State::kDecoded ? &archive : nullptr;
  }
  return nullptr;
}

bool CopyDecodedMember(const DecodedArchive& archive) {
  for (const DecodedMember& member : archive.members) {
    if (!NamesMatch(g.wantedName, member.name.c_str())) continue;
    if (!member.good) return false;
    g.output = static_cast<uint8_t*>(std::malloc(member.bytes.empty() ? 1 : member.bytes.size()));
    if (!g.output) return false;
    if (!member.bytes.empty()) std::memcpy(g.output, member.bytes.data(), member.bytes.size());
    g.deliveredCount = static_cast<uint32_t>(member.bytes.size());
    return true;
  }
  return false;
}

}  // namespace media_internal
