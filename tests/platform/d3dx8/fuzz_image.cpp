// libFuzzer target over the image decoders: any bytes through DecodeImage, and a DDS on
// through the whole texture path (decode, mip chain, the raw or converted copy into each
// level) on a headless device, in the file's own format and in A8R8G8B8. What decodes has
// levels of the sizes it states. Built twice: with this system's decoders and with the
// Windows build's (stb_image for PNG and JPEG), which only this target runs under the
// sanitizers.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "platform/d3dx8.h"
#include "platform/d3dx8/image.h"
#include "tests/support/test_device.h"

namespace d = platform::d3dx8;

namespace {

void Check(const d::DecodedImage& image) {
  if (image.levels.empty() || image.levels[0].width != image.width || image.levels[0].height != image.height)
    std::abort();
  for (const d::Surface& level : image.levels)
    if (level.pixels.size() != static_cast<size_t>(level.width) * level.height) std::abort();
}

#ifdef VELMORA_FUZZ_TEXTURES
IDirect3DDevice8* Device() {
  // One device for the whole run, made at the first DDS and never released: the GL driver
  // stays loaded to the end, so the leak check can name its allocations (and pass them).
  static velmora::test::TestDevice* const window = new velmora::test::TestDevice(16, 16);
  return window->device;
}

void CreateTextures(const uint8_t* data, size_t size) {
  IDirect3DDevice8* device = Device();
  if (device == nullptr) return;
  for (const D3DFORMAT format : {D3DFMT_UNKNOWN, D3DFMT_A8R8G8B8}) {
    IDirect3DTexture8* texture = nullptr;
    if (SUCCEEDED(D3DXCreateTextureFromFileInMemoryEx(device, data, static_cast<UINT>(size), D3DX_DEFAULT, D3DX_DEFAULT,
                                                      D3DX_DEFAULT, 0, format, D3DPOOL_MANAGED, D3DX_DEFAULT,
                                                      D3DX_DEFAULT, 0, nullptr, nullptr, &texture)))
      texture->Release();
  }
}
#endif

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  setenv("SDL_VIDEODRIVER", "offscreen", 0);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  d::DecodedImage image;
  if (SUCCEEDED(d::DecodeImage(data, size, &image))) Check(image);
#ifdef VELMORA_FUZZ_TEXTURES
  if (size >= 4 && std::memcmp(data, "DDS ", 4) == 0) CreateTextures(data, size);
#endif
  return 0;
}
