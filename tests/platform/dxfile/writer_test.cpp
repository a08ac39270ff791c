// The X writer's output in all four forms, read back by our reader value for
// value and by assimp (an independent reader) count for count.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <limits>
#include <map>
#include <random>
#include <regex>
#include <string>

#include "platform/dxfile.h"
#include "tools/velmora3d-xfile/xfile_summary.h"
#include "tools/xwriter/xwriter.h"

namespace {

using namespace velmora::xwriter;

// A skinned, textured box of six quads under a root frame, two bone frames,
// and an animation set with matrix keys and rotation/scale/position keys.
Scene TestScene() {
  // Later tests repeat this scene's numbers: four frames, 8 vertices, 6 faces, 2 materials, 2
  // bones and 8 keys, plus assimp's counts derived from them. A change here has to be carried into
  // those checks.
  Scene s;
  // The round-trip test expects the tick rate as the first top-level object and steps over it to
  // reach the root frame.
  s.ticksPerSecond = 4800;
  Frame& root = s.frames.emplace_back();
  root.name = "Scene_Root";
  Frame& box = root.children.emplace_back();
  box.name = "Box";
  box.transform[12] = 1.25f;
  box.transform[13] = -0.1f;
  // Fixed printing with six decimals would turn 1e-7 into zero, so the text forms need enough
  // significant digits to bring it back exactly.
  box.transform[14] = 1e-7f;
  Mesh& m = box.meshes.emplace_back();
  // Bits 0, 1 and 2 of i choose x, y and z: i = 5 gives (0.5, -2, 123456.7). Values such as 1/3
  // have no short exact decimal, which tests the number printing.
  for (int i = 0; i < 8; ++i)
    m.vertices.push_back({i & 1 ? 0.5f : -0.5f, i & 2 ? 1.0f / 3 : -2.0f, i & 4 ? 123456.7f : -0.001f});
  m.faces = {{0, 2, 3, 1}, {4, 5, 7, 6}, {0, 1, 5, 4}, {2, 6, 7, 3}, {0, 4, 6, 2}, {1, 3, 7, 5}};
  // The order follows the faces, because face f uses normal f at all its corners. Face 0 joins the
  // vertices with bit 2 clear, the low z side, hence (0, 0, -1).
  m.normals = {{0, 0, -1}, {0, 0, 1}, {0, -1, 0}, {0, 1, 0}, {-1, 0, 0}, {1, 0, 0}};
  for (uint32_t f = 0; f < 6; ++f) m.normalFaces.push_back({f, f, f, f});
  for (int i = 0; i < 8; ++i) m.texCoords.push_back({(i & 1) * 1.0f, (i >> 1 & 1) * 0.5f});
  Material stone;
  stone.name = "Stone";
  stone.diffuse = {0.8f, 0.7f, 0.6f, 1};
  stone.power = 12.5f;
  // The string holds one backslash, which must come back as one from the text forms too.
  stone.textureFilename = "walls\\stone.jpg";
  Material gold;
  // This material stays without a name, so the writer also has to handle unnamed ones.
  gold.diffuse = {1, 0.84f, 0, 1};
  gold.specular = {1, 1, 1};
  gold.textureFilename = "gold.dds";
  m.materials = {stone, gold};
  m.faceMaterials = {0, 0, 0, 1, 1, 1};
  m.duplicationIndices = {0, 1, 2, 3, 4, 5, 6, 7};
  m.originalVertices = 8;
  // Vertices 2 and 3 are shared half and half by both bones, the others belong to one, so each
  // vertex's weights add up to 1. The bone names match the two frames made below.
  SkinWeights b0{"Bone00", {0, 1, 2, 3}, {1, 1, 0.5f, 0.5f}, kIdentity};
  SkinWeights b1{"Bone01", {2, 3, 4, 5, 6, 7}, {0.5f, 0.5f, 1, 1, 1, 1}, kIdentity};
  b1.offset[13] = -1;
  m.skinWeights = {b0, b1};
  Frame& bone0 = box.children.emplace_back();
  bone0.name = "Bone00";
  Frame& bone1 = bone0.children.emplace_back();
  bone1.name = "Bone01";
  bone1.transform[13] = 1;

  AnimationSet& set = s.animationSets.emplace_back();
  set.name = "Anim-00";
  Animation& a0 = set.animations.emplace_back();
  a0.frameName = "Bone00";
  AnimationKey mk;
  mk.keyType = kMatrixKey;
  mk.keys = {{0, std::vector<float>(kIdentity.begin(), kIdentity.end())},
             {16160, std::vector<float>(kIdentity.begin(), kIdentity.end())}};
  mk.keys[1].values[12] = 2;
  a0.keys.push_back(mk);
  // Growing set.animations may move its elements, so a0 must not be used from here on.
  Animation& a1 = set.animations.emplace_back();
  a1.name = "Bone01Anim";
  a1.frameName = "Bone01";
  // Quaternions are written w first: {1, 0, 0, 0} is no rotation and the second key is a quarter
  // turn about y.
  a1.keys.push_back({kRotationKey, {{0, {1, 0, 0, 0}}, {4800, {0.7071068f, 0, 0.7071068f, 0}}}});
  a1.keys.push_back({kScaleKey, {{0, {1, 1, 1}}}});
  a1.keys.push_back({kPositionKey, {{0, {0, 1, 0}}, {2400, {0, 2, 0}}, {4800, {0, 1, 0}}}});
  a1.writeOptions = true;
  return s;
}

// header is the exact 16 bytes the file must start with: magic, version, a four-character form
// padded with a blank where needed, and the float width in four digits.
struct FormatCase {
  const char* name;
  Format format;
  unsigned floatBits;
  const char* header;
};

const FormatCase kFormats[] = {
    {"txt32", Format::Text, 32, "xof 0303txt 0032"},        {"txt64", Format::Text, 64, "xof 0303txt 0064"},
    {"bin32", Format::Binary, 32, "xof 0303bin 0032"},      {"bin64", Format::Binary, 64, "xof 0303bin 0064"},
    {"tzip", Format::CompressedText, 32, "xof 0303tzip0032"}, {"bzip", Format::CompressedBinary, 32, "xof 0303bzip0032"},
};

// The first data object of a type, searched depth first.
IDirectXFileData* FindFirst(IDirectXFileData* d, const GUID& type) {
  const GUID* t = nullptr;
  d->GetType(&t);
  if (*t == type) {
    // The extra reference belongs to the caller. It keeps a match alive when the calling level
    // releases its own pointer to the same object.
    d->AddRef();
    return d;
  }
  for (;;) {
    IDirectXFileObject* c = nullptr;
    // Failure is the normal way out: the children are used up without a match.
    if (FAILED(d->GetNextObject(&c))) return nullptr;
    IDirectXFileData* cd = nullptr;
    IDirectXFileData* found = nullptr;
    // A child need not be a data object; one that does not offer this interface is passed over.
    if (SUCCEEDED(c->QueryInterface(IID_IDirectXFileData, reinterpret_cast<void**>(&cd)))) {
      found = FindFirst(cd, type);
      cd->Release();
    }
    c->Release();
    // The return waits until both child pointers are released, so a match found deep down leaks
    // nothing on the way up.
    if (found) return found;
  }
}

TEST(XWriter, RoundTripsThroughOurReaderInEveryForm) {
  const Scene scene = TestScene();
  const Mesh& mesh = scene.frames[0].children[0].meshes[0];
  for (const FormatCase& fc : kFormats) {
    SCOPED_TRACE(fc.name);
    std::vector<uint8_t> data = Write(scene, {fc.format, fc.floatBits});
    ASSERT_EQ(std::string(data.begin(), data.begin() + 16), fc.header);

    velmora::xfile::Summary s;
    std::string error;
    ASSERT_EQ(velmora::xfile::Summarize(data.data(), data.size(), &s, &error), S_OK) << error;
    EXPECT_EQ(s.frames, 4u);
    // Names come parent first, then children, and the frameTree indices below follow the same
    // order, so index 1 is Box.
    EXPECT_EQ(s.frameNames, (std::vector<std::string>{"Scene_Root", "Box", "Bone00", "Bone01"}));
    EXPECT_EQ(s.meshes, 1u);
    EXPECT_EQ(s.meshVertices, 8u);
    EXPECT_EQ(s.faces, 6u);
    EXPECT_EQ(s.materials, 2u);
    EXPECT_EQ(s.textures, (std::vector<std::string>{"walls\\stone.jpg", "gold.dds"}));
    EXPECT_EQ(s.skinWeights, 2u);
    EXPECT_EQ(s.animSets, 1u);
    EXPECT_EQ(s.animations, 2u);
    // Two matrix, two rotation, one scale and three position keys: 2 + 2 + 1 + 3 = 8.
    EXPECT_EQ(s.keys, 8u);
    EXPECT_EQ(s.keyTypes, (std::map<uint32_t, uint32_t>{{0, 1}, {1, 1}, {2, 1}, {4, 1}}));
    ASSERT_EQ(s.animSetList.size(), 1u);
    // The target is the frame the animation moves, not the animation's own name, "Bone01Anim".
    EXPECT_EQ(s.animSetList[0].animations[1].target, "Bone01");
    ASSERT_TRUE(s.frameTree[1].hasTransform);
    EXPECT_EQ(s.frameTree[1].transform[12], 1.25f);
    EXPECT_EQ(s.frameTree[1].transform[14], 1e-7f);

    // Vertex positions come back bit for bit in every form.
    IDirectXFile* file = nullptr;
    ASSERT_EQ(DirectXFileCreate(&file), DXFILE_OK);
    DXFILELOADMEMORY mem{data.data(), static_cast<DWORD>(data.size())};
    IDirectXFileEnumObject* en = nullptr;
    ASSERT_EQ(file->CreateEnumObject(&mem, DXFILELOAD_FROMMEMORY, &en), DXFILE_OK);
    IDirectXFileData* top = nullptr;
    ASSERT_EQ(en->GetNextDataObject(&top), DXFILE_OK);  // AnimTicksPerSecond
    top->Release();
    ASSERT_EQ(en->GetNextDataObject(&top), DXFILE_OK);
    IDirectXFileData* m = FindFirst(top, TID_D3DRMMesh);
    ASSERT_NE(m, nullptr);
    DWORD size = 0;
    void* p = nullptr;
    ASSERT_EQ(m->GetData("vertices", &size, &p), DXFILE_OK);
    // Three 4-byte floats per vertex, 8 * 12 = 96 bytes, in the 64-bit forms as well.
    ASSERT_EQ(size, mesh.vertices.size() * 12);
    // memcmp is stricter than comparing floats, as it tells -0 from 0. It has to run before m is
    // released, since p points at data obtained through m.
    EXPECT_EQ(std::memcmp(p, mesh.vertices.data(), size), 0);
    m->Release();
    top->Release();
    en->Release();
    file->Release();
  }
}

TEST(XWriter, RejectsModelsTheFormatCannotHold) {
  struct Case {
    const char* what;
    // Each function breaks one rule by the smallest step where it can: 8 is the first index past 8
    // vertices, 2 the first past two materials, and dropping one weight leaves 5 for 6 vertices.
    void (*spoil)(Mesh&);
  } cases[] = {
      {"face index", [](Mesh& m) { m.faces[0][0] = 8; }},
      {"material index", [](Mesh& m) { m.faceMaterials[5] = 2; }},
      {"skin vertex", [](Mesh& m) { m.skinWeights[0].vertexIndices[0] = 99; }},
      {"weight count", [](Mesh& m) { m.skinWeights[1].weights.pop_back(); }},
      {"normal face shape", [](Mesh& m) { m.normalFaces[0].pop_back(); }},
      {"texcoord count", [](Mesh& m) { m.texCoords.pop_back(); }},
      {"non-finite vertex", [](Mesh& m) { m.vertices[3].y = std::numeric_limits<float>::quiet_NaN(); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A fresh scene for each case keeps one defect from hiding the next.
    Scene s = TestScene();
    c.spoil(s.frames[0].children[0].meshes[0]);
    EXPECT_THROW(Write(s, {}), WriteError);
  }
}

TEST(XWriter, CompressedBodySpansManyBlocksAndTruncationIsRejected) {
  // A body several blocks long; our reader inflates it only by carrying the
  // history from block to block.
  std::string body;
  // Each piece ends in the only newline it has, so counting newlines later gives the number of
  // frames. The names repeat after 97, which makes the body compress well, and 200000 bytes need
  // at least seven blocks of 32768.
  for (int i = 0; body.size() < 200000; ++i) body += "Frame f" + std::to_string(i % 97) + " { }\n";
  std::vector<uint8_t> blocks = CompressMszip(reinterpret_cast<const uint8_t*>(body.data()), body.size());
  const std::string header = "xof 0303tzip0032";
  std::vector<uint8_t> file(header.begin(), header.end());
  // As in files from the writer, the size includes the 16 header bytes; the loop below stores it
  // lowest byte first.
  uint32_t total = static_cast<uint32_t>(body.size() + 16);
  for (int i = 0; i < 4; ++i) file.push_back(static_cast<uint8_t>(total >> (8 * i)));
  file.insert(file.end(), blocks.begin(), blocks.end());
  EXPECT_LT(blocks.size(), body.size() / 20);

  velmora::xfile::Summary s;
  std::string error;
  ASSERT_EQ(velmora::xfile::Summarize(file.data(), file.size(), &s, &error), S_OK) << error;
  EXPECT_EQ(s.frames, static_cast<uint32_t>(std::count(body.begin(), body.end(), '\n')));

  // Cut short in mid-block and at a block boundary: rejected, not misread.
  size_t firstBlock = 20 + 6 + (blocks[2] | blocks[3] << 8) - 2;
  // firstBlock is where the first block ends: 16 header and 4 size bytes, then 6 for two sizes and
  // "CK", then the compressed size less the 2 bytes of "CK" it includes. A stored size of 300
  // gives 20 + 6 + 300 - 2 = 324. At that cut the remaining block is whole, so the loss shows only
  // against the declared total.
  for (size_t cut : {file.size() - 5, firstBlock}) {
    std::vector<uint8_t> shortFile(file.begin(), file.begin() + static_cast<ptrdiff_t>(cut));
    EXPECT_EQ(velmora::xfile::Summarize(shortFile.data(), shortFile.size(), &s, &error), DXFILEERR_BADFILE) << cut;
  }
}

// ---- assimp, the independent reader ----

// Runs a shell command and returns what it printed.
std::string Capture(const std::string& cmd, const std::filesystem::path& outFile) {
  std::string full = cmd + " > '" + outFile.string() + "' 2>&1";
  // Only a shell that could not be started gives -1. If the command itself fails, its message is
  // returned like other output.
  if (std::system(full.c_str()) == -1) return {};
  std::ifstream in(outFile);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

bool HaveAssimp() { return std::system("command -v assimp > /dev/null 2>&1") == 0; }

long AssimpCount(const std::string& info, const std::string& label) {
  std::smatch m;
  // The leading newline ties the label to the start of a line, so it cannot match inside a longer
  // label.
  if (std::regex_search(info, m, std::regex("\\n" + label + ":\\s+(\\d+)"))) return std::stol(m[1]);
  // No expected count is negative, so a missing label fails the comparison and the report is
  // printed with it.
  return -1;
}

TEST(XWriter, AssimpReadsEveryFormWithTheExpectedCounts) {
  if (!HaveAssimp()) GTEST_SKIP() << "assimp not installed (package assimp-utils): skipping the independent check";
  const Scene scene = TestScene();
  std::filesystem::path dir =
      std::filesystem::temp_directory_path() / ("velmora_xwriter_" + std::to_string(std::random_device()()));
  std::filesystem::create_directories(dir);
  for (const FormatCase& fc : kFormats) {
    SCOPED_TRACE(fc.name);
    std::filesystem::path path = dir / (std::string(fc.name) + ".x");
    std::string error;
    ASSERT_TRUE(WriteFile(path.string(), scene, {fc.format, fc.floatBits}, &error)) << error;
    // -r asks assimp for a raw import without post-processing, so the counts are those of its X
    // reader. info.txt is overwritten for each form.
    std::string info = Capture("assimp info '" + path.string() + "' -r", dir / "info.txt");
    if (std::getenv("VELMORA_SHOW_ASSIMP")) std::printf("%s\n", info.c_str());
    // assimp splits the box by its two materials and gives each face corner its own vertex.
    EXPECT_EQ(AssimpCount(info, "Meshes"), 2) << info;
    // Six quads with four corners each: 6 * 4 = 24.
    EXPECT_EQ(AssimpCount(info, "Vertices"), 24) << info;
    EXPECT_EQ(AssimpCount(info, "Faces"), 6) << info;
    EXPECT_EQ(AssimpCount(info, "Materials"), 2) << info;
    EXPECT_EQ(AssimpCount(info, "Animations"), 1) << info;
    EXPECT_EQ(AssimpCount(info, "Animation Channels"), 2) << info;
    EXPECT_EQ(AssimpCount(info, "Bones"), 4) << info;  // both bones touch both material meshes
    // One node for each of the four frames.
    EXPECT_EQ(AssimpCount(info, "Nodes"), 4) << info;
  }
  std::filesystem::remove_all(dir);
}

}  // namespace
