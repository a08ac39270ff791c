#include "app/room_saver.h"

#include <algorithm>

#include "app/device_state.h"
#include "app/frame_timer.h"
#include "d3d/vertex_buffer_pool.h"

void CRoomSaver::PreCreate() {
  overlayLayout = OverlayLayout{0.06375f, 0.047f, 0.79f, 0.69f, 0.92f, 0.01f, 0.01f};
  glyphColour[0] = glyphColour[1] = glyphColour[2] = 255;
  sfxOptionShown = 0;
}

void CRoomSaver::ReadExtraSettings() {
  const FlagSetting flags[] = {{"CLAqua", &clAqua}, {"BL", &bl}};
  ReadFlagSettings(flags);
}

void CRoomSaver::WriteExtraSettings() {
  const FlagSetting flags[] = {{"CLAqua", &clAqua}, {"BL", &bl}};
  WriteFlagSettings(flags);
}

void CRoomSaver::SetExtraDefaults() {
  clAqua = true;
  bl = false;
}

// Asks the driver for adapter 0's capabilities once before any window exists;
// nothing depends on the answer.
void CRoomSaver::ProbeDevice() {
  D3DCAPS8 caps{};
  if (enumeration.Direct3D() != nullptr) enumeration.Direct3D()->GetDeviceCaps(0, D3DDEVTYPE_HAL, &caps);
}

HRESULT CRoomSaver::RestoreDeviceState(IDirect3DDevice8* target) {
  SetDefaultRenderState(target);
  SetRoomTransforms(target);
  return 0;
}

HRESULT CRoomSaver::LoadScene(IDirect3DDevice8* target) {
  VertexBufferPool::Instance().Init(target, mainWindow);
  FrameTimer::Instance().Start();
  return 0;
}

// dt from the frame timer, at most 0.2 s; a frame without time passing updates nothing.
HRESULT CRoomSaver::FrameMove(IDirect3DDevice8* target, float elapsedMs) {
  const float dt = static_cast<float>(std::min(FrameTimer::Instance().Elapsed(), 0.2));
  CSaverApp::FrameMove(target, elapsedMs);
  if (dt == 0.0f) return 0;
  if (settings.music) sound.UpdateMusic();
  return 0;
}

void CRoomSaver::LoadSound() {
  if (settings.music) sound.LoadSound(mainWindow, settings.musicVolume, log);
}

void CRoomSaver::UnloadSound() { sound.UnloadSound(); }
