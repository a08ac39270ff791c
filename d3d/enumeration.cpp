/*
 * Asks Direct3D 8 which full-screen modes, depth formats and multisample types the adapters offer,
 * and keeps one choice among them. Init creates the Direct3D object and runs Enumerate, which
 * fills the adapter table and picks the first entry's first mode. SelectMode can then change the
 * choice. Both finish with SyncSelection, which copies it into the selection that callers read.
 * The selecting methods index the tables unchecked, so they need a successful Init first. Failures
 * in Init end in ShowError.
 */
#include "d3d/enumeration.h"

#include <algorithm>
#include <cstdlib>

#include "app/saver_log.h"
#include "app/saver_message.h"
#include "platform/win32.h"

namespace {

// Working limits of the walk over one adapter's raw modes.
constexpr int kMaxRawModes = 100;
constexpr int kMaxFormats = 20;

constexpr D3DFORMAT kDepthFormats[] = {D3DFMT_D16, D3DFMT_D24X8, D3DFMT_D32};

// Orders by width, then height, smallest first. Formats do not count, so the order of two formats
// of one size is unspecified. The values are compared, not subtracted, because an unsigned
// difference would wrap.
int CompareModes(const void* a, const void* b) {
  const auto* x = static_cast<const D3DDISPLAYMODE*>(a);
  const auto* y = static_cast<const D3DDISPLAYMODE*>(b);
  if (x->Width != y->Width) return x->Width < y->Width ? -1 : 1;
  if (x->Height != y->Height) return x->Height < y->Height ? -1 : 1;
  return 0;
}

}  // namespace

// Direct3D 8 defines no multisample type 1. Skipping it lets 16 indexes cover everything: index 1
// gives type 2 and index 15 gives type 16.
D3DMULTISAMPLE_TYPE MultiSampleTypeAt(int index) {
  return static_cast<D3DMULTISAMPLE_TYPE>(index == 0 ? 0 : index + 1);
}

int BitClassOf(D3DFORMAT format) {
  return format == D3DFMT_A8R8G8B8 || format == D3DFMT_X8R8G8B8 ? 32 : 16;
}

HRESULT D3DEnumeration::Init(Direct3DFactory create) {
  direct3D = create(220);
  if (direct3D == nullptr) return ShowError(ErrNoDirect3D);
  // The first letter is the byte 0xD1 (a Cyrillic Es in code page 1251).
  if (log != nullptr) log->Write("\xD1reate D3D complete");

  const HRESULT result = Enumerate();
  if (SUCCEEDED(result)) {
    if (log != nullptr) log->Write("Enumerate Device List complete");
    return 0;
  }
  if (log != nullptr) log->Write("Cant Enumerate Device List");
  // After a failure Direct3D() returns null, and the object is gone before the message box waits
  // for the user.
  Release();
  return ShowError(result);
}

// Clearing the pointer makes a second call do nothing.
void D3DEnumeration::Release() {
  if (direct3D != nullptr) direct3D->Release();
  direct3D = nullptr;
}

// Each adapter is written into the next open entry, which counts only if a usable mode is found;
// otherwise the following adapter overwrites it. Table positions can therefore differ from
// Direct3D's ordinals: if adapter 0 has no usable mode, adapter 1 lands in entry 0.
HRESULT D3DEnumeration::Enumerate() {
  adapterCount = 0;
  const UINT ordinals = direct3D->GetAdapterCount();
  for (UINT a = 0; a < ordinals && adapterCount < kMaxAdapters; ++a) {
    AdapterInfo& info = adapters[adapterCount];
    direct3D->GetAdapterIdentifier(a, 0, &info.identifier);

    D3DDISPLAYMODE modes[kMaxRawModes];
    int modeTotal = 0;
    D3DFORMAT formats[kMaxFormats];
    int formatTotal = 0;
    const UINT rawModes = direct3D->GetAdapterModeCount(a);
    for (UINT m = 0; m < rawModes; ++m) {
      D3DDISPLAYMODE mode{};
      if (FAILED(direct3D->EnumAdapterModes(a, m, &mode))) continue;
      if (mode.Width < 640 || mode.Height < 400) continue;
      // Refresh rates are not kept: modes that differ only there are one entry.
      const bool known = std::any_of(modes, modes + modeTotal, [&](const D3DDISPLAYMODE& k) {
        return k.Width == mode.Width && k.Height == mode.Height && k.Format == mode.Format;
      });
      if (!known && modeTotal < kMaxRawModes) modes[modeTotal++] = mode;
      if (std::find(formats, formats + formatTotal, mode.Format) == formats + formatTotal &&
          formatTotal < kMaxFormats)
        formats[formatTotal++] = mode.Format;
    }
    // Sorting before the usable modes are copied makes entry 0 the smallest one, which is also the
    // default choice.
    std::qsort(modes, static_cast<size_t>(modeTotal), sizeof modes[0], CompareModes);

    direct3D->GetDeviceCaps(a, D3DDEVTYPE_HAL, &info.caps);
    info.deviceTypeName = "HAL";
    info.modeCount = 0;
    info.selectedMode = 0;
    info.selectedMultiSample = D3DMULTISAMPLE_NONE;
    std::fill(std::begin(info.multiSampleSupported), std::end(info.multiSampleSupported), 0);
    info.d16Supported = info.d24x8Supported = info.d32Supported = 0;

    bool usable[kMaxFormats] = {};
    for (int f = 0; f < formatTotal; ++f) {
      const D3DFORMAT format = formats[f];
      // The display and the back buffer share one format here, and FALSE asks about full-screen
      // use.
      usable[f] = SUCCEEDED(direct3D->CheckDeviceType(a, D3DDEVTYPE_HAL, format, format, FALSE));
      if (!usable[f]) continue;
      for (D3DFORMAT depth : kDepthFormats) {
        // A depth format has to exist on the device and also work together with this colour
        // format.
        if (FAILED(direct3D->CheckDeviceFormat(a, D3DDEVTYPE_HAL, format, D3DUSAGE_DEPTHSTENCIL,
                                               D3DRTYPE_SURFACE, depth)) ||
            FAILED(direct3D->CheckDepthStencilMatch(a, D3DDEVTYPE_HAL, format, format, depth)))
          continue;
        // These flags and the multisample table are collected over the whole adapter: one usable
        // colour format that passes is enough to set them.
        if (depth == D3DFMT_D16) info.d16Supported = 1;
        if (depth == D3DFMT_D24X8) info.d24x8Supported = 1;
        if (depth == D3DFMT_D32) info.d32Supported = 1;
      }
      for (int k = 0; k < kMultiSampleTableSize; ++k)
        if (SUCCEEDED(direct3D->CheckDeviceMultiSampleType(a, D3DDEVTYPE_HAL, format, FALSE, MultiSampleTypeAt(k))))
          info.multiSampleSupported[k] = 1;
    }

    for (int m = 0; m < modeTotal && info.modeCount < kMaxModes; ++m) {
      const int f = static_cast<int>(std::find(formats, formats + formatTotal, modes[m].Format) - formats);
      // Drops modes whose format did not fit into the format list or failed the device check.
      if (f == formatTotal || !usable[f]) continue;
      info.modes[info.modeCount++] = ModeEntry{modes[m].Width, modes[m].Height, modes[m].Format};
    }
    if (info.modeCount > 0) ++adapterCount;
  }
  if (adapterCount == 0) return ErrNoCompatibleDevices;

  currentAdapter = 0;
  AdapterInfo& current = adapters[currentAdapter];
  current.selectedMode = 0;
  current.selectedMultiSample = D3DMULTISAMPLE_NONE;
  // The deepest supported format wins: with D16 and D24X8 but no D32 this gives D24X8.
  current.depthFormat = current.d32Supported ? D3DFMT_D32 : current.d24x8Supported ? D3DFMT_D24X8 : D3DFMT_D16;
  SyncSelection();
  return 0;
}

// Multisample type and mode are looked up separately, and whichever is not found keeps its earlier
// value without any report. bits has to be 16 or 32, the two values BitClassOf returns; 800 x 600
// with 24 bits matches nothing. If several formats fit, the first in the table is taken.
void D3DEnumeration::SelectMode(UINT width, UINT height, int bits, D3DMULTISAMPLE_TYPE multisample) {
  AdapterInfo& info = adapters[currentAdapter];
  for (int k = 0; k < kMultiSampleTableSize; ++k) {
    if (MultiSampleTypeAt(k) == multisample && info.multiSampleSupported[k]) {
      info.selectedMultiSample = multisample;
      break;
    }
  }
  for (UINT i = 0; i < info.modeCount; ++i) {
    const ModeEntry& mode = info.modes[i];
    if (mode.width == width && mode.height == height && BitClassOf(mode.format) == bits) {
      info.selectedMode = i;
      break;
    }
  }
  SyncSelection();
}

// The selection is a copy. Code that changes the entry from CurrentAdapter() has to call this
// before the change shows in Selection().
void D3DEnumeration::SyncSelection() {
  const AdapterInfo& info = adapters[currentAdapter];
  const ModeEntry& mode = info.modes[info.selectedMode];
  selection.width = mode.width;
  selection.height = mode.height;
  selection.backBufferFormat = mode.format;
  selection.depthFormat = info.depthFormat;
  selection.multiSampleType = info.selectedMultiSample;
}

// Unknown codes get the generic text. Handing the code back lets a caller report and return in one
// statement.
HRESULT D3DEnumeration::ShowError(HRESULT code) {
  const char* message = "Generic application error.";
  if (code == ErrNoDirect3D)
    message =
        "Could not initialize Direct3D. You may\nwant to check that the latest version of\nDirectX is correctly "
        "installed on your\nsystem.";
  else if (code == ErrNoCompatibleDevices)
    message = "Could not find any compatible Direct3D\ndevices.";
  if (log != nullptr) log->Write(message);
  SaverMessageBox(nullptr, message, "Error!", MB_ICONERROR);
  return code;
}
