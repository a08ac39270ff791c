// The room saver: the concrete application on the framework. It owns the camera
// tracks, the room scene, the track-change cross-fade and the music, steps them
// every frame and draws the room frame.
#pragma once

#include <memory>
#include <vector>

#include "app/saver_app.h"
#include "d3d/vertex_buffer_pool.h"
#include "model/texture_store.h"
#include "platform/d3d8_stats.h"
#include "scene/cross_fade.h"
#include "scene/room_scene.h"
#include "scene/track_choice.h"
#include "scene/track_player.h"
#include "sound/sound.h"

class PassProfile;

// One monitor's room: its flight and its scene, and for a further monitor (the
// "AllMonitors" setting) the device it is drawn on with that device's own vertex
// buffers and textures. The first monitor's device side lives in the framework.
struct MonitorRoom {
  MonitorRoom() = default;
  ~MonitorRoom() { delete scene; }

  CTrackPlayer trackPlayer;
  CTrackChoice trackChoice;
  CRoomScene* scene = nullptr;
  CCrossFade crossFade;
  int currentTrack = -1;

  // A further monitor's device side, held here while another room is drawn.
  HWND window = nullptr;
  IDirect3DDevice8* device = nullptr;
  D3DPRESENT_PARAMETERS presentParameters{};
  TextureRecord glyphTextures[kGlyphCount]{};
  int overlayQuadId = -1;
  int presentedFrameParity = 0;
  std::unique_ptr<VertexBufferPool> pool;
  TextureStore* store = nullptr;
};

class CRoomSaver : public CSaverApp {
 public:
  CRoomSaver() = default;
  ~CRoomSaver() override;

  void PreCreate() override;
  void ReadExtraSettings() override;
  void WriteExtraSettings() override;
  void SetExtraDefaults() override;
  void InitExtraDialogControls(HWND dialog) override;
  int ExtraDialogCommand(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) override;
  void ProbeDevice() override;
  HRESULT RestoreDeviceState(IDirect3DDevice8* device) override;
  HRESULT LoadScene(IDirect3DDevice8* device) override;
  HRESULT PostLoad(IDirect3DDevice8* device) override;
  HRESULT FrameMove(IDirect3DDevice8* device, float elapsedMs) override;
  HRESULT Render(IDirect3DDevice8* device) override;
  HRESULT FinalCleanup() override;
  void InvalidateDeviceObjects() override;
  void RestoreDeviceObjects() override;
  void LoadSound() override;
  void UnloadSound() override;

  // One frame's update by `elapsed` seconds of the frame timer: capped at 0.2 s, and a
  // frame of exactly 0 s updates nothing.
  HRESULT StepFrame(IDirect3DDevice8* device, double elapsed);

  CRoomScene* Scene() const { return firstRoom.scene; }
  const CCrossFade& CrossFade() const { return firstRoom.crossFade; }
  const CTrackPlayer& TrackPlayer() const { return firstRoom.trackPlayer; }
  // The track being played; -1 without tracks.
  int CurrentTrack() const { return firstRoom.currentTrack; }
  // The rooms of the monitors after the first (only with "AllMonitors" on in full screen).
  int OtherRoomCount() const { return static_cast<int>(otherRooms.size()); }
  const MonitorRoom& OtherRoom(int index) const { return *otherRooms[static_cast<size_t>(index)]; }
  // The step the last update used, in seconds (0 for a frame that updated nothing).
  float LastStep() const { return lastStep; }

 private:
  void ChooseTrack();
  // The part of a frame's update each room makes for itself.
  void StepRoom(IDirect3DDevice8* device);
  // The room frame, drawn and presented; true when the layer's draw counts were read.
  bool DrawRoom(IDirect3DDevice8* device, PassProfile* profile, platform::d3d8::DrawCounters* counters);
  // "AllMonitors": a device and a room on every further monitor that has a window;
  // a monitor whose device cannot be made stays black.
  void OpenOtherRooms();
  void DrawOtherRooms();
  void CloseOtherRooms();
  // Makes `other`'s device side the framework's (the pool and the texture store
  // selected with it) and its room the one the operations act on; LeaveRoom undoes it.
  void EnterRoom(MonitorRoom& other);
  void LeaveRoom(MonitorRoom& other);
  // Exchanges the framework's device, its present parameters and the overlay's device objects
  // with the room's: both operations above are this one swap plus the selection.
  void SwapDeviceSide(MonitorRoom& other);
  // The room as seen at the end of the old track goes into the cross-fade's snapshot.
  void CaptureForFade(IDirect3DDevice8* device);
  // After a room frame is presented: the trace and the benchmark take it.
  void RecordFrame(double renderSeconds, long long draws, long long triangles);

  // Stored and restored with the settings; nothing on screen depends on them.
  bool clAqua = true;
  bool bl = false;
  MonitorRoom firstRoom;
  MonitorRoom* room = &firstRoom;  // the room being loaded, stepped or drawn
  std::vector<std::unique_ptr<MonitorRoom>> otherRooms;
  float lastStep = 0.0f;
  CSoundSystem sound;

  int roomFrames = 0;
  double lastSimSeconds = 0.0;
};
