// Loading X files through the whole loader without a device: the hierarchy, meshes,
// skinning and bounds from real files and from small files written here.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "model/xfile_scene.h"
#include "tests/support/vectors.h"

namespace {

// Checks loading end to end without a device: bytes go into a CXFileScene, and the tests read back
// the frame tree, mesh containers, bounds and return codes. Sample files come from the vectors
// directory through ReadAll, which gives an empty vector when a file cannot be opened; small text
// files are written inline and go through LoadText. Totals walks a loaded tree so that its counts
// can be compared with known ones. Frames and containers are inspected while the scene they came
// from is still alive.
std::vector<char> ReadAll(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<char>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Puts the text-format header in front, so a test body holds only templates. The joined string is
// gone when this returns, while the tests go on reading the scene.
HRESULT LoadText(CXFileScene& scene, const std::string& body) {
  const std::string file = "xof 0303txt 0032\n" + body;
  return scene.LoadFromMemory(file.data(), file.size());
}

struct MeshTotals {
  int meshes = 0, skinned = 0, faces = 0, bones = 0;
};

// Loops over siblings and recurses into children, so a null frame simply adds nothing. Counts are
// added to t, which must start at zero, as MeshTotals does by default.
void Totals(const XFrame* f, MeshTotals* t) {
  for (; f; f = f->nextSibling) {
    for (const XMeshContainer* c = f->meshList; c; c = c->next) {
      ++t->meshes;
      // A skinned container takes its face count from skinMesh alone, so its faces are not counted
      // twice if mesh is set too.
      if (c->skinMesh) {
        ++t->skinned;
        t->bones += static_cast<int>(c->skinMesh->GetNumBones());
        t->faces += static_cast<int>(c->skinMesh->GetNumFaces());
      } else if (c->mesh) {
        t->faces += static_cast<int>(c->mesh->GetNumFaces());
      }
    }
    Totals(f->firstChild, t);
  }
}

// A frame "Box" holding a unit cube's eight corners (at 1..3 on each axis) as a 12-triangle mesh.
const char* kCubeFrame = R"(
Frame Box {
  FrameTransformMatrix { 1,0,0,0, 0,1,0,0, 0,0,1,0, 10,0,0,1;; }
  Mesh {
    8; 1;1;1;, 3;1;1;, 3;3;1;, 1;3;1;, 1;1;3;, 3;1;3;, 3;3;3;, 1;3;3;;
    12; 3;0,1,2;, 3;0,2,3;, 3;4,6,5;, 3;4,7,6;, 3;0,4,5;, 3;0,5,1;,
        3;1,5,6;, 3;1,6,2;, 3;2,6,7;, 3;2,7,3;, 3;3,7,4;, 3;3,4,0;;
  }
}
)";

TEST(XFileLoader, RealFilesLoadWithTheirCounts) {
  VELMORA_REQUIRE_VECTORS(vectors);
  struct Case {
    const char* file;
    int meshes, skinned, faces, bones;
  } cases[] = {
      {"tiny.x", 1, 1, 6841, 35},
      {"tiny_SYNTH_tzip.x", 1, 1, 6841, 35},
      {"test_cube_text.x", 1, 1, 12, 1},
      {"test_cube_binary.x", 1, 1, 12, 1},
      {"test_cube_compressed.x", 1, 1, 12, 1},
      {"Dwarf.x", 6, 0, 5270, 0},
      {"airplane_2.x", 8, 0, 596, 0},
      {"tiger.x", 1, 0, 602, 0},  // 599 polygons, three of them quads
      {"lobby_skybox.x", 6, 0, 12, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    const std::vector<char> bytes = ReadAll(vectors / "x" / c.file);
    // Stops here when the file could not be read, so a missing sample is not mistaken for a loader
    // error.
    ASSERT_FALSE(bytes.empty());
    CXFileScene scene;
    ASSERT_EQ(S_OK, scene.LoadFromMemory(bytes.data(), bytes.size()));
    MeshTotals t;
    Totals(scene.GetRootFrame(), &t);
    EXPECT_EQ(c.meshes, t.meshes);
    EXPECT_EQ(c.skinned, t.skinned);
    // For tiger.x, 596 triangles and 3 quads give 596 + 3 × 2 = 602.
    EXPECT_EQ(c.faces, t.faces);  // triangles after splitting polygons
    EXPECT_EQ(c.bones, t.bones);
    EXPECT_GT(scene.GetRadius(), 0.0f);
  }
}

TEST(XFileLoader, BrokenFilesFailCleanly) {
  VELMORA_REQUIRE_VECTORS(vectors);
  for (const char* file : {"empty.x", "OV_GetNextToken.x", "malformed_skinweights_oob.x"}) {
    SCOPED_TRACE(file);
    const std::vector<char> bytes = ReadAll(vectors / "x" / file);
    CXFileScene scene;
    // data() of an empty vector may be null. The dummy byte gives the empty file a valid pointer
    // with length 0, so that case tests the length and not a null pointer.
    const char dummy = 0;
    EXPECT_LT(scene.LoadFromMemory(bytes.empty() ? &dummy : bytes.data(), bytes.size()), 0);
    // A failed load must leave no partial hierarchy and no stale bounds.
    EXPECT_EQ(nullptr, scene.GetRootFrame());
    EXPECT_EQ(0.0f, scene.GetRadius());
  }
  CXFileScene scene;
  EXPECT_EQ(E_FAIL, scene.LoadHierarchy(nullptr, 10));
}

TEST(XFileLoader, FuzzFindingsLoadOrFailCleanly) {
  // Each file once made the loader, the adjacency or the partitioning overflow or apply
  // an offset to a null pointer (the sanitizer build catches a return); now each loads
  // or fails, and its meshes partition at the room scene's cell size.
  VELMORA_REQUIRE_VECTORS(vectors);
  int files = 0;
  for (const auto& entry : std::filesystem::directory_iterator(vectors / "fuzz")) {
    SCOPED_TRACE(entry.path().filename().string());
    // Counted before loading, so files that are rejected count as well.
    ++files;
    const std::vector<char> bytes = ReadAll(entry.path());
    CXFileScene scene;
    if (scene.LoadFromMemory(bytes.data(), bytes.size()) < 0) continue;
    std::vector<CFrameMesh> meshes;
    scene.CollectMeshes(meshes, nullptr);
    for (CFrameMesh& mesh : meshes) {
      // A radius of 0 gives cell size 0, which leaves ranges unsplit.
      mesh.Partition(scene.GetRadius() / 2);
      mesh.RefreshCells();
    }
    scene.FrameMove(0.5f);
  }
  // Without this minimum the test would pass on an empty directory, having loaded nothing.
  EXPECT_GE(files, 4);
}

TEST(XFileLoader, VertexLayoutFollowsTheFile) {
  VELMORA_REQUIRE_VECTORS(vectors);
  struct Case {
    const char* file;
    DWORD fvf;
  } cases[] = {
      {"tiger.x", D3DFVF_XYZ | D3DFVF_TEX1},                                   // no normals
      {"Cube.x", D3DFVF_XYZ | D3DFVF_DIFFUSE},                                 // vertex colours only
      {"kwxport_test_cubewithvcolors.x", D3DFVF_XYZ | D3DFVF_NORMAL | D3DFVF_DIFFUSE | D3DFVF_TEX1},
      {"sphere0.x", D3DFVF_XYZ | D3DFVF_NORMAL | D3DFVF_TEX1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    const std::vector<char> bytes = ReadAll(vectors / "x" / c.file);
    CXFileScene scene;
    ASSERT_EQ(S_OK, scene.LoadFromMemory(bytes.data(), bytes.size()));
    const XMeshContainer* container = nullptr;
    // Follows first children only and stops at the first frame with a mesh. A mesh that hangs only
    // under a later sibling is not found, and the assertion below reports it.
    for (XFrame* f = scene.GetRootFrame(); f && !container; f = f->firstChild) container = f->meshList;
    ASSERT_NE(nullptr, container);
    // The whole format must match, so an extra vertex component fails as surely as a lost one.
    EXPECT_EQ(c.fvf, container->mesh->GetFVF());
  }
}

TEST(XFileLoader, CubeFormsGiveTheSameHierarchyAndBounds) {
  VELMORA_REQUIRE_VECTORS(vectors);
  float radius[3];
  D3DXVECTOR3 center[3];
  // Names are copied into strings because each scene is destroyed at the end of its loop pass.
  std::vector<std::string> names[3];
  const char* files[3] = {"test_cube_text.x", "test_cube_binary.x", "test_cube_compressed.x"};
  for (int i = 0; i < 3; ++i) {
    const std::vector<char> bytes = ReadAll(vectors / "x" / files[i]);
    CXFileScene scene;
    ASSERT_EQ(S_OK, scene.LoadFromMemory(bytes.data(), bytes.size())) << files[i];
    radius[i] = scene.GetRadius();
    center[i] = scene.GetCenter();
    std::vector<CFrameMesh> meshes;
    scene.CollectMeshes(meshes, nullptr);
    // A name may be null, and a std::string must not be built from a null pointer.
    for (const CFrameMesh& m : meshes) names[i].push_back(m.GetName() ? m.GetName() : "");
  }
  for (int i = 1; i < 3; ++i) {
    EXPECT_FLOAT_EQ(radius[0], radius[i]);
    EXPECT_EQ(center[0], center[i]);
    EXPECT_EQ(names[0], names[i]);
  }
}

TEST(XFileLoader, ChildOrderNamesAndBounds) {
  // Children after the first are kept in reverse order of loading.
  CXFileScene scene;
  ASSERT_EQ(S_OK, LoadText(scene, std::string(kCubeFrame) + "Frame A { } Frame B { } Frame { Frame Inner { } }"));
  XFrame* root = scene.GetRootFrame();
  ASSERT_NE(nullptr, root);
  EXPECT_EQ(nullptr, root->name);
  // Box loads first and stays first; each later frame goes in right behind it. A gives Box, A; B
  // gives Box, B, A; the unnamed frame gives Box, (unnamed), B, A.
  std::vector<std::string> order;
  for (XFrame* f = root->firstChild; f; f = f->nextSibling) order.push_back(f->name ? f->name : "(unnamed)");
  EXPECT_EQ((std::vector<std::string>{"Box", "(unnamed)", "B", "A"}), order);
  // Inner sits inside the unnamed frame, so the search must descend. With true the whole name has
  // to match; with false a part such as "Inn" is enough.
  EXPECT_NE(nullptr, scene.FindFrame("Inner", true));
  EXPECT_EQ(nullptr, scene.FindFrame("Inn", true));
  EXPECT_NE(nullptr, scene.FindFrame("Inn", false));

  // The cube spans 1..3 moved by 10 in x: centre (12, 2, 2), radius √3.
  EXPECT_NEAR(12.0f, scene.GetCenter().x, 1e-5f);
  EXPECT_NEAR(2.0f, scene.GetCenter().y, 1e-5f);
  // The half side is 1 on each axis, so a corner lies √(1 + 1 + 1) from the centre.
  EXPECT_NEAR(std::sqrt(3.0f), scene.GetRadius(), 1e-5f);
  // A mesh without a material list draws with one grey material.
  XMeshContainer* c = scene.FindFrame("Box", true)->meshList;
  ASSERT_NE(nullptr, c);
  EXPECT_EQ(1u, c->materialCount);
  EXPECT_EQ(1u, c->subsetCount);
  EXPECT_FLOAT_EQ(0.5f, c->materials[0].Diffuse.r);
  EXPECT_FLOAT_EQ(0.5f, c->materials[0].Specular.g);
  EXPECT_EQ(nullptr, c->textures[0]);
  std::vector<CFrameMesh> meshes;
  EXPECT_EQ(1, scene.CollectMeshes(meshes, nullptr));
  // The result counts this call's matches: 0 here, although the same vector already received a
  // mesh. The filter accepts part of a name, so "Bo" finds Box.
  EXPECT_EQ(0, scene.CollectMeshes(meshes, "Nope"));
  EXPECT_EQ(1, scene.CollectMeshes(meshes, "Bo"));
  // Frames were updated with the identity as parent.
  EXPECT_FLOAT_EQ(10.0f, meshes[0].GetWorldMatrix()._41);
}

TEST(XFileLoader, AnimationRulesAndErrors) {
  // One position key (type 2) at time 0 with three values. Used once it is valid; used twice in
  // one Animation it is the duplicate that must be refused.
  const std::string keys = "AnimationKey { 2; 1; 0;3;1,2,3;;; }";
  struct Case {
    const char* name;
    std::string body;
    HRESULT expected;
  } cases[] = {
      {"one reference", "Frame F {} AnimationSet S { Animation { {F} " + keys + " } }", S_OK},
      {"second reference", "Frame F {} Frame G {} AnimationSet S { Animation { {F} {G} } }", E_INVALIDARG},
      {"unknown frame", "Frame F {} Frame Fx {} AnimationSet S { Animation { {Gone} } }", E_INVALIDARG},
      {"same key type twice", "Frame F {} AnimationSet S { Animation { {F} " + keys + keys + " } }", E_INVALIDARG},
      {"key type 3", "Frame F {} AnimationSet S { Animation { {F} AnimationKey { 3; 1; 0;16;1,0,0,0,0,1,0,0,0,0,1,0,0,0,0,1;;; } } }",
       E_INVALIDARG},
      {"wrong value count", "Frame F {} AnimationSet S { Animation { {F} AnimationKey { 0; 1; 0;3;1,0,0;;; } } }",
       E_INVALIDARG},
      {"options ignored", "Frame F {} AnimationSet S { Animation { AnimationOptions { 1; 0; } {F} } }", S_OK},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CXFileScene scene;
    // Compares the exact code, so a parse failure with another error cannot pass for a broken
    // animation rule.
    EXPECT_EQ(c.expected, LoadText(scene, c.body));
  }
}

TEST(XFileLoader, BonesNeedTheirFrames) {
  // One triangle fully weighted to one bone. The tests append the bone's frame after Body, so the
  // name can only be resolved once the later frames are loaded.
  const std::string skinned = R"(
Frame Body {
  Mesh { 3; 0;0;1;, 1;0;1;, 0;1;1;; 1; 3;0,1,2;;
    XSkinMeshHeader { 1; 1; 1; }
    SkinWeights { "BONE"; 3; 0,1,2; 1.0,1.0,1.0; 1,0,0,0,0,1,0,0,0,0,1,0,0,0,0,1;; }
  }
}
)";
  CXFileScene withBone, without;
  ASSERT_EQ(S_OK, LoadText(withBone, skinned + "Frame BONE { }"));
  // NOTBONE contains BONE, so a partial name match would wrongly let this load.
  EXPECT_LT(LoadText(without, skinned + "Frame NOTBONE { }"), 0);
  XMeshContainer* c = withBone.FindFrame("Body", true)->meshList;
  ASSERT_NE(nullptr, c->skinMesh);
  // The container points at the frame's own combined matrix, so later frame updates reach the bone
  // without copying.
  EXPECT_EQ(&withBone.FindFrame("BONE", true)->combined, c->boneMatrices[0]);
  EXPECT_EQ(1u, c->maxFaceInfluences);
  std::vector<CFrameMesh> meshes;
  ASSERT_EQ(1, withBone.CollectMeshes(meshes, nullptr));  // skinned containers qualify
  // A skinned mesh returns 1 here even with a null device; render_test.cpp gets 0 from an
  // unskinned one and draws both kinds through RenderMesh.
  EXPECT_EQ(1, static_cast<int>(meshes[0].DrawSubsets(nullptr, true, true, nullptr)));
  // Skinned meshes are not cut into cells, so the count is 0.
  EXPECT_EQ(0, meshes[0].Partition(1.0f));
}

}  // namespace
