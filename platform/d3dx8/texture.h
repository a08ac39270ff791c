// D3DX8 texture creation from image files (JPEG, PNG, BMP, TGA, DDS) in memory or on disk.
#pragma once

#include "platform/d3d8.h"
#include "platform/d3dx8/errors.h"

#define D3DX_DEFAULT 0xFFFFFFFFu

// Filters: the low byte chooses the kind, the high bits modify it.
#define D3DX_FILTER_NONE 0x1u
#define D3DX_FILTER_POINT 0x2u
#define D3DX_FILTER_LINEAR 0x3u
#define D3DX_FILTER_TRIANGLE 0x4u
#define D3DX_FILTER_BOX 0x5u
#define D3DX_FILTER_MIRROR_U 0x10000u
#define D3DX_FILTER_MIRROR_V 0x20000u
#define D3DX_FILTER_MIRROR_W 0x40000u
#define D3DX_FILTER_MIRROR 0x70000u
#define D3DX_FILTER_DITHER 0x80000u

enum D3DXIMAGE_FILEFORMAT : DWORD {
  D3DXIFF_BMP = 0,
  D3DXIFF_JPG = 1,
  D3DXIFF_TGA = 2,
  D3DXIFF_PNG = 3,
  D3DXIFF_DDS = 4,
  D3DXIFF_PPM = 5,
  D3DXIFF_DIB = 6,
  D3DXIFF_FORCE_DWORD = 0x7fffffff
};

struct D3DXIMAGE_INFO {
  UINT Width;
  UINT Height;
  UINT Depth;
  UINT MipLevels;
  D3DFORMAT Format;
  D3DRESOURCETYPE ResourceType;
  D3DXIMAGE_FILEFORMAT ImageFileFormat;
};

// Adjusts a request to what the device can create: 0 or D3DX_DEFAULT sizes become 256,
// sizes round up to powers of two on devices that need them and shrink to the device's
// maximum, 0 or D3DX_DEFAULT levels mean the full chain, and an unsupported format becomes
// the closest one the device takes.
HRESULT WINAPI D3DXCheckTextureRequirements(LPDIRECT3DDEVICE8 pDevice, UINT* pWidth, UINT* pHeight,
                                            UINT* pNumMipLevels, DWORD Usage, D3DFORMAT* pFormat, D3DPOOL Pool);

HRESULT WINAPI D3DXCreateTexture(LPDIRECT3DDEVICE8 pDevice, UINT Width, UINT Height, UINT MipLevels, DWORD Usage,
                                 D3DFORMAT Format, D3DPOOL Pool, LPDIRECT3DTEXTURE8* ppTexture);

// Width and height 0 or D3DX_DEFAULT take the file's size rounded up to powers of two;
// format D3DFMT_UNKNOWN the file's
// format; mip levels 0 or D3DX_DEFAULT a full chain, made with MipFilter (the file's own
// levels are used where a DDS file carries them at the size made). Filter and MipFilter
// D3DX_DEFAULT are D3DX_FILTER_TRIANGLE | D3DX_FILTER_DITHER and D3DX_FILTER_BOX. ColorKey
// (ARGB, 0 for none) turns matching pixels into transparent black. Data that is not an
// image gives D3DXERR_INVALIDDATA.
HRESULT WINAPI D3DXCreateTextureFromFileInMemoryEx(LPDIRECT3DDEVICE8 pDevice, LPCVOID pSrcData, UINT SrcDataSize,
                                                   UINT Width, UINT Height, UINT MipLevels, DWORD Usage,
                                                   D3DFORMAT Format, D3DPOOL Pool, DWORD Filter, DWORD MipFilter,
                                                   D3DCOLOR ColorKey, D3DXIMAGE_INFO* pSrcInfo,
                                                   PALETTEENTRY* pPalette, LPDIRECT3DTEXTURE8* ppTexture);

// The Ex form with every option at its default and the managed pool.
HRESULT WINAPI D3DXCreateTextureFromFileInMemory(LPDIRECT3DDEVICE8 pDevice, LPCVOID pSrcData, UINT SrcDataSize,
                                                 LPDIRECT3DTEXTURE8* ppTexture);

HRESULT WINAPI D3DXCreateTextureFromFileExA(LPDIRECT3DDEVICE8 pDevice, LPCSTR pSrcFile, UINT Width, UINT Height,
                                            UINT MipLevels, DWORD Usage, D3DFORMAT Format, D3DPOOL Pool,
                                            DWORD Filter, DWORD MipFilter, D3DCOLOR ColorKey,
                                            D3DXIMAGE_INFO* pSrcInfo, PALETTEENTRY* pPalette,
                                            LPDIRECT3DTEXTURE8* ppTexture);

HRESULT WINAPI D3DXCreateTextureFromFileA(LPDIRECT3DDEVICE8 pDevice, LPCSTR pSrcFile, LPDIRECT3DTEXTURE8* ppTexture);
