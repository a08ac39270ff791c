// The same model in different forms reads as the same objects with the same
// values: the cube as text, binary, 64-bit binary and compressed binary;
// tiny.x as text and as compressed text; Dwarf compressed and as text.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include "platform/dxfile.h"
#include "tests/support/vectors.h"

namespace {

// One data object, copied out of the reader so that it outlives it. A file becomes a flat list
// with parents before their children, and `depth` keeps the nesting that the flat order loses.
struct Entry {
  GUID type;
  std::string name;
  int depth;
  std::string text;            // string members, where the template has them
  std::vector<uint32_t> words;  // the rest of the data, 4 bytes at a time
};

// Asks for the length first, then for the characters. The length counts the terminating zero,
// which is cut off again. An unnamed object and a failed query both give an empty string.
std::string NameOf(IDirectXFileObject* o) {
  DWORD len = 0;
  if (FAILED(o->GetName(nullptr, &len)) || len == 0) return "";
  std::string s(len, '\0');
  o->GetName(s.data(), &len);
  return s.substr(0, len - 1);
}

// Adds `d` and then, recursively, its child data objects to `out`, in file order.
void Collect(IDirectXFileData* d, int depth, std::vector<Entry>& out) {
  Entry e{};
  const GUID* type = nullptr;
  d->GetType(&type);
  e.type = *type;
  e.name = NameOf(d);
  e.depth = depth;
  DWORD size = 0;
  void* p = nullptr;
  const char* from = nullptr;
  // String members are stored as pointers, whose values differ from load to load, so the text they
  // point to is compared instead.
  if (e.type == TID_D3DRMTextureFilename) {
    d->GetData("filename", &size, &p);
    e.text = *static_cast<char**>(p);
  } else if (e.type == DXFILEOBJ_SkinWeights) {
    d->GetData("transformNodeName", &size, &p);
    e.text = *static_cast<char**>(p);
    // The node name's pointer comes before this member, so the raw words are taken from here on.
    from = "nWeights";
  }
  if (e.text.empty() || from) {
    DWORD whole = 0;
    void* base = nullptr;
    d->GetData(nullptr, &whole, &base);
    size_t skip = 0;
    if (from) {
      d->GetData(from, &size, &p);
      // The member's address lies inside the object's whole data block, so the difference is the
      // number of bytes to leave out: 8 for a 64-bit pointer.
      skip = static_cast<size_t>(static_cast<char*>(p) - static_cast<char*>(base));
    }
    e.words.resize((whole - skip) / 4);
    // Objects such as frames can have no data of their own, and then there is nothing to copy
    // from.
    if (!e.words.empty()) std::memcpy(e.words.data(), static_cast<char*>(base) + skip, e.words.size() * 4);
  }
  out.push_back(std::move(e));
  IDirectXFileObject* child = nullptr;
  while (SUCCEEDED(d->GetNextObject(&child))) {
    IDirectXFileData* cd = nullptr;
    // References among the children do not offer this interface and so are left out of the list. A
    // successful query adds a reference of its own, hence the two releases.
    if (SUCCEEDED(child->QueryInterface(IID_IDirectXFileData, reinterpret_cast<void**>(&cd)))) {
      Collect(cd, depth + 1, out);
      cd->Release();
    }
    child->Release();
  }
}

std::vector<Entry> Read(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::vector<Entry> out;
  IDirectXFile* file = nullptr;
  EXPECT_EQ(DirectXFileCreate(&file), DXFILE_OK);
  // Only the address of `bytes` is handed over; the vector stays alive until the enumerator and
  // the file are released.
  DXFILELOADMEMORY mem{bytes.data(), static_cast<DWORD>(bytes.size())};
  IDirectXFileEnumObject* en = nullptr;
  EXPECT_EQ(file->CreateEnumObject(&mem, DXFILELOAD_FROMMEMORY, &en), DXFILE_OK) << path;
  // After a failed open the list stays empty, and the callers' minimum size checks then stop the
  // test.
  if (en) {
    IDirectXFileData* d = nullptr;
    while (SUCCEEDED(en->GetNextDataObject(&d))) {
      Collect(d, 0, out);
      d->Release();
    }
    en->Release();
  }
  file->Release();
  return out;
}

// Words match exactly (counts, indices) or as floats within 1e-5 relative.
bool Close(uint32_t a, uint32_t b) {
  if (a == b) return true;
  float fa, fb;
  std::memcpy(&fa, &a, 4);
  std::memcpy(&fb, &b, 4);
  // The tolerance is relative above 1 and absolute below: 1000 may differ by 0.01, while 0.001 may
  // differ by 0.00001. Infinities and NaNs pass only when their bits are equal, through the first
  // test.
  return std::isfinite(fa) && std::fabs(fa - fb) <= 1e-5f * std::max(1.0f, std::fabs(fa));
}

// The ASSERT macros return from this function only, so a caller's loop goes on to its next twin.
void ExpectSame(const std::vector<Entry>& a, const std::vector<Entry>& b) {
  ASSERT_EQ(a.size(), b.size());
  for (size_t i = 0; i < a.size(); ++i) {
    SCOPED_TRACE("object " + std::to_string(i) + " '" + a[i].name + "'");
    EXPECT_TRUE(a[i].type == b[i].type);
    EXPECT_EQ(a[i].name, b[i].name);
    EXPECT_EQ(a[i].depth, b[i].depth);
    EXPECT_EQ(a[i].text, b[i].text);
    ASSERT_EQ(a[i].words.size(), b[i].words.size());
    // Mismatches are counted, so a mesh with thousands of wrong words reports one failure instead
    // of thousands.
    size_t bad = 0;
    for (size_t k = 0; k < a[i].words.size(); ++k) bad += !Close(a[i].words[k], b[i].words[k]);
    EXPECT_EQ(bad, 0u);
  }
}

// Keeps the order and the depth of the entries, so two filtered lists can still be compared
// position by position.
std::vector<Entry> OnlyTypes(const std::vector<Entry>& all, std::initializer_list<GUID> types) {
  std::vector<Entry> out;
  for (const Entry& e : all)
    for (const GUID& t : types)
      if (e.type == t) out.push_back(e);
  return out;
}

TEST(DxFileEquivalence, SameModelInEveryForm) {
  VELMORA_REQUIRE_VECTORS(vectors);
  const std::filesystem::path x = vectors / "x";
  struct Group {
    const char* reference;
    std::vector<const char*> twins;
  } groups[] = {
      {"test_cube_text.x", {"test_cube_binary.x", "test_cube_compressed.x", "test_cube_SYNTH_bin64.x"}},
      {"tiny.x", {"tiny_SYNTH_tzip.x"}},
  };
  for (const Group& g : groups) {
    std::vector<Entry> ref = Read(x / g.reference);
    // Two empty lists would compare as equal; this makes sure that the reference really was read.
    ASSERT_GT(ref.size(), 5u);
    for (const char* twin : g.twins) {
      SCOPED_TRACE(std::string(g.reference) + " vs " + twin);
      ExpectSame(ref, Read(x / twin));
    }
  }
}

TEST(DxFileEquivalence, DwarfGeometryMatchesItsTextTwin) {
  VELMORA_REQUIRE_VECTORS(vectors);
  // The text twin adds effect objects; frames, meshes and materials agree.
  std::initializer_list<GUID> kept = {TID_D3DRMFrame,          TID_D3DRMFrameTransformMatrix, TID_D3DRMMesh,
                                      TID_D3DRMMeshNormals,    TID_D3DRMMeshTextureCoords,    TID_D3DRMMeshMaterialList,
                                      TID_D3DRMTextureFilename};
  std::vector<Entry> packed = OnlyTypes(Read(vectors / "x" / "Dwarf.x"), kept);
  std::vector<Entry> text = OnlyTypes(Read(vectors / "x" / "DwarfWithEffectInstance.x"), kept);
  // Guards against a filter that leaves nothing, or next to nothing, to compare.
  ASSERT_GT(packed.size(), 30u);
  ExpectSame(packed, text);
}

}  // namespace
