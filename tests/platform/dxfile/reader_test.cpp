// The DirectX file interface on small hand-written files: the data layout
// GetData hands out, names, references, templates and the error codes of
// malformed input.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "platform/dxfile.h"

namespace {

// Reads a whole file from memory; returns the enumerator's HRESULT.
struct Loaded {
  // Both pointers are owned and released by the destructor. `en` stays null when a step fails, so
  // a test must check `hr` before it calls Next().
  IDirectXFile* file = nullptr;
  IDirectXFileEnumObject* en = nullptr;
  HRESULT hr = E_FAIL;
  // `hr` ends up as the code of the last step tried: if the templates are refused, the file itself
  // is never opened.
  explicit Loaded(const std::string& text, const std::string& templates = "") {
    EXPECT_EQ(DirectXFileCreate(&file), DXFILE_OK);
    if (!templates.empty()) {
      hr = file->RegisterTemplates(const_cast<char*>(templates.data()), static_cast<DWORD>(templates.size()));
      if (FAILED(hr)) return;
    }
    // This descriptor, and the text too where a test passes a literal, is gone once the
    // constructor returns. The tests read objects after that, so they rely on the reader needing
    // neither any longer.
    DXFILELOADMEMORY mem{const_cast<char*>(text.data()), static_cast<DWORD>(text.size())};
    hr = file->CreateEnumObject(&mem, DXFILELOAD_FROMMEMORY, &en);
  }
  ~Loaded() {
    if (en) en->Release();
    if (file) file->Release();
  }
  // Returns null at the end of the file and on any error alike. The caller releases what it gets.
  IDirectXFileData* Next() {
    IDirectXFileData* d = nullptr;
    return SUCCEEDED(en->GetNextDataObject(&d)) ? d : nullptr;
  }
};

// The reported length includes the terminating zero, so "Gold" gives 5 and the last character is
// dropped; 0 means the object has no name.
std::string Name(IDirectXFileObject* o) {
  DWORD len = 0;
  EXPECT_EQ(o->GetName(nullptr, &len), DXFILE_OK);
  if (len == 0) return "";
  std::string s(len, '?');
  EXPECT_EQ(o->GetName(s.data(), &len), DXFILE_OK);
  return s.substr(0, len - 1);
}

// Copies the value out because the data is packed: a DWORD after a WORD starts at offset 2, where
// a direct read through a typed pointer would be misaligned.
template <typename T>
T At(const void* p, size_t off) {
  T v;
  std::memcpy(&v, static_cast<const char*>(p) + off, sizeof v);
  return v;
}

TEST(DxFileReader, GetDataPacksMembersInTemplateOrder) {
  // WORD then DWORD (no padding), a string pointer, a nested template, and
  // arrays sized by fixed and by member dimensions.
  Loaded f(R"(xof 0303txt 0032
template Pair { <11111111-2222-3333-4444-555555555555> WORD a; DWORD b; }
template Thing { <AAAAAAAA-BBBB-CCCC-DDDD-EEEEEEEEEEEE>
  WORD w; DWORD n; STRING s; Pair p; array FLOAT f[n]; array DWORD fixed[2]; }
Thing named { 7; 3; "a\\b.bmp"; 9; 10;; 1.5, -2, 3.25; 4, 5; }
)");
  ASSERT_EQ(f.hr, DXFILE_OK);
  IDirectXFileData* d = f.Next();
  ASSERT_NE(d, nullptr);
  EXPECT_EQ(Name(d), "named");
  const GUID* type = nullptr;
  ASSERT_EQ(d->GetType(&type), DXFILE_OK);
  EXPECT_EQ(type->Data1, 0xAAAAAAAAu);

  DWORD size = 0;
  void* p = nullptr;
  ASSERT_EQ(d->GetData(nullptr, &size, &p), DXFILE_OK);
  // A string member takes the size of a pointer, so the offsets after it depend on the platform:
  // the total is 40 bytes with 8-byte pointers and 36 with 4-byte ones.
  const size_t ptr = sizeof(char*);
  ASSERT_EQ(size, 2 + 4 + ptr + 6 + 12 + 8);
  EXPECT_EQ(At<uint16_t>(p, 0), 7);
  EXPECT_EQ(At<uint32_t>(p, 2), 3u);
  // The raw literal puts two backslashes into the file, and two are expected back: the reader does
  // not treat them as an escape.
  EXPECT_STREQ(At<const char*>(p, 6), "a\\\\b.bmp");
  EXPECT_EQ(At<uint16_t>(p, 6 + ptr), 9);
  // Pair starts at 6 + ptr and its WORD takes 2 bytes, so its DWORD follows at 8 + ptr without
  // padding.
  EXPECT_EQ(At<uint32_t>(p, 8 + ptr), 10u);
  EXPECT_EQ(At<float>(p, 12 + ptr), 1.5f);
  EXPECT_EQ(At<float>(p, 16 + ptr), -2.0f);
  EXPECT_EQ(At<float>(p, 20 + ptr), 3.25f);
  EXPECT_EQ(At<uint32_t>(p, 28 + ptr), 5u);

  struct {
    const char* member;
    size_t offset, size;
  } members[] = {{"w", 0, 2}, {"n", 2, 4}, {"s", 6, ptr}, {"p", 6 + ptr, 6}, {"f", 12 + ptr, 12}, {"fixed", 24 + ptr, 8}};
  for (auto& m : members) {
    SCOPED_TRACE(m.member);
    DWORD msize = 0;
    void* mp = nullptr;
    ASSERT_EQ(d->GetData(m.member, &msize, &mp), DXFILE_OK);
    EXPECT_EQ(msize, m.size);
    // The pointer for a named member must lead into the block handed out for the whole object, not
    // to a separate copy.
    EXPECT_EQ(static_cast<char*>(mp) - static_cast<char*>(p), static_cast<ptrdiff_t>(m.offset));
  }
  EXPECT_EQ(d->GetData("nosuch", &size, &p), DXFILEERR_BADDATAREFERENCE);
  d->Release();
}

TEST(DxFileReader, ChildrenReferencesAndNames) {
  Loaded f(R"(xof 0303txt 0032
Material Gold { 1.0;0.8;0.0;1.0;; 20.0; 1.0;1.0;1.0;; 0.0;0.0;0.0;; }
Material { <01020304-0506-0708-090A-0B0C0D0E0F10> 0;0;1;1;; 1; 0;0;0;; 0;0;0;; }
Frame 01 { }
Frame {
  Frame Inner_-.1 { }
  { 01 }
  { Gold }
  { <01020304-0506-0708-090A-0B0C0D0E0F10> }
  { Missing }
}
)");
  ASSERT_EQ(f.hr, DXFILE_OK);
  IDirectXFileData* gold = f.Next();
  IDirectXFileData* blue = f.Next();
  IDirectXFileData* numbered = f.Next();
  IDirectXFileData* frame = f.Next();
  ASSERT_TRUE(gold && blue && numbered && frame);
  // A name made only of digits must be read as a name here, not as a number.
  EXPECT_EQ(Name(numbered), "01");
  numbered->Release();
  // Four top-level objects and no more: the nested frame and the references are reached through
  // their parent only.
  EXPECT_EQ(f.Next(), nullptr);
  GUID id{};
  ASSERT_EQ(blue->GetId(&id), DXFILE_OK);
  EXPECT_EQ(id.Data1, 0x01020304u);
  EXPECT_EQ(Name(frame), "");

  // GetName: a short buffer fails and reports the size needed.
  char small[3];
  // "Gold" needs five bytes with its terminating zero, so three are too few.
  DWORD len = sizeof small;
  EXPECT_EQ(gold->GetName(small, &len), DXFILEERR_BADVALUE);

  std::vector<std::string> seen;
  for (;;) {
    IDirectXFileObject* child = nullptr;
    HRESULT hr = frame->GetNextObject(&child);
    // Just this code ends the loop; any other failure stops the test at the next line.
    if (hr == DXFILEERR_NOMOREOBJECTS) break;
    ASSERT_EQ(hr, DXFILE_OK);
    IDirectXFileData* data = nullptr;
    IDirectXFileDataReference* ref = nullptr;
    if (SUCCEEDED(child->QueryInterface(IID_IDirectXFileData, reinterpret_cast<void**>(&data)))) {
      seen.push_back("data " + Name(data));
      // A child is either data or a reference, so an object that answers as data has to refuse the
      // other interface.
      EXPECT_NE(child->QueryInterface(IID_IDirectXFileDataReference, reinterpret_cast<void**>(&ref)), S_OK);
      data->Release();
    } else {
      ASSERT_EQ(child->QueryInterface(IID_IDirectXFileDataReference, reinterpret_cast<void**>(&ref)), S_OK);
      IDirectXFileData* target = nullptr;
      HRESULT r = ref->Resolve(&target);
      if (SUCCEEDED(r)) {
        DWORD size = 0;
        void* p = nullptr;
        // Material has a member of this name and Frame has none, so the lookup tells which kind of
        // object the reference led to.
        if (SUCCEEDED(target->GetData("power", &size, &p)))
          seen.push_back("ref " + Name(ref) + " power " + std::to_string(static_cast<int>(At<float>(p, 0))));
        else
          seen.push_back("ref " + Name(ref) + " to " + Name(target));
        target->Release();
      } else {
        // An unknown target does not fail the load; the error appears only when the reference is
        // resolved.
        EXPECT_EQ(r, DXFILEERR_BADDATAREFERENCE);
        seen.push_back("dangling " + Name(ref));
      }
      ref->Release();
    }
    child->Release();
  }
  // The reference by GUID has no name, hence the two spaces, and its power of 1 shows that it
  // reached the unnamed material rather than Gold with 20.
  EXPECT_EQ(seen, (std::vector<std::string>{"data Inner_-.1", "ref 01 to 01", "ref Gold power 20", "ref  power 1", "dangling Missing"}));

  IDirectXFileData* byName = nullptr;
  // Lookup by name works although the enumeration has already run to its end.
  ASSERT_EQ(f.en->GetDataObjectByName("Gold", &byName), DXFILE_OK);
  byName->Release();
  gold->Release();
  blue->Release();
  frame->Release();
}

TEST(DxFileReader, RegisteredTemplatesAndUnknownObjects) {
  const std::string tpl = "xof 0303txt 0032\ntemplate Torch { <12345678-1234-1234-1234-123456789ABC> FLOAT heat; }\n";
  const std::string file = "xof 0303txt 0032\nTorch t1 { 2.5; }\nFrame f { }\n";
  {
    Loaded f(file, tpl);
    ASSERT_EQ(f.hr, DXFILE_OK);
    IDirectXFileData* d = f.Next();
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(Name(d), "t1");
    d->Release();
  }
  {
    // The same declaration as a binary template block:
    // TEMPLATE NAME{Torch} { GUID FLOAT NAME{heat} ; }
    std::string bin = "xof 0302bin 0064";
    // Appends the 16-bit token in the host's byte order, which has to be little-endian to match
    // the format.
    auto token = [&](uint16_t t) { bin.append(reinterpret_cast<const char*>(&t), 2); };
    // A name is token 1, a 32-bit length and the characters, without a terminating zero.
    auto name = [&](const std::string& n) {
      token(1);
      uint32_t len = static_cast<uint32_t>(n.size());
      bin.append(reinterpret_cast<const char*>(&len), 4);
      bin += n;
    };
    // From here the calls follow the declaration in the comment above one by one: 31 opens the
    // template, 10 and 11 are the braces, 5 introduces the GUID, 42 is FLOAT and 20 the semicolon.
    token(31);
    name("Torch");
    token(10);
    token(5);
    const GUID id = {0x12345678, 0x1234, 0x1234, {0x12, 0x34, 0x12, 0x34, 0x56, 0x78, 0x9A, 0xBC}};
    bin.append(reinterpret_cast<const char*>(&id), 16);
    token(42);
    name("heat");
    token(20);
    token(11);
    // The templates are binary and the file is text: the form of one does not bind the other.
    Loaded f(file, bin);
    ASSERT_EQ(f.hr, DXFILE_OK) << platform::dxfile::LastError().ToString();
    IDirectXFileData* d = f.Next();
    ASSERT_NE(d, nullptr);
    const GUID* type = nullptr;
    d->GetType(&type);
    EXPECT_TRUE(*type == id);
    d->Release();
  }
  {
    // Without the declaration the object is skipped whole and reading goes on.
    Loaded f(file);
    // An object of unknown type is no error for the file as a whole.
    ASSERT_EQ(f.hr, DXFILE_OK);
    IDirectXFileData* d = f.Next();
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(Name(d), "f");
    d->Release();
  }
}

// Keeps zero bytes inside the literal, at which a plain conversion to std::string would stop. The
// subtraction drops the literal's own terminating zero.
#define BYTES(literal) std::string(literal, sizeof(literal) - 1)

TEST(DxFileReader, TextNumbersReadAsTheNearestFloat) {
  // Spellings from real files and from other writers; each must give the
  // float nearest to the decimal value, as a direct conversion does.
  const char* spellings[] = {"0.70710677", "-0.000001", "123456.7", "1e-5", "-.5", "+3", "1.0E3", "16777217",
                             "0.1", "3.4028235e38", "0.0000000001", "7", "-0", "1.", "2.5000000000000001"};
  std::string text = "xof 0303txt 0032\nFloatKeys { " + std::to_string(std::size(spellings)) + ";\n";
  for (const char* sp : spellings) text += std::string(sp) + ",\n";
  // Replaces the final newline, not the comma before it, so the list ends in ",;;" and the reader
  // has to accept that run of separators.
  text.back() = ';';
  text += ";\n}\n";
  Loaded f(text);
  ASSERT_EQ(f.hr, DXFILE_OK) << platform::dxfile::LastError().ToString();
  IDirectXFileData* d = f.Next();
  ASSERT_NE(d, nullptr);
  DWORD size = 0;
  void* p = nullptr;
  ASSERT_EQ(d->GetData("values", &size, &p), DXFILE_OK);
  ASSERT_EQ(size, 4 * std::size(spellings));
  for (size_t i = 0; i < std::size(spellings); ++i) {
    SCOPED_TRACE(spellings[i]);
    // The comparison is exact, with no tolerance. 16777217, for one, is 2^24 + 1 and has no float
    // of its own, so both sides must give 16777216.
    EXPECT_EQ(At<float>(p, 4 * i), std::strtof(spellings[i], nullptr));
  }
  d->Release();
}

// One malformed file and the code it must produce, both as the result of the load and in
// LastError().
struct BadCase {
  const char* what;
  std::string bytes;
  HRESULT expected;
};

TEST(DxFileReader, MalformedInputFailsWithItsCode) {
  std::string deep = "xof 0303txt 0032\n";
  // Opens 5000 frames and closes none. The expected code is the same as for an unterminated
  // object, so what this case adds is that such nesting ends in an error and not in an exhausted
  // stack.
  for (int i = 0; i < 5000; ++i) deep += "Frame {";
  // The count of 4000000000 vertices at 12 bytes each would wrap in a 32-bit size, so it has to be
  // refused by comparison with the data present. In the binary cases the lengths run past the end:
  // a name of 65535 characters with none following, and a list of 16 numbers with two bytes left.
  const BadCase cases[] = {
      {"empty", "", DXFILEERR_BADFILETYPE},
      {"short header", "xof 0303txt 003", DXFILEERR_BADFILETYPE},
      {"bad magic", "xfo 0303txt 0032", DXFILEERR_BADFILETYPE},
      {"bad version", "xof 0203txt 0032", DXFILEERR_BADFILEVERSION},
      {"bad format", "xof 0303abc 0032", DXFILEERR_BADFILETYPE},
      {"bad float size", "xof 0303txt 0016", DXFILEERR_BADFILEFLOATSIZE},
      {"unknown member type", "xof 0303txt 0032 template T { <11111111-2222-3333-4444-555555555555> Nope x; }",
       DXFILEERR_NOTEMPLATE},
      {"dimension names no member",
       "xof 0303txt 0032 template T { <11111111-2222-3333-4444-555555555555> array DWORD x[n]; }",
       DXFILEERR_BADARRAYSIZE},
      {"count beyond the data", "xof 0303txt 0032 Mesh { 4000000000; 1;2;3;; }", DXFILEERR_BADARRAYSIZE},
      {"string for a number", "xof 0303txt 0032 Mesh { \"x\"; }", DXFILEERR_BADVALUE},
      {"fraction for a count", "xof 0303txt 0032 Mesh { 1.5; }", DXFILEERR_BADVALUE},
      {"unterminated object", "xof 0303txt 0032 Frame { Frame {", DXFILEERR_PARSEERROR},
      {"unterminated string", "xof 0303txt 0032 TextureFilename { \"abc }", DXFILEERR_PARSEERROR},
      {"malformed GUID", "xof 0303txt 0032 Frame { <1234> }", DXFILEERR_PARSEERROR},
      {"too deep", deep, DXFILEERR_PARSEERROR},
      {"binary truncated name", BYTES("xof 0303bin 0032\x01\x00\xff\xff\x00\x00"), DXFILEERR_PARSEERROR},
      {"binary list past the end", BYTES("xof 0303bin 0032\x06\x00\x10\x00\x00\x00\x01\x00"),
       DXFILEERR_PARSEERROR},
      {"binary unknown token", BYTES("xof 0303bin 0032\x63\x00"), DXFILEERR_PARSEERROR},
      {"compressed without size", "xof 0303bzip0032\x01", DXFILEERR_BADFILE},
      {"compressed without CK", BYTES("xof 0303bzip0032\x20\x00\x00\x00\x10\x00\x04\x00XY\x00\x00"),
       DXFILEERR_BADFILE},
  };
  for (const BadCase& c : cases) {
    SCOPED_TRACE(c.what);
    Loaded f(c.bytes);
    EXPECT_EQ(f.hr, c.expected);
    // A failed open must leave the pointer null, because the destructor releases whatever is
    // there.
    EXPECT_EQ(f.en, nullptr);
    // Read before the next load, while it still describes this one.
    EXPECT_EQ(platform::dxfile::LastError().code, c.expected);
    EXPECT_FALSE(platform::dxfile::LastError().ToString().empty());
  }
}

TEST(DxFileReader, ErrorNamesTheLine) {
  Loaded f("xof 0303txt 0032\nFrame a {\n  FrameTransformMatrix {\n    1, 0, x, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0;;\n  }\n}\n");
  EXPECT_EQ(f.hr, DXFILEERR_BADVALUE);
  EXPECT_EQ(platform::dxfile::LastError().line, 4u);
  EXPECT_NE(platform::dxfile::LastError().ToString().find("line 4"), std::string::npos);
}

}  // namespace
