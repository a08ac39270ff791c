// Maps a "MediaData" resource of the running module into a MediaBlob.
#include "media/archive_context.h"
#include "media/media.h"

// Clears the fields before the lookup, so a failed step leaves an empty blob; on success it
// registers the mapped bytes with NoteResourceArchive, so that DecodedResourceArchive can later
// find a record for them.
void LoadMediaBlob(MediaBlob* blob, int id) {
  if (!blob) return;
  blob->data = nullptr;
  blob->size = 0;
  blob->offset = 0;
  HMODULE module = GetModuleHandleA(nullptr);
  HRSRC info = FindResourceA(module, MAKEINTRESOURCEA(id), "MediaData");
  if (!info) return;
  HGLOBAL handle = LoadResource(module, info);
  const BYTE* data = handle ? static_cast<const BYTE*>(LockResource(handle)) : nullptr;
  if (!data) return;
  blob->data = data;
  blob->size = SizeofResource(module, info);
  media_internal::NoteResourceArchive(blob->data, blob->size);
}
