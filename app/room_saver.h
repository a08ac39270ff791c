// The room saver: the concrete application on the framework. It owns the room
// scene, the track-change cross-fade and the music, steps them every frame and
// draws the room frame.
#pragma once

#include "app/saver_app.h"
#include "scene/cross_fade.h"
#include "scene/room_scene.h"
#include "sound/sound.h"

class CRoomSaver : public CSaverApp {
 public:
  CRoomSaver() = default;
  ~CRoomSaver() override;

  void PreCreate() override;
  void ReadExtraSettings() override;
  void WriteExtraSettings() override;
  void SetExtraDefaults() override;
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

  bool ClAqua() const { return clAqua; }
  bool Bl() const { return bl; }
  CRoomScene* Scene() const { return scene; }
  const CCrossFade& CrossFade() const { return crossFade; }
  // The step the last FrameMove used, in seconds (0 for a skipped frame).
  float LastStep() const { return lastStep; }

 private:
  // Stored and restored with the settings; nothing on screen depends on them.
  bool clAqua = true;
  bool bl = false;
  CRoomScene* scene = nullptr;
  CCrossFade crossFade;
  float lastStep = 0.0f;
  CSoundSystem sound;
};
