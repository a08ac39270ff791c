// Texture creation: decode the file, fit the request to the device, then fill each level,
// resampling the top level with the image filter and each further level from the one above
// it with the mip filter (or taking the file's own level when a DDS chain matches).
#include "platform/d3dx8/texture.h"

#include <algorithm>
#include <cstring>
#include <fstream>
#include <iterator>
#include <new>
#include <vector>

#include "platform/d3dx8/image.h"

namespace d = platform::d3dx8;

namespace {

// 300 becomes 512, 256 stays and 0 gives 1. Above 0x80000000 the result stays there, because one
// more shift would make p zero and the loop endless.
UINT RoundUpToPowerOfTwo(UINT v) {
  UINT p = 1;
  while (p < v && p < 0x80000000u) p <<= 1;
  return p;
}

// Halves both sides, holding each at one, until both are one: 8x2, 4x1, 2x1, 1x1 makes four
// levels.
UINT FullChain(UINT width, UINT height) {
  UINT levels = 1;
  while (width > 1 || height > 1) {
    width = std::max(1u, width / 2);
    height = std::max(1u, height / 2);
    ++levels;
  }
  return levels;
}

// A format passes only if the device can use it for textures under its current display mode and
// this library can also write pixels in it.
bool FormatAccepted(IDirect3DDevice8* device, DWORD usage, D3DFORMAT format) {
  IDirect3D8* d3d = nullptr;
  if (FAILED(device->GetDirect3D(&d3d)) || !d3d) return false;
  D3DDEVICE_CREATION_PARAMETERS params{};
  D3DDISPLAYMODE mode{};
  // Each query runs only if the one before succeeded, so CheckDeviceFormat never sees unfilled
  // parameters.
  bool ok = SUCCEEDED(device->GetCreationParameters(&params)) && SUCCEEDED(device->GetDisplayMode(&mode));
  ok = ok && SUCCEEDED(d3d->CheckDeviceFormat(params.AdapterOrdinal, params.DeviceType, mode.Format, usage,
                                                D3DRTYPE_TEXTURE, format));
  // Releases the reference from GetDirect3D, whether or not the queries succeeded.
  d3d->Release();
  return ok && d::IsWritableFormat(format);
}

// The first format of the candidates the device accepts, keeping alpha when the request has it.
D3DFORMAT ClosestFormat(IDirect3DDevice8* device, DWORD usage, D3DFORMAT wanted) {
  if (FormatAccepted(device, usage, wanted)) return wanted;
  static const D3DFORMAT kWithAlpha[] = {D3DFMT_A8R8G8B8, D3DFMT_A4R4G4B4, D3DFMT_A1R5G5B5, D3DFMT_X8R8G8B8,
                                         D3DFMT_R5G6B5};
  static const D3DFORMAT kOpaque[] = {D3DFMT_X8R8G8B8, D3DFMT_R5G6B5, D3DFMT_X1R5G5B5, D3DFMT_A8R8G8B8,
                                      D3DFMT_A1R5G5B5};
  const bool alpha = d::FormatHasAlpha(wanted);
  const D3DFORMAT* list = alpha ? kWithAlpha : kOpaque;
  // Both lists have five entries, which this bound relies on: change them together.
  for (size_t i = 0; i < 5; ++i)
    if (FormatAccepted(device, usage, list[i])) return list[i];
  return D3DFMT_A8R8G8B8;
}

// An empty file counts as success with no bytes, so the caller has to check for that.
HRESULT ReadFile(LPCSTR path, std::vector<char>* bytes) {
  if (!path) return D3DERR_INVALIDCALL;
  std::ifstream in(path, std::ios::binary);
  if (!in) return D3DERR_INVALIDCALL;
  bytes->assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  return S_OK;
}

}  // namespace

HRESULT WINAPI D3DXCheckTextureRequirements(LPDIRECT3DDEVICE8 pDevice, UINT* pWidth, UINT* pHeight,
                                            UINT* pNumMipLevels, DWORD Usage, D3DFORMAT* pFormat, D3DPOOL) {
  if (!pDevice) return D3DERR_INVALIDCALL;
  D3DCAPS8 caps{};
  HRESULT hr = pDevice->GetDeviceCaps(&caps);
  if (FAILED(hr)) return hr;
  // A missing pointer, zero and D3DX_DEFAULT all stand for 256.
  UINT width = pWidth && *pWidth && *pWidth != D3DX_DEFAULT ? *pWidth : 256;
  UINT height = pHeight && *pHeight && *pHeight != D3DX_DEFAULT ? *pHeight : 256;
  // The order of the steps matters. 300x100 is rounded to 512x128, then squared to 512x512, and a
  // device limit of 256 finally cuts it to 256x256. Squaring takes the larger side, so it keeps a
  // power of two, and the limits come last so that nothing grows past them again.
  if (caps.TextureCaps & D3DPTEXTURECAPS_POW2) {
    width = RoundUpToPowerOfTwo(width);
    height = RoundUpToPowerOfTwo(height);
  }
  if (caps.TextureCaps & D3DPTEXTURECAPS_SQUAREONLY) width = height = std::max(width, height);
  if (caps.MaxTextureWidth) width = std::min<UINT>(width, caps.MaxTextureWidth);
  if (caps.MaxTextureHeight) height = std::min<UINT>(height, caps.MaxTextureHeight);
  if (pWidth) *pWidth = width;
  if (pHeight) *pHeight = height;
  if (pNumMipLevels) {
    // Counted from the final size, so it must come after the adjustments above. Zero or
    // D3DX_DEFAULT asks for the full chain, and a larger request is cut to it.
    const UINT chain = FullChain(width, height);
    UINT levels = *pNumMipLevels == 0 || *pNumMipLevels == D3DX_DEFAULT ? chain : std::min(*pNumMipLevels, chain);
    if (!(caps.TextureCaps & D3DPTEXTURECAPS_MIPMAP)) levels = 1;
    *pNumMipLevels = levels;
  }
  if (pFormat) {
    const D3DFORMAT wanted = *pFormat == D3DFMT_UNKNOWN ? D3DFMT_A8R8G8B8 : *pFormat;
    *pFormat = ClosestFormat(pDevice, Usage, wanted);
  }
  return S_OK;
}

HRESULT WINAPI D3DXCreateTexture(LPDIRECT3DDEVICE8 pDevice, UINT Width, UINT Height, UINT MipLevels, DWORD Usage,
                                 D3DFORMAT Format, D3DPOOL Pool, LPDIRECT3DTEXTURE8* ppTexture) try {
  if (!pDevice || !ppTexture) return D3DERR_INVALIDCALL;
  *ppTexture = nullptr;
  // Adjusts the parameters in place, so the call below passes on what the device can take instead
  // of what was asked.
  HRESULT hr = D3DXCheckTextureRequirements(pDevice, &Width, &Height, &MipLevels, Usage, &Format, Pool);
  if (FAILED(hr)) return hr;
  return pDevice->CreateTexture(Width, Height, MipLevels, Usage, Format, Pool, ppTexture);
} catch (const std::bad_alloc&) {
  return E_OUTOFMEMORY;
}

HRESULT WINAPI D3DXCreateTextureFromFileInMemoryEx(LPDIRECT3DDEVICE8 pDevice, LPCVOID pSrcData, UINT SrcDataSize,
                                                   UINT Width, UINT Height, UINT MipLevels, DWORD Usage,
                                                   D3DFORMAT Format, D3DPOOL Pool, DWORD Filter, DWORD MipFilter,
                                                   D3DCOLOR ColorKey, D3DXIMAGE_INFO* pSrcInfo, PALETTEENTRY*,
                                                   LPDIRECT3DTEXTURE8* ppTexture) try {
  if (!pDevice || !pSrcData || !SrcDataSize || !ppTexture) return D3DERR_INVALIDCALL;
  *ppTexture = nullptr;
  // Defaults are replaced before the range check, which D3DX_DEFAULT itself would not pass.
  if (Filter == D3DX_DEFAULT) Filter = D3DX_FILTER_TRIANGLE | D3DX_FILTER_DITHER;
  if (MipFilter == D3DX_DEFAULT) MipFilter = D3DX_FILTER_BOX;
  // The low byte holds the kind of filter and is checked; the higher bits are flags, such as
  // dithering, and pass through. A kind of zero is refused.
  if ((Filter & 0xff) < D3DX_FILTER_NONE || (Filter & 0xff) > D3DX_FILTER_BOX ||
      (MipFilter & 0xff) < D3DX_FILTER_NONE || (MipFilter & 0xff) > D3DX_FILTER_BOX)
    return D3DERR_INVALIDCALL;

  d::DecodedImage image;
  HRESULT hr = d::DecodeImage(pSrcData, SrcDataSize, &image);
  if (FAILED(hr)) return hr;
  // Describes the file, not the texture, and is filled before the texture is created, so it is set
  // even if creation fails.
  if (pSrcInfo)
    *pSrcInfo = D3DXIMAGE_INFO{image.width, image.height, 1, static_cast<UINT>(image.levels.size()),
                               static_cast<D3DFORMAT>(image.fileFormat), D3DRTYPE_TEXTURE,
                               static_cast<D3DXIMAGE_FILEFORMAT>(image.fileType)};

  // A size taken from the file is rounded up to a power of two, as D3DX does.
  UINT width = Width == 0 || Width == D3DX_DEFAULT ? RoundUpToPowerOfTwo(image.width) : Width;
  // A 300x200 file asks for 512x256. A size given by the caller is not rounded here, only by the
  // requirements check if the device demands it.
  UINT height = Height == 0 || Height == D3DX_DEFAULT ? RoundUpToPowerOfTwo(image.height) : Height;
  D3DFORMAT format = Format == D3DFMT_UNKNOWN ? static_cast<D3DFORMAT>(image.fileFormat) : Format;
  hr = D3DXCheckTextureRequirements(pDevice, &width, &height, &MipLevels, Usage, &format, Pool);
  if (FAILED(hr)) return hr;
  LPDIRECT3DTEXTURE8 texture = nullptr;
  hr = pDevice->CreateTexture(width, height, MipLevels, Usage, format, Pool, &texture);
  if (FAILED(hr)) return hr;

  // A key of zero means none. It is applied before any resampling, so the filters work on keyed
  // pixels.
  if (ColorKey)
    for (d::Surface& level : image.levels) d::ApplyColorKey(&level, ColorKey);
  // The file's chain serves when its top level is the size made.
  const bool fileChain = image.width == width && image.height == height;
  // The key changes only the decoded surfaces, not the file's raw bytes, so raw copying is ruled
  // out when one is given.
  const bool rawCopy = fileChain && image.fileFormat == static_cast<DWORD>(format) && !ColorKey;

  const DWORD levels = texture->GetLevelCount();
  // Carries the last level from one round to the next. If the file has three levels and the
  // texture five, levels 0 to 2 come from the file, 3 is made from 2, and 4 from 3.
  d::Surface current;
  for (DWORD level = 0; level < levels; ++level) {
    D3DSURFACE_DESC desc{};
    texture->GetLevelDesc(level, &desc);
    const bool fromFile = fileChain && level < image.levels.size();
    if (fromFile)
      current = image.levels[level];
    else if (level == 0)
      current = d::Resample(image.levels[0], desc.Width, desc.Height, Filter);
    else
      current = d::Resample(current, desc.Width, desc.Height, MipFilter);

    D3DLOCKED_RECT locked{};
    hr = texture->LockRect(level, &locked, nullptr, 0);
    if (FAILED(hr)) break;
    auto* bits = static_cast<uint8_t*>(locked.pBits);
    const size_t rowBytes = d::FormatRowBytes(format, desc.Width);
    const UINT rows = d::FormatRowCount(format, desc.Height);
    // The file's bytes serve only as a whole level of exactly this format and size.
    if (rawCopy && fromFile && level < image.rawLevels.size() && image.rawLevels[level].size() == rowBytes * rows) {
      // Copied row by row because the texture's pitch may be larger than the bytes in a row.
      for (UINT r = 0; r < rows; ++r)
        std::memcpy(bits + static_cast<size_t>(r) * locked.Pitch, image.rawLevels[level].data() + r * rowBytes, rowBytes);
    } else if (!d::ConvertSurface(current, format, bits, static_cast<size_t>(locked.Pitch))) {
      hr = D3DERR_INVALIDCALL;
    }
    // Unlocked before the failure check, so a failed conversion doesn't leave the level locked.
    texture->UnlockRect(level);
    if (FAILED(hr)) break;
  }
  if (FAILED(hr)) {
    // A failed lock or conversion at any level ends here: the partly filled texture is dropped and
    // the caller's pointer stays null.
    texture->Release();
    return hr;
  }
  *ppTexture = texture;
  return S_OK;
} catch (const std::bad_alloc&) {
  return E_OUTOFMEMORY;
}

HRESULT WINAPI D3DXCreateTextureFromFileInMemory(LPDIRECT3DDEVICE8 pDevice, LPCVOID pSrcData, UINT SrcDataSize,
                                                 LPDIRECT3DTEXTURE8* ppTexture) {
  // Takes size and format from the file, with a full mip chain, default filters and no colour key.
  return D3DXCreateTextureFromFileInMemoryEx(pDevice, pSrcData, SrcDataSize, D3DX_DEFAULT, D3DX_DEFAULT, D3DX_DEFAULT,
                                             0, D3DFMT_UNKNOWN, D3DPOOL_MANAGED, D3DX_DEFAULT, D3DX_DEFAULT, 0,
                                             nullptr, nullptr, ppTexture);
}

HRESULT WINAPI D3DXCreateTextureFromFileExA(LPDIRECT3DDEVICE8 pDevice, LPCSTR pSrcFile, UINT Width, UINT Height,
                                            UINT MipLevels, DWORD Usage, D3DFORMAT Format, D3DPOOL Pool,
                                            DWORD Filter, DWORD MipFilter, D3DCOLOR ColorKey,
                                            D3DXIMAGE_INFO* pSrcInfo, PALETTEENTRY* pPalette,
                                            LPDIRECT3DTEXTURE8* ppTexture) try {
  // Cleared here as well, because reading the file can fail before the in-memory function gets to
  // do it.
  if (ppTexture) *ppTexture = nullptr;
  std::vector<char> bytes;
  const HRESULT hr = ReadFile(pSrcFile, &bytes);
  if (FAILED(hr)) return hr;
  // An empty file is reported as bad data; passed on, its zero size would come back as an invalid
  // call.
  if (bytes.empty()) return D3DXERR_INVALIDDATA;
  return D3DXCreateTextureFromFileInMemoryEx(pDevice, bytes.data(), static_cast<UINT>(bytes.size()), Width, Height,
                                             MipLevels, Usage, Format, Pool, Filter, MipFilter, ColorKey, pSrcInfo,
                                             pPalette, ppTexture);
} catch (const std::bad_alloc&) {
  return E_OUTOFMEMORY;
}

HRESULT WINAPI D3DXCreateTextureFromFileA(LPDIRECT3DDEVICE8 pDevice, LPCSTR pSrcFile, LPDIRECT3DTEXTURE8* ppTexture) {
  return D3DXCreateTextureFromFileExA(pDevice, pSrcFile, D3DX_DEFAULT, D3DX_DEFAULT, D3DX_DEFAULT, 0, D3DFMT_UNKNOWN,
                                      D3DPOOL_MANAGED, D3DX_DEFAULT, D3DX_DEFAULT, 0, nullptr, nullptr, ppTexture);
}
