// The catalogue of what the display hardware can do in full-screen mode:
// qualifying adapters with their modes of at least 640 x 400, depth formats
// and multisample types, plus the current choice among them.
#pragma once

#include "platform/d3d8.h"

class SaverLog;

// The framework's own error codes.
inline constexpr HRESULT ErrNoDirect3D = static_cast<HRESULT>(0x82000001u);
inline constexpr HRESULT ErrNoCompatibleDevices = static_cast<HRESULT>(0x82000003u);

struct CurrentSelection {
  UINT width;
  UINT height;
  D3DFORMAT backBufferFormat;
  D3DFORMAT depthFormat;
  D3DMULTISAMPLE_TYPE multiSampleType;
};

struct ModeEntry {
  UINT width;
  UINT height;
  D3DFORMAT format;
};

inline constexpr int kMaxAdapters = 10;
inline constexpr int kMaxModes = 150;
inline constexpr int kMultiSampleTableSize = 16;

struct AdapterInfo {
  D3DADAPTER_IDENTIFIER8 identifier;
  D3DCAPS8 caps;
  const char* deviceTypeName;
  UINT modeCount;
  ModeEntry modes[kMaxModes];
  UINT selectedMode;
  D3DMULTISAMPLE_TYPE selectedMultiSample;
  int multiSampleSupported[kMultiSampleTableSize];
  D3DFORMAT depthFormat;
  int d16Supported;
  int d24x8Supported;
  int d32Supported;
};

// Index k of the table holds multisample type 0 for k = 0 and k + 1 otherwise.
D3DMULTISAMPLE_TYPE MultiSampleTypeAt(int index);

// 32 for A8R8G8B8 and X8R8G8B8, 16 for every other format (R8G8B8 included).
int BitClassOf(D3DFORMAT format);

typedef IDirect3D8* (*Direct3DFactory)(UINT sdkVersion);

class D3DEnumeration {
 public:
  explicit D3DEnumeration(SaverLog* runLog = nullptr) : log(runLog) {}

  // Creates the Direct3D object and builds the catalogue; 0 or an error code
  // whose message has been shown.
  HRESULT Init(Direct3DFactory create = Direct3DCreate8);
  void SelectMode(UINT width, UINT height, int bits, D3DMULTISAMPLE_TYPE multisample);
  void SyncSelection();
  // Logs and shows the message for an error code; returns the code.
  HRESULT ShowError(HRESULT code);

  // Releases the Direct3D object.
  void Release();

  IDirect3D8* Direct3D() const { return direct3D; }
  const CurrentSelection& Selection() const { return selection; }
  int AdapterCount() const { return adapterCount; }
  AdapterInfo& CurrentAdapter() { return adapters[currentAdapter]; }
  const AdapterInfo& Adapter(int index) const { return adapters[index]; }

 private:
  HRESULT Enumerate();

  CurrentSelection selection{};
  AdapterInfo adapters[kMaxAdapters]{};
  int adapterCount = 0;
  int currentAdapter = 0;
  IDirect3D8* direct3D = nullptr;
  SaverLog* log = nullptr;
};
