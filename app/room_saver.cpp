#include "app/room_saver.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "app/device_state.h"
#include "app/frame_timer.h"
#include "app/harness/frame_bench.h"
#include "app/harness/frame_trace.h"
#include "d3d/vertex_buffer_pool.h"
#include "effects/random.h"
#include "platform/d3d8_stats.h"
#include "scene/pass_profile.h"

namespace {

// A stall never moves the room on by more than this, in seconds.
constexpr double kMaxFrameStep = 0.2;
constexpr char kTracksName[] = "Cam_Tracks.bin";
// Odd, so that multiplying by it gives every 32-bit window id its own value.
constexpr unsigned kIdScramble = 2654435761u;

typedef std::chrono::steady_clock Clock;

double SecondsSince(Clock::time_point start) {
  return std::chrono::duration<double>(Clock::now() - start).count();
}

}  // namespace

CRoomSaver::~CRoomSaver() = default;

void CRoomSaver::PreCreate() {
  overlayLayout = OverlayLayout{0.06375f, 0.047f, 0.79f, 0.69f, 0.92f, 0.01f, 0.01f};
  glyphColour[0] = glyphColour[1] = glyphColour[2] = 255;
  sfxOptionShown = 0;
  room->scene = new CRoomScene();
}

void CRoomSaver::ReadExtraSettings() {
  const FlagSetting flags[] = {{"CLAqua", &clAqua}, {"BL", &bl}};
  ReadFlagSettings(flags);
}

// The names must match those in ReadExtraSettings, or a stored flag would not be read back.
void CRoomSaver::WriteExtraSettings() {
  const FlagSetting flags[] = {{"CLAqua", &clAqua}, {"BL", &bl}};
  WriteFlagSettings(flags);
}

void CRoomSaver::SetExtraDefaults() {
  clAqua = true;
  bl = false;
}

namespace {
// The extra flags' controls: a radio pair for CLAqua and a check box for BL. The
// configuration dialog has none of them, so these calls find no control.
constexpr int kClAquaOnId = 1116;
constexpr int kClAquaOffId = 1115;
constexpr int kBlId = 1112;
}  // namespace

void CRoomSaver::InitExtraDialogControls(HWND dialog) {
  CheckDlgButton(dialog, kClAquaOnId, clAqua ? BST_CHECKED : BST_UNCHECKED);
  CheckDlgButton(dialog, kClAquaOffId, clAqua ? BST_UNCHECKED : BST_CHECKED);
  CheckDlgButton(dialog, kBlId, bl ? BST_CHECKED : BST_UNCHECKED);
}

// A radio button sets clAqua by which of the two was clicked, while the check box flips bl; the
// controls are then set again from the fields.
int CRoomSaver::ExtraDialogCommand(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
  if (message != WM_COMMAND) return 0;
  switch (LOWORD(wParam)) {
    case kClAquaOnId:
    case kClAquaOffId:
      clAqua = LOWORD(wParam) == kClAquaOnId;
      InitExtraDialogControls(dialog);
      break;
    case kBlId:
      bl = !bl;
      InitExtraDialogControls(dialog);
      break;
    default:
      break;
  }
  return 0;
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
  room->crossFade.InitDeviceObjects(target);
  return 0;
}

HRESULT CRoomSaver::LoadScene(IDirect3DDevice8* target) {
  VertexBufferPool::Instance().Init(target, mainWindow);
  SetSceneArchiveKey(settings.archiveKeys.sceneArchive.c_str());
  BYTE* bytes = nullptr;
  DWORD size = 0;
  if (ExtractSceneFile(kTracksName, &bytes, &size)) {
    // Tracks the player cannot fly are dropped; the run says which.
    for (const std::string& dropped : room->trackPlayer.Load(kTracksName, bytes, size)) {
      log.Write(dropped);
      std::fprintf(stderr, "velmora3d: %s\n", dropped.c_str());
    }
    std::free(bytes);
  }
  room->trackChoice.Reset(room->trackPlayer.TrackCount());
  if (room->trackPlayer.TrackCount() > 0) {
    // The savers a host starts on its monitors in the same second share their seed: the
    // host window's id moves each one's first track on from the common choice, then
    // goes into the random state, so that their flights go on apart.
    room->currentTrack = room->trackChoice.Choose(runOptions.hostWindow);
    if (runOptions.hostWindow != 0)
      crt::srand(static_cast<unsigned>(runOptions.hostWindow) * kIdScramble ^ static_cast<unsigned>(crt::rand()));
    room->trackPlayer.Start(room->currentTrack);
  }
  room->scene->InitDeviceObjects(target);
  // While the loading picture still shows: the first room frame has its fires burning.
  room->scene->StartWarm();
  if (FrameBench* bench = runOptions.bench) {
    bench->AttachDevice(target);
    room->scene->SetPassProfile(bench->Profile());
  }
  FrameTimer::Instance().Start();
  return 0;
}

void CRoomSaver::ChooseTrack() {
  if (room->trackPlayer.TrackCount() > 0) room->currentTrack = room->trackChoice.Choose();
}

// Ignores the framework's milliseconds and steps by the frame timer, which a capture sets to a
// fixed step. The real time spent here goes into lastSimSeconds for RecordFrame.
HRESULT CRoomSaver::FrameMove(IDirect3DDevice8* target, float) {
  const Clock::time_point start = Clock::now();
  const HRESULT result = StepFrame(target, FrameTimer::Instance().Elapsed());
  lastSimSeconds = SecondsSince(start);
  return result;
}

HRESULT CRoomSaver::StepFrame(IDirect3DDevice8* target, double elapsed) {
  const double dt = elapsed > kMaxFrameStep ? kMaxFrameStep : elapsed;
  lastStep = static_cast<float>(dt);
  if (dt == 0.0) return 0;
  StepRoom(target);
  AdvanceClock(dt);
  if (settings.music) sound.UpdateMusic();
  return 0;
}

void CRoomSaver::StepRoom(IDirect3DDevice8* target) {
  if (room->trackPlayer.TrackCount() > 0) {
    room->trackPlayer.Advance(lastStep);
    if (room->trackPlayer.Finished()) {
      CaptureForFade(target);
      ChooseTrack();
      room->trackPlayer.Start(room->currentTrack);
    }
    const D3DXMATRIX view = ViewFromPlayer(room->trackPlayer);
    target->SetTransform(D3DTS_VIEW, &view);
  }
  room->scene->FrameMove(lastStep);
  room->crossFade.FrameMove(lastStep);
}

// Drawn with the view of the previous frame, the last pose of the old track. The
// capture runs outside the frame's own scene, so it brackets its drawing itself.
void CRoomSaver::CaptureForFade(IDirect3DDevice8* target) {
  if (FAILED(room->crossFade.BeginCapture())) return;
  target->BeginScene();
  room->scene->Render();
  target->EndScene();
  room->crossFade.EndCapture();
  room->crossFade.StartFade();
}

HRESULT CRoomSaver::Render(IDirect3DDevice8* target) {
  const Clock::time_point start = Clock::now();
  PassProfile* profile = runOptions.bench != nullptr ? runOptions.bench->Profile() : nullptr;
  // The layer's counts start again at each Present.
  platform::d3d8::DrawCounters counters;
  const bool counted = DrawRoom(target, profile, &counters);
  RecordFrame(SecondsSince(start), counted ? static_cast<long long>(counters.drawCalls) : -1,
              counted ? static_cast<long long>(counters.triangles) : -1);
  DrawOtherRooms();
  return 0;
}

bool CRoomSaver::DrawRoom(IDirect3DDevice8* target, PassProfile* profile, platform::d3d8::DrawCounters* counters) {
  target->BeginScene();
  {
    ProfiledPass pass(profile, "clear");
    target->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0x00000000, 1.0f, 0);
  }
  room->scene->Render();
  if (room->crossFade.Level() > 0.0f) {
    ProfiledPass pass(profile, "crossfade");
    room->crossFade.Render();
  }
  {
    ProfiledPass pass(profile, "overlay");
    DrawOverlay(target);
  }
  target->EndScene();
  const bool counted = platform::d3d8::ReadDrawCounters(target, counters);
  {
    ProfiledPass pass(profile, "present");
    PresentFrame(target);
  }
  return counted;
}

void CRoomSaver::RecordFrame(double renderSeconds, long long draws, long long triangles) {
  if (FrameTrace* trace = runOptions.trace) {
    TraceRecord record;
    record.frame = roomFrames;
    record.dt = lastStep;
    if (room->trackPlayer.TrackCount() > 0) {
      record.track = room->currentTrack;
      record.segment = room->trackPlayer.Segment();
      const D3DXVECTOR3& eye = room->trackPlayer.Eye();
      record.eye[0] = eye.x, record.eye[1] = eye.y, record.eye[2] = eye.z;
      record.yaw = room->trackPlayer.Yaw();
      record.pitch = room->trackPlayer.Pitch();
    }
    record.fade = room->crossFade.Level();
    record.lightMapFrame = room->scene->LightMapFrame();
    record.light1 = room->scene->Light1Intensity();
    record.cells = room->scene->CellCount();
    record.visibleCells = room->scene->VisibleCellCount();
    record.flamesVisible = room->scene->VisibleFlameCount();
    record.particles = room->scene->ParticleCount();
    record.draws = draws;
    record.triangles = triangles;
    trace->Write(record);
  }
  if (FrameBench* bench = runOptions.bench) {
    bench->AddFrame(lastSimSeconds, renderSeconds, draws, triangles, room->scene->CellCount(), room->scene->VisibleCellCount());
    if (bench->Finished()) PostQuitMessage(0);
  }
  ++roomFrames;
}

HRESULT CRoomSaver::FinalCleanup() {
  CloseOtherRooms();
  if (room->scene != nullptr) room->scene->DeleteDeviceObjects();
  delete room->scene;
  room->scene = nullptr;
  room->crossFade.DeleteDeviceObjects();
  return 0;
}

// The snapshot and its depth surface live in the default pool: a reset cannot
// succeed while they exist. RestoreDeviceState makes them again after it.
void CRoomSaver::InvalidateDeviceObjects() {
  room->crossFade.DeleteDeviceObjects();
  if (room->scene != nullptr) room->scene->InvalidateDeviceObjects();
}

void CRoomSaver::RestoreDeviceObjects() {
  if (room->scene != nullptr) room->scene->RestoreDeviceObjects();
}

void CRoomSaver::LoadSound() {
  if (settings.music) sound.LoadSound(mainWindow, settings.musicVolume, log);
}

void CRoomSaver::UnloadSound() { sound.UnloadSound(); }
