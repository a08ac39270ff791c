// The saver's compiled resources: every resource of the script is there with
// the bytes of its generated file, and the archives read back through
// LoadMediaBlob as the loading screen and the scene read them.
#include <algorithm>
#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "media/media.h"
#include "platform/win32.h"
#include "platform/win32/resource_table.h"
#include "tests/assets/asset_files.h"

namespace {

// Checks the resources linked into the running test program against the generated files in the
// media output folder. One table pairs each resource id and type with its file, and the first test
// compares them byte for byte. The dialog test compares parsed templates with fixed numbers
// instead, so it reads no generated file. The last test goes through the media loader, unpacking
// single entries from two of the archives and comparing them with their unpacked counterparts on
// disk.
const std::string kMedia = VELMORA_MEDIA_OUTPUT;

struct Embedded {
  int id;
  const char* type;   // nullptr: a bitmap
  const char* file;
  // RT_BITMAP data starts at the info header, so a 1014-byte .bmp with skip 14 must match a
  // 1000-byte resource.
  size_t skip;        // bytes of the file not embedded (a bitmap's file header)
};

const Embedded kResources[] = {
    {452, "MediaData", "interface.rar", 0}, {453, "MediaData", "logo.rar", 0},
    {469, "MediaData", "scene.rar", 0},     {470, "SOUND", "music.ogg", 0},
    {432, nullptr, "bitmaps/preview.bmp", 14}, {434, nullptr, "bitmaps/dialog.bmp", 14},
    {437, nullptr, "bitmaps/logo.bmp", 14},
};

TEST(Resources, EveryResourceHoldsItsGeneratedFile) {
  for (const Embedded& e : kResources) {
    SCOPED_TRACE(e.file);
    // The null module means the running executable, so the resources have to be linked into this
    // test binary.
    HRSRC res = FindResourceA(nullptr, MAKEINTRESOURCEA(e.id), e.type ? e.type : RT_BITMAP);
    ASSERT_NE(res, nullptr);
    auto* data = static_cast<const uint8_t*>(LockResource(LoadResource(nullptr, res)));
    auto file = assets::ReadFile(kMedia + "/" + e.file);
    // This must stay a fatal check ahead of the comparison: std::equal takes its length from the
    // file alone and would read past a shorter resource.
    ASSERT_EQ(SizeofResource(nullptr, res) + e.skip, file.size());
    EXPECT_TRUE(std::equal(file.begin() + static_cast<long>(e.skip), file.end(), data));
  }
  // Only presence is checked, because a group icon resource is a directory of images, not a copy
  // of the .ico file.
  EXPECT_NE(FindResourceA(nullptr, MAKEINTRESOURCEA(224), RT_GROUP_ICON), nullptr);
}

TEST(Resources, DialogTemplatesHaveTheReferenceLayout) {
  using platform::win32::FindDialogTemplate;
  const auto* config = FindDialogTemplate(nullptr, MAKEINTRESOURCEA(2003));
  ASSERT_NE(config, nullptr);
  EXPECT_TRUE(config->extended);
  EXPECT_EQ(config->cx, 348);
  EXPECT_EQ(config->cy, 240);
  // Controls in template order: id (-1 for none), x, y, width, height. The all-monitors
  // box (1013) is ours, beside the desktop-settings box in the video group.
  const int controls[][5] = {
      {-1, 7, 4, 191, 46},      {1011, 14, 17, 178, 74},  {1012, 14, 34, 87, 10},   {1013, 110, 34, 80, 10},
      {-1, 7, 52, 191, 46},
      {1020, 68, 66, 125, 13},  {1021, 14, 82, 59, 11},   {1022, 94, 83, 53, 9},    {-1, 7, 100, 191, 52},
      {1046, 86, 114, 107, 13}, {1047, 91, 131, 98, 51},  {-1, 202, 100, 139, 52},  {1044, 208, 114, 49, 10},
      {1045, 208, 126, 80, 12}, {1043, 288, 114, 49, 10}, {1110, 295, 127, 44, 10}, {1111, 295, 138, 44, 10},
      {-1, 7, 154, 334, 29},    {1061, 214, 164, 59, 13}, {1062, 278, 164, 59, 13}, {1063, 12, 220, 78, 13},
      {1, 214, 220, 59, 13},    {2, 278, 220, 59, 13},    {1023, 13, 68, 48, 8},    {-1, 14, 167, 176, 8},
      {-1, 202, 4, 139, 94},    {-1, 13, 133, 72, 8},     {1106, 13, 117, 70, 8},
  };
  // Stops the test on a count mismatch, so the loop below can index both arrays with i.
  ASSERT_EQ(config->controlCount, std::size(controls));
  for (size_t i = 0; i < std::size(controls); ++i) {
    SCOPED_TRACE(i);
    const auto& c = config->controls[i];
    EXPECT_EQ(c.id, controls[i][0]);
    EXPECT_EQ(c.x, controls[i][1]);
    EXPECT_EQ(c.y, controls[i][2]);
    EXPECT_EQ(c.cx, controls[i][3]);
    EXPECT_EQ(c.cy, controls[i][4]);
  }
  // Entry 25, counted from zero, is the 139 by 94 control at 202, 4. Its id is -1, so it can only
  // be picked by position; the index must follow if the order changes. 434 is the bitmap resource
  // made from dialog.bmp.
  EXPECT_EQ(config->controls[25].textId, 434) << "the dialog's picture";
  const auto* about = FindDialogTemplate(nullptr, MAKEINTRESOURCEA(235));
  ASSERT_NE(about, nullptr);
  EXPECT_EQ(about->cx, 225);
  EXPECT_EQ(about->cy, 92);
  EXPECT_STREQ(about->caption, "About");
}

TEST(Resources, LoadingPictureAndSceneFileComeOutOfTheEmbeddedArchives) {
  const struct {
    int id;
    const char* name;
    const char* password;
    const char* file;
  } asked[] = {
      {452, "Notification\\Loader.jpg", "PL H2H RN", "interface/Notification/Loader.jpg"},
      {469, "Cam_Tracks.bin", "ZK", "scene/Cam_Tracks.bin"},
      {469, "wall2_IL0010.jpg", "ZK", "scene/wall2_IL0010.jpg"},
  };
  for (const auto& a : asked) {
    SCOPED_TRACE(a.name);
    // Skipping returns from the whole test, so later entries are not tried either.
    if (!std::filesystem::exists(kMedia + "/" + a.file)) GTEST_SKIP() << a.file << " is not made by this build yet";
    MediaBlob blob;
    LoadMediaBlob(&blob, a.id);
    ASSERT_NE(blob.data, nullptr);
    BYTE* data = nullptr;
    DWORD size = 0;
    ASSERT_EQ(ExtractMediaFile(&data, &size, a.name, &blob, a.password), 1);
    EXPECT_EQ(std::vector<uint8_t>(data, data + size), assets::ReadFile(kMedia + "/" + a.file));
    // The extracted buffer belongs to the caller and is released with free, once per entry.
    free(data);
  }
}

}  // namespace
