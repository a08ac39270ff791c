/*
 * Checks how D3DEnumeration turns the adapters of a fake Direct3D object into a catalogue of modes
 * and formats with a current selection. FakeAdapter descriptions go into a FakeDirect3D, which
 * Init receives through a factory function that reads a global pointer. The tests then look at the
 * stored entries, change the selection, or compare error codes and log text. The pointer must be
 * set before Init runs, and the fake must outlive the catalogue that uses it.
 */
#include "d3d/enumeration.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "app/saver_log.h"
#include "tests/d3d/fake_direct3d.h"
#include "tests/support/temp_dir.h"

namespace {

constexpr D3DFORMAT X8 = D3DFMT_X8R8G8B8;
constexpr D3DFORMAT R565 = D3DFMT_R5G6B5;
constexpr D3DFORMAT R888 = D3DFMT_R8G8B8;

D3DDISPLAYMODE Mode(UINT w, UINT h, D3DFORMAT f, UINT hz = 60) { return D3DDISPLAYMODE{w, h, hz, f}; }

// The factory Init calls, handing out the fake of the running test.
FakeDirect3D* g_fake = nullptr;
// Answers just the version 220, so an Init that asked for another would get null and fail the
// tests.
IDirect3D8* WINAPI CreateFake(UINT sdkVersion) { return sdkVersion == 220 ? g_fake : nullptr; }
IDirect3D8* WINAPI CreateNothing(UINT) { return nullptr; }

// The modes are out of size order, with sizes below the limit and a pair that differs just in
// refresh rate, so filtering, sorting and merging all have work to do. Tests change a copy for
// their own case.
FakeAdapter TypicalAdapter() {
  FakeAdapter a;
  a.description = "typical";
  a.modes = {Mode(1024, 768, X8), Mode(640, 480, X8), Mode(800, 600, X8, 60), Mode(800, 600, X8, 75),
             Mode(800, 600, R565), Mode(640, 350, X8), Mode(320, 240, X8), Mode(720, 399, X8),
             Mode(640, 400, R565)};
  a.usableFormats = {X8, R565};
  a.depthFormats = {D3DFMT_D16, D3DFMT_D24X8};
  a.multiSampleTypes = {0, 2};
  return a;
}

class EnumerationTest : public testing::Test {
 protected:
  HRESULT Build(std::vector<FakeAdapter> adapters) {
    fake = std::make_unique<FakeDirect3D>(std::move(adapters));
    // Init calls the factory at once, so the global has to point at the new fake first.
    g_fake = fake.get();
    return enumeration.Init(CreateFake);
  }
  // Lists the sizes in catalogue order without the format, so one size held in two formats shows
  // up twice.
  std::vector<std::pair<UINT, UINT>> Sizes(int adapter = 0) const {
    std::vector<std::pair<UINT, UINT>> sizes;
    const AdapterInfo& info = enumeration.Adapter(adapter);
    for (UINT i = 0; i < info.modeCount; ++i) sizes.emplace_back(info.modes[i].width, info.modes[i].height);
    return sizes;
  }

  // Owns the fake, whatever its reference count says. Members are destroyed in reverse order, so
  // declaring it before the catalogue keeps it alive until the catalogue is gone.
  std::unique_ptr<FakeDirect3D> fake;
  D3DEnumeration enumeration;
};

TEST_F(EnumerationTest, KeepsModesFrom640By400OnceEachInSizeOrder) {
  ASSERT_EQ(Build({TypicalAdapter()}), 0);
  ASSERT_EQ(enumeration.AdapterCount(), 1);
  // 640 x 350, 320 x 240 and 720 x 399 are too small; 800 x 600 X8 at two refresh rates is one entry.
  const auto sizes = Sizes();
  // Nine modes less three too small and one repeat leave five. 800 x 600 stays twice because its
  // two entries differ in format, and 640 x 400 sits exactly on the lower limit.
  const std::vector<std::pair<UINT, UINT>> expected = {{640, 400}, {640, 480}, {800, 600}, {800, 600}, {1024, 768}};
  EXPECT_EQ(sizes, expected);
  const AdapterInfo& info = enumeration.Adapter(0);
  EXPECT_STREQ(info.deviceTypeName, "HAL");
  EXPECT_EQ(info.selectedMode, 0u);
  // The smallest mode is selected after enumeration.
  EXPECT_EQ(enumeration.Selection().width, 640u);
  EXPECT_EQ(enumeration.Selection().height, 400u);
  EXPECT_EQ(enumeration.Selection().multiSampleType, D3DMULTISAMPLE_NONE);
}

TEST_F(EnumerationTest, DropsModesOfFormatsTheDeviceRefuses) {
  FakeAdapter a = TypicalAdapter();
  a.usableFormats = {X8};
  ASSERT_EQ(Build({a}), 0);
  // Without R5G6B5, 640 x 400 goes and so does one of the two 800 x 600 entries.
  const std::vector<std::pair<UINT, UINT>> expected = {{640, 480}, {800, 600}, {1024, 768}};
  EXPECT_EQ(Sizes(), expected);
}

TEST_F(EnumerationTest, DepthFormatIsTheDeepestSupported) {
  // Each row takes away the deepest format of the row before. With none supported, the choice
  // still falls back to D16.
  const struct {
    std::set<D3DFORMAT> supported;
    D3DFORMAT chosen;
  } cases[] = {
      {{D3DFMT_D16, D3DFMT_D24X8, D3DFMT_D32}, D3DFMT_D32},
      {{D3DFMT_D16, D3DFMT_D24X8}, D3DFMT_D24X8},
      {{D3DFMT_D16}, D3DFMT_D16},
      {{}, D3DFMT_D16},
  };
  for (const auto& c : cases) {
    FakeAdapter a = TypicalAdapter();
    a.depthFormats = c.supported;
    // Lives for one pass of the loop, so it is destroyed before the next pass replaces the fake it
    // was built on.
    D3DEnumeration fresh;
    fake = std::make_unique<FakeDirect3D>(std::vector<FakeAdapter>{a});
    g_fake = fake.get();
    ASSERT_EQ(fresh.Init(CreateFake), 0);
    EXPECT_EQ(fresh.Selection().depthFormat, c.chosen) << c.supported.size() << " formats supported";
    EXPECT_EQ(fresh.Adapter(0).d32Supported, c.supported.count(D3DFMT_D32) ? 1 : 0);
  }
}

TEST_F(EnumerationTest, MultisampleTableHoldsNoneThenTwoToSixteen) {
  EXPECT_EQ(MultiSampleTypeAt(0), 0);
  // Index and sample count differ by one because the table has no entry for the value 1: index 1
  // means 2 samples and index 15 means 16.
  for (int k = 1; k < kMultiSampleTableSize; ++k) EXPECT_EQ(MultiSampleTypeAt(k), k + 1);
  FakeAdapter a = TypicalAdapter();
  a.multiSampleTypes = {0, 2, 16};
  ASSERT_EQ(Build({a}), 0);
  const AdapterInfo& info = enumeration.Adapter(0);
  EXPECT_EQ(info.multiSampleSupported[0], 1);
  EXPECT_EQ(info.multiSampleSupported[1], 1);
  EXPECT_EQ(info.multiSampleSupported[2], 0);
  EXPECT_EQ(info.multiSampleSupported[15], 1);
}

TEST_F(EnumerationTest, SelectModeMatchesSizeBitClassAndSupportedMultisample) {
  FakeAdapter a = TypicalAdapter();
  // This is the largest size in the list, so it does not disturb the smallest mode selected after
  // Init.
  a.modes.push_back(Mode(1152, 864, R888));
  a.usableFormats.insert(R888);
  ASSERT_EQ(Build({a}), 0);
  // The rows run in order on one catalogue, and some expected values are left over from earlier
  // rows. Row 3 asks for 4 samples and keeps the 2 chosen in row 2, and the last two rows find no
  // mode and keep what row 4 selected. Moving a row changes what the others should expect.
  const struct {
    UINT width, height;
    int bits;
    int samples;
    UINT wantWidth, wantHeight;
    D3DFORMAT wantFormat;
    int wantSamples;
  } cases[] = {
      {800, 600, 32, 0, 800, 600, X8, 0},
      {800, 600, 16, 2, 800, 600, R565, 2},
      // Four samples are not supported: two stay selected.
      {800, 600, 32, 4, 800, 600, X8, 2},
      // R8G8B8 is a 16-bit mode as far as the settings go.
      {1152, 864, 16, 0, 1152, 864, R888, 0},
      // No such mode, or an unsupported sample count: the previous choice stays.
      {1152, 864, 32, 4, 1152, 864, R888, 0},
      {1280, 1024, 32, 0, 1152, 864, R888, 0},
  };
  for (const auto& c : cases) {
    enumeration.SelectMode(c.width, c.height, c.bits, static_cast<D3DMULTISAMPLE_TYPE>(c.samples));
    const CurrentSelection& s = enumeration.Selection();
    const std::string label = std::to_string(c.width) + "x" + std::to_string(c.height) + "x" +
                              std::to_string(c.bits) + " ms" + std::to_string(c.samples);
    EXPECT_EQ(s.width, c.wantWidth) << label;
    EXPECT_EQ(s.height, c.wantHeight) << label;
    EXPECT_EQ(s.backBufferFormat, c.wantFormat) << label;
    EXPECT_EQ(s.multiSampleType, c.wantSamples) << label;
  }
}

TEST_F(EnumerationTest, MissingModeOnFreshCatalogueLeavesTheSmallest) {
  ASSERT_EQ(Build({TypicalAdapter()}), 0);
  // Both the size and the sample count are unavailable here, so the selection made by Init must
  // come through untouched.
  enumeration.SelectMode(1280, 1024, 32, static_cast<D3DMULTISAMPLE_TYPE>(4));
  EXPECT_EQ(enumeration.Selection().width, 640u);
  EXPECT_EQ(enumeration.Selection().height, 400u);
  EXPECT_EQ(enumeration.Selection().multiSampleType, 0);
}

TEST_F(EnumerationTest, AdapterWithoutUsableModesIsSkipped) {
  FakeAdapter small;
  small.description = "small";
  small.modes = {Mode(640, 350, X8), Mode(320, 200, X8)};
  small.usableFormats = {X8};
  FakeAdapter good = TypicalAdapter();
  good.description = "second";
  ASSERT_EQ(Build({small, good}), 0);
  EXPECT_EQ(enumeration.AdapterCount(), 1);
  EXPECT_STREQ(enumeration.Adapter(0).identifier.Description, "second");
  // The catalogue index and the Direct3D ordinal part ways once an adapter is skipped: entry 0
  // here describes adapter 1.
  EXPECT_EQ(enumeration.Adapter(0).caps.AdapterOrdinal, 1u);
}

TEST_F(EnumerationTest, FailuresGiveTheirCodesAndReleaseDirect3D) {
  FakeAdapter small;
  small.modes = {Mode(640, 350, X8)};
  small.usableFormats = {X8};
  EXPECT_EQ(Build({small}), ErrNoCompatibleDevices);
  EXPECT_EQ(enumeration.Direct3D(), nullptr);
  // The fake starts with one reference, the one handed to Init. Zero shows that the failing Init
  // gave it back.
  EXPECT_EQ(fake->references, 0u);

  D3DEnumeration none;
  EXPECT_EQ(none.Init(CreateNothing), ErrNoDirect3D);
  EXPECT_EQ(none.Direct3D(), nullptr);
}

// Binary mode keeps the bytes as stored, so the line ends can be compared exactly.
std::string ReadFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

TEST(EnumerationLogTest, WritesItsMilestonesAndErrorText) {
  const auto dir = velmora::test::FreshTestDir("enumeration_log");
  const auto file = dir / "Saver_Log.txt";

  SaverLog log;
  log.SetEnabled(true);
  log.Open(file.string());
  FakeDirect3D good({TypicalAdapter()});
  // The factory reads this pointer at each call, so it is switched before each Init to choose
  // which fake that catalogue sees.
  g_fake = &good;
  D3DEnumeration enumeration(&log);
  ASSERT_EQ(enumeration.Init(CreateFake), 0);
  FakeAdapter small;
  small.modes = {Mode(320, 200, X8)};
  FakeDirect3D bad({small});
  g_fake = &bad;
  D3DEnumeration failing(&log);
  ASSERT_EQ(failing.Init(CreateFake), ErrNoCompatibleDevices);
  // Closing writes the last line of the log, so it has to happen before the file is read.
  log.Close();

  // The first pair of lines after the header comes from the good adapter and the rest from the
  // failing one. The error text has a bare line feed inside it, while the log's own line ends are
  // CR LF.
  EXPECT_EQ(ReadFile(file),
            "Log started\r\n\r\n"
            "\xD1reate D3D complete\r\n"
            "Enumerate Device List complete\r\n"
            "\xD1reate D3D complete\r\n"
            "Cant Enumerate Device List\r\n"
            "Could not find any compatible Direct3D\ndevices.\r\n"
            "\r\nLog finished\r\n");
}

}  // namespace
