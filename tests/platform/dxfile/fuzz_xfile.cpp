// libFuzzer target over the X-file reader: any bytes as a file, walked through every
// object, member, child and reference by the summary, and as a template block.
#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/dxfile.h"
#include "tools/velmora3d-xfile/xfile_summary.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  velmora::xfile::Summary summary;
  std::string error;
  velmora::xfile::Summarize(data, size, &summary, &error);

  IDirectXFile* file = nullptr;
  if (FAILED(DirectXFileCreate(&file))) return 0;
  file->RegisterTemplates(const_cast<uint8_t*>(data), static_cast<DWORD>(size));
  file->Release();
  return 0;
}
