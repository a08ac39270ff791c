// The room saver: the concrete application on the framework. It owns the camera
// tracks, the room scene, the track-change cross-fade and the music, steps them
// every frame and draws the room frame.
#pragma once

#include "app/saver_app.h"
#include "scene/cross_fade.h"
#include "scene/room_scene.h"
#include "scene/track_choice.h"
#include "scene/track_player.h"
#include "sound/sound.h"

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

  CRoomScene* Scene() const { return scene; }
  const CCrossFade& CrossFade() const { return crossFade; }
  const CTrackPlayer& TrackPlayer() const { return trackPlayer; }
  // The track being played; -1 without tracks.
  int CurrentTrack() const { return currentTrack; }
  // The step the last update used, in seconds (0 for a frame that updated nothing).
  float LastStep() const { return lastStep; }

 private:
  void ChooseTrack();
  // The room as seen at the end of the old track goes into the cross-fade's snapshot.
  void CaptureForFade(IDirect3DDevice8* device);
  // After a room frame is presented: the trace and the benchmark take it.
  void RecordFrame(double renderSeconds, long long draws, long long triangles);

  // Stored and restored with the settings; nothing on screen depends on them.
  bool clAqua = true;
  bool bl = false;
  CTrackPlayer trackPlayer;
  CTrackChoice trackChoice;
  CRoomScene* scene = nullptr;
  CCrossFade crossFade;
  int currentTrack = -1;
  float lastStep = 0.0f;
  CSoundSystem sound;

  int roomFrames = 0;
  double lastSimSeconds = 0.0;
};
