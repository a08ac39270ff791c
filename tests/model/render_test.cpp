// Drawing the model on a real device: a skinned strip in two poses, and material textures
// coming through the texture loader.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "model/xfile_scene.h"
#include "tests/support/test_device.h"

namespace {

// A vertical strip of two quads at z = 1: the lower one on Bone0, the upper one on Bone1,
// the middle row shared half and half.
const char* kSkinnedStrip = R"(xof 0303txt 0032
Frame Body {
  Mesh {
    6; -0.25;-0.75;1;, 0.25;-0.75;1;, -0.25;0;1;, 0.25;0;1;, -0.25;0.75;1;, 0.25;0.75;1;;
    4; 3;0,2,1;, 3;1,2,3;, 3;2,4,3;, 3;3,4,5;;
    MeshMaterialList { 1; 1; 0;; Material { 1;1;1;1;; 0; 0;0;0;; 0;0;0;; } }
    XSkinMeshHeader { 2; 3; 2; }
    SkinWeights { "Bone0"; 4; 0,1,2,3; 1,1,0.5,0.5; 1,0,0,0,0,1,0,0,0,0,1,0,0,0,0,1;; }
    SkinWeights { "Bone1"; 4; 2,3,4,5; 0.5,0.5,1,1; 1,0,0,0,0,1,0,0,0,0,1,0,0,0,0,1;; }
  }
}
Frame Bone0 { }
Frame Bone1 { }
)";

bool IsLit(DWORD argb) { return (argb & 0xffffff) > 0x808080; }

void Draw(velmora::test::TestDevice& t, CXFileScene& scene, const CFrameMesh& object) {
  D3DXMATRIX identity, projection;
  D3DXMatrixIdentity(&identity);
  D3DXMatrixOrthoLH(&projection, 2, 2, 0, 10);
  t.device->SetTransform(D3DTS_VIEW, &identity);
  t.device->SetTransform(D3DTS_PROJECTION, &projection);
  t.device->SetRenderState(D3DRS_LIGHTING, FALSE);
  t.device->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
  t.device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xff000000u, 1.0f, 0);
  t.device->BeginScene();
  scene.UpdateFrames(identity);
  EXPECT_EQ(S_OK, scene.RenderMesh(object));
  t.device->EndScene();
}

TEST(ModelRender, SkinnedMeshFollowsItsBones) {
  VELMORA_REQUIRE_DEVICE(t);
  CXFileScene scene;
  scene.InitDeviceObjects(t.device);
  ASSERT_EQ(S_OK, scene.LoadFromMemory(kSkinnedStrip, std::strlen(kSkinnedStrip)));
  std::vector<CFrameMesh> meshes;
  ASSERT_EQ(1, scene.CollectMeshes(meshes, nullptr));
  ASSERT_TRUE(meshes[0].IsSkinned());
  EXPECT_EQ(1, static_cast<int>(meshes[0].DrawSubsets(t.device, true, true, nullptr)));

  // 64 × 64 pixels over -1..1: the upper quad's middle is (32, 20), the lower one's (32, 44).
  Draw(t, scene, meshes[0]);
  EXPECT_TRUE(IsLit(t.Pixel(32, 20)));
  EXPECT_FALSE(IsLit(t.Pixel(48, 20)));
  EXPECT_TRUE(IsLit(t.Pixel(32, 44)));

  // Bone1 moves half a unit right: the upper quad leans over, the lower one barely moves. A
  // device reset in between (the blended mesh released) changes nothing: it is made again.
  scene.InvalidateSkinnedMeshes();
  EXPECT_EQ(nullptr, meshes[0].GetMesh());
  D3DXMatrixTranslation(&scene.FindFrame("Bone1", true)->transform, 0.5f, 0, 0);
  Draw(t, scene, meshes[0]);
  EXPECT_FALSE(IsLit(t.Pixel(32, 20)));
  EXPECT_TRUE(IsLit(t.Pixel(48, 20)));
  EXPECT_TRUE(IsLit(t.Pixel(32, 44)));
  EXPECT_FALSE(IsLit(t.Pixel(16, 44)));

  DWORD blend = 99;
  t.device->GetRenderState(D3DRS_VERTEXBLEND, &blend);
  EXPECT_EQ(0u, blend);  // left off after drawing
  scene.DeleteDeviceObjects();
}

std::vector<std::string> requested;

HRESULT RecordingLoader(IDirect3DDevice8* device, const char* name, IDirect3DTexture8** texture) {
  requested.push_back(name);
  if (std::string(name) == "missing.jpg") return E_FAIL;
  return device->CreateTexture(4, 4, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, texture);
}

TEST(ModelRender, MaterialTexturesComeThroughTheLoader) {
  VELMORA_REQUIRE_DEVICE(t);
  const char* file = R"(xof 0303txt 0032
Frame Quad {
  Mesh { 4; 0;0;1;, 1;0;1;, 1;1;1;, 0;1;1;; 2; 3;0,1,2;, 3;0,2,3;;
    MeshMaterialList { 3; 2; 0, 2;;
      Material { 1;0;0;1;; 5; 0;0;0;; 0;0;0;; TextureFilename { "stone.jpg"; } }
      Material { 0;1;0;1;; 5; 0;0;0;; 0;0;0;; }
      Material { 0;0;1;1;; 5; 0;0;0;; 0;0;0;; TextureFilename { "missing.jpg"; } }
    }
  }
}
)";
  requested.clear();
  CXFileScene scene;
  scene.SetTextureLoader(RecordingLoader);
  scene.InitDeviceObjects(t.device);
  ASSERT_EQ(S_OK, scene.LoadFromMemory(file, std::strlen(file)));
  EXPECT_EQ((std::vector<std::string>{"stone.jpg", "missing.jpg"}), requested);
  XMeshContainer* c = scene.FindFrame("Quad", true)->meshList;
  ASSERT_EQ(3u, c->materialCount);
  EXPECT_NE(nullptr, c->textures[0]);
  EXPECT_EQ(nullptr, c->textures[1]);
  EXPECT_EQ(nullptr, c->textures[2]);  // a failed load leaves the slot empty, loading goes on
  EXPECT_FLOAT_EQ(1.0f, c->materials[0].Diffuse.r);
  EXPECT_FLOAT_EQ(1.0f, c->materials[2].Diffuse.b);
  EXPECT_EQ(3u, c->subsetCount);
  std::vector<CFrameMesh> meshes;
  scene.CollectMeshes(meshes, nullptr);
  t.device->BeginScene();
  EXPECT_EQ(0, static_cast<int>(meshes[0].DrawSubsets(t.device, true, true, nullptr)));
  EXPECT_EQ(S_OK, scene.RenderMesh(meshes[0]));
  t.device->EndScene();
  scene.DeleteDeviceObjects();
}

TEST(ModelRender, MaterialsNamingOneFileShareOneTexture) {
  VELMORA_REQUIRE_DEVICE(t);
  const char* file = R"(xof 0303txt 0032
Frame A {
  Mesh { 3; 0;0;1;, 1;0;1;, 1;1;1;; 1; 3;0,1,2;;
    MeshMaterialList { 2; 1; 0;;
      Material { 1;1;1;1;; 5; 0;0;0;; 0;0;0;; TextureFilename { "stone.jpg"; } }
      Material { 1;1;1;1;; 5; 0;0;0;; 0;0;0;; TextureFilename { "missing.jpg"; } }
    }
  }
}
Frame B {
  Mesh { 3; 0;0;1;, 1;0;1;, 1;1;1;; 1; 3;0,1,2;;
    MeshMaterialList { 2; 1; 0;;
      Material { 1;1;1;1;; 5; 0;0;0;; 0;0;0;; TextureFilename { "missing.jpg"; } }
      Material { 1;1;1;1;; 5; 0;0;0;; 0;0;0;; TextureFilename { "stone.jpg"; } }
    }
  }
}
)";
  requested.clear();
  CXFileScene scene;
  scene.SetTextureLoader(RecordingLoader);
  scene.InitDeviceObjects(t.device);
  ASSERT_EQ(S_OK, scene.LoadFromMemory(file, std::strlen(file)));
  // Each file is asked for once, a failure included.
  EXPECT_EQ((std::vector<std::string>{"stone.jpg", "missing.jpg"}), requested);
  XMeshContainer* a = scene.FindFrame("A", true)->meshList;
  XMeshContainer* b = scene.FindFrame("B", true)->meshList;
  IDirect3DTexture8* stone = a->textures[0];
  ASSERT_NE(nullptr, stone);
  EXPECT_EQ(stone, b->textures[1]);
  EXPECT_EQ(nullptr, a->textures[1]);
  EXPECT_EQ(nullptr, b->textures[0]);
  // Both slots hold a reference of their own and give it back.
  EXPECT_EQ(3u, stone->AddRef());
  scene.DeleteDeviceObjects();
  EXPECT_EQ(0u, stone->Release());

  // The textures of one load are gone: a later load asks for its files afresh.
  requested.clear();
  scene.InitDeviceObjects(t.device);
  ASSERT_EQ(S_OK, scene.LoadFromMemory(file, std::strlen(file)));
  EXPECT_EQ(2u, requested.size());
  scene.DeleteDeviceObjects();
}

}  // namespace
