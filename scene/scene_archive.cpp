// The scene archive (MediaData 469): its members for the model, the tracks, the light
// maps and every texture the model or an effect names; and a texture from the file any
// source reads.
#include <cstdlib>
#include <string>

#include "media/media.h"
#include "platform/d3dx8.h"
#include "scene/room_scene.h"

namespace {

constexpr int kSceneArchiveId = 469;

std::string& SceneArchiveKey() {
  static std::string key = "ZK";
  return key;
}

}  // namespace

void SetSceneArchiveKey(const char* key) { SceneArchiveKey() = key != nullptr ? key : ""; }

bool ExtractSceneFile(const char* name, BYTE** data, DWORD* size) {
  MediaBlob blob{};
  LoadMediaBlob(&blob, kSceneArchiveId);
  *data = nullptr;
  *size = 0;
  return ExtractMediaFile(data, size, name, &blob, SceneArchiveKey().c_str()) != 0;
}

HRESULT LoadTextureFrom(SceneFileReader read, IDirect3DDevice8* device, const char* fileName,
                        IDirect3DTexture8** texture) {
  BYTE* bytes = nullptr;
  DWORD size = 0;
  if (!read(fileName, &bytes, &size)) return E_FAIL;
  const HRESULT result = D3DXCreateTextureFromFileInMemory(device, bytes, size, texture);
  std::free(bytes);
  return result;
}

HRESULT LoadSceneTexture(IDirect3DDevice8* device, const char* fileName, IDirect3DTexture8** texture) {
  return LoadTextureFrom(ExtractSceneFile, device, fileName, texture);
}
