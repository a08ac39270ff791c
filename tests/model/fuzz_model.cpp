// libFuzzer target over the model loader: any bytes loaded as an X file without a device,
// then the meshes partitioned and the animation played, as the room scene would.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "model/xfile_scene.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  CXFileScene scene;
  if (scene.LoadFromMemory(data, size) < 0) return 0;
  std::vector<CFrameMesh> meshes;
  scene.CollectMeshes(meshes, nullptr);
  for (CFrameMesh& mesh : meshes) {
    mesh.Partition(scene.GetRadius() / 2);
    mesh.RefreshCells();
  }
  scene.FrameMove(0.5f);
  D3DXMATRIX identity;
  scene.UpdateFrames(*D3DXMatrixIdentity(&identity));
  return 0;
}
