// "AllMonitors": the room on every monitor of the full-screen saver. Each further
// monitor gets a device of its own on its own adapter (a full-screen device serves one
// adapter), with its own vertex-buffer pool and texture store, and flies its own track.
// The framework's operations run unchanged for each room: EnterRoom hands them the
// room's device side, LeaveRoom gives the first monitor's back.
#include <algorithm>
#include <string>
#include <utility>

#include "app/room_saver.h"
#include "d3d/gamma.h"
#include "effects/random.h"
#include "platform/host.h"

namespace {

// The adapter showing `monitor`, or 0 when none does.
UINT AdapterOfMonitor(IDirect3D8* direct3D, HMONITOR monitor) {
  const UINT count = direct3D->GetAdapterCount();
  for (UINT adapter = 0; adapter < count; ++adapter)
    if (direct3D->GetAdapterMonitor(adapter) == monitor) return adapter;
  return 0;
}

// Choices of a first track for a further room before it takes one another room flies.
constexpr int kFirstTrackTries = 64;

}  // namespace

HRESULT CRoomSaver::PostLoad(IDirect3DDevice8*) {
  if (mode == Full && settings.allMonitors) OpenOtherRooms();
  return 0;
}

void CRoomSaver::SwapDeviceSide(MonitorRoom& other) {
  std::swap(device, other.device);
  std::swap(presentParameters, other.presentParameters);
  std::swap(glyphTextures, other.glyphTextures);
  std::swap(overlayQuadId, other.overlayQuadId);
  std::swap(presentedFrameParity, other.presentedFrameParity);
}

void CRoomSaver::EnterRoom(MonitorRoom& other) {
  SwapDeviceSide(other);
  VertexBufferPool::Select(other.pool.get());
  SelectTextureStore(other.store);
  room = &other;
}

void CRoomSaver::LeaveRoom(MonitorRoom& other) {
  SwapDeviceSide(other);
  VertexBufferPool::Select(nullptr);
  SelectTextureStore(nullptr);
  room = &firstRoom;
}

void CRoomSaver::OpenOtherRooms() {
  IDirect3D8* direct3D = enumeration.Direct3D();
  if (direct3D == nullptr) return;
  for (int i = 0; i < monitorCount && !platform::host::EndRequested(); ++i) {
    const HWND window = monitors[i].window;
    if (window == nullptr || window == mainWindow) continue;
    auto other = std::make_unique<MonitorRoom>();
    other->window = window;
    other->pool = std::make_unique<VertexBufferPool>();
    other->store = NewTextureStore();
    for (TextureRecord& glyph : other->glyphTextures) glyph.index = -1;
    // The scene's constructor seeds the process's generator from the clock, which would
    // replay the first room's draws: the generator goes on from where it was instead.
    const unsigned int next = static_cast<unsigned int>(crt::rand()) << 15 | static_cast<unsigned int>(crt::rand());
    other->scene = new CRoomScene();
    crt::srand(next);

    EnterRoom(*other);
    const bool created = CreateD3DDevice(window, AdapterOfMonitor(direct3D, monitors[i].monitor)) ==
                         DeviceCreation::Created;
    if (created) {
      LoadGlyphTextures(device);
      LoadScene(device);
      // Each monitor flies a track of its own while there are tracks enough.
      const int trackCount = room->trackPlayer.TrackCount();
      auto taken = [&](int track) {
        if (track == firstRoom.currentTrack) return true;
        return std::any_of(otherRooms.begin(), otherRooms.end(),
                           [&](const auto& r) { return r->currentTrack == track; });
      };
      for (int tries = 0; trackCount > OtherRoomCount() + 1 && taken(room->currentTrack) && tries < kFirstTrackTries;
           ++tries) {
        room->trackChoice.Reset(trackCount);
        ChooseTrack();
        room->trackPlayer.Start(room->currentTrack);
      }
    } else {
      log.Write("Cant create a D3D_Device for monitor " + std::to_string(i + 1) + "; it stays black.");
    }
    LeaveRoom(*other);
    if (created) {
      otherRooms.push_back(std::move(other));
    } else {
      DeleteTextureStore(other->store);
    }
  }
}

void CRoomSaver::DrawOtherRooms() {
  for (const auto& other : otherRooms) {
    EnterRoom(*other);
    const HRESULT level = device->TestCooperativeLevel();
    if (FAILED(level)) {
      HandleLostDevice(level);
    } else {
      // A frame of 0 s moves no room on (StepFrame).
      if (lastStep > 0.0f) StepRoom(device);
      platform::d3d8::DrawCounters counters;
      DrawRoom(device, nullptr, &counters);
    }
    LeaveRoom(*other);
  }
}

void CRoomSaver::CloseOtherRooms() {
  for (const auto& other : otherRooms) {
    EnterRoom(*other);
    D3DGAMMARAMP identity;
    FillIdentityRamp(&identity);
    device->SetGammaRamp(D3DSGR_CALIBRATE, &identity);
    ReleaseTextures();
    room->scene->DeleteDeviceObjects();
    room->crossFade.DeleteDeviceObjects();
    other->pool->Clear();
    device->Release();
    device = nullptr;
    LeaveRoom(*other);
    DeleteTextureStore(other->store);
  }
  otherRooms.clear();
}
