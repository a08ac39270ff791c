#include "app/room_saver.h"

#include <algorithm>

#include "app/device_state.h"
#include "app/frame_timer.h"
#include "d3d/vertex_buffer_pool.h"

namespace {

// A stall never moves the room on by more than this, in seconds.
constexpr double kMaxFrameStep = 0.2;

}  // namespace

CRoomSaver::~CRoomSaver() { delete scene; }

void CRoomSaver::PreCreate() {
  overlayLayout = OverlayLayout{0.06375f, 0.047f, 0.79f, 0.69f, 0.92f, 0.01f, 0.01f};
  glyphColour[0] = glyphColour[1] = glyphColour[2] = 255;
  sfxOptionShown = 0;
  scene = new CRoomScene();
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
  crossFade.InitDeviceObjects(target);
  return 0;
}

HRESULT CRoomSaver::LoadScene(IDirect3DDevice8* target) {
  VertexBufferPool::Instance().Init(target, mainWindow);
  SetSceneArchiveKey(settings.archiveKeys.sceneArchive.c_str());
  scene->InitDeviceObjects(target);
  FrameTimer::Instance().Start();
  return 0;
}

HRESULT CRoomSaver::FrameMove(IDirect3DDevice8*, float) {
  double dt = FrameTimer::Instance().Elapsed();
  if (dt > kMaxFrameStep) dt = kMaxFrameStep;
  lastStep = static_cast<float>(dt);
  if (dt == 0.0) return 0;
  scene->FrameMove(lastStep);
  crossFade.FrameMove(lastStep);
  if (settings.music) sound.UpdateMusic();
  return 0;
}

HRESULT CRoomSaver::Render(IDirect3DDevice8* target) {
  target->BeginScene();
  target->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0x00000000, 1.0f, 0);
  scene->Render();
  if (crossFade.Level() > 0.0f) crossFade.Render();
  DrawOverlay(target);
  target->EndScene();
  PresentFrame(target);
  return 0;
}

HRESULT CRoomSaver::FinalCleanup() {
  if (scene != nullptr) scene->DeleteDeviceObjects();
  delete scene;
  scene = nullptr;
  crossFade.DeleteDeviceObjects();
  return 0;
}

// The snapshot and its depth surface live in the default pool: a reset cannot
// succeed while they exist. RestoreDeviceState makes them again after it.
void CRoomSaver::InvalidateDeviceObjects() {
  crossFade.DeleteDeviceObjects();
  if (scene != nullptr) scene->InvalidateDeviceObjects();
}

void CRoomSaver::RestoreDeviceObjects() {
  if (scene != nullptr) scene->RestoreDeviceObjects();
}

void CRoomSaver::LoadSound() {
  if (settings.music) sound.LoadSound(mainWindow, settings.musicVolume, log);
}

void CRoomSaver::UnloadSound() { sound.UnloadSound(); }
