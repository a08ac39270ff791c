// libFuzzer target over the X-file reader: any bytes, as a file or as a
// template block, walked through every object, member, child and reference.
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
  DXFILELOADMEMORY mem{const_cast<uint8_t*>(data), static_cast<DWORD>(size)};
  IDirectXFileEnumObject* en = nullptr;
  if (SUCCEEDED(file->CreateEnumObject(&mem, DXFILELOAD_FROMMEMORY, &en))) {
    // Whole-object data of every top-level object, and every reference resolved.
    IDirectXFileData* d = nullptr;
    while (SUCCEEDED(en->GetNextDataObject(&d))) {
      DWORD n = 0;
      void* p = nullptr;
      if (SUCCEEDED(d->GetData(nullptr, &n, &p)) && n) {
        volatile uint8_t sink = static_cast<uint8_t*>(p)[n - 1];
        (void)sink;
      }
      IDirectXFileObject* child = nullptr;
      while (SUCCEEDED(d->GetNextObject(&child))) {
        IDirectXFileDataReference* ref = nullptr;
        if (SUCCEEDED(child->QueryInterface(IID_IDirectXFileDataReference, reinterpret_cast<void**>(&ref)))) {
          IDirectXFileData* target = nullptr;
          if (SUCCEEDED(ref->Resolve(&target))) target->Release();
          ref->Release();
        }
        child->Release();
      }
      d->Release();
    }
    en->Release();
  }
  file->Release();
  return 0;
}
