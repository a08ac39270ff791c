// The room saver: the concrete application on the framework. Until the room
// scene exists it draws the framework's own frame.
#pragma once

#include "app/saver_app.h"
#include "sound/sound.h"

class CRoomSaver : public CSaverApp {
 public:
  void PreCreate() override;
  void ReadExtraSettings() override;
  void WriteExtraSettings() override;
  void SetExtraDefaults() override;
  void ProbeDevice() override;
  HRESULT RestoreDeviceState(IDirect3DDevice8* device) override;
  HRESULT LoadScene(IDirect3DDevice8* device) override;
  HRESULT FrameMove(IDirect3DDevice8* device, float elapsedMs) override;
  void LoadSound() override;
  void UnloadSound() override;

  bool ClAqua() const { return clAqua; }
  bool Bl() const { return bl; }

 private:
  // Stored and restored with the settings; nothing on screen depends on them.
  bool clAqua = true;
  bool bl = false;
  CSoundSystem sound;
};
