// LoadMediaBlob on the resources linked into this test, and on missing ones.
#include <gtest/gtest.h>

#include "tests/media/corpus.h"
#include "tests/media/media_test_util.h"

namespace velmora::test {
namespace {

std::optional<std::vector<uint8_t>> ExtractFromResource(int id, const char* name) {
  MediaBlob blob;
  LoadMediaBlob(&blob, id);
  BYTE* data = nullptr;
  DWORD size = 0;
  if (!ExtractMediaFile(&data, &size, name, &blob, id == 452 ? "PL H2H RN" : "ZK")) return std::nullopt;
  std::vector<uint8_t> out(data, data + size);
  std::free(data);
  return out;
}

TEST(MediaResources, BlobsMapTheLinkedArchives) {
  EXPECT_EQ(ExtractFromResource(452, "Notification\\Loader.jpg"), MakeBinary(9000, 2));
  EXPECT_EQ(ExtractFromResource(452, "Digits\\digit_0.JPG"), MakeBinary(3000, 1));
  EXPECT_EQ(ExtractFromResource(469, "Cam_Tracks.bin"), MakeBinary(6000, 4));
  EXPECT_EQ(ExtractFromResource(469, "velmora_room.X"), MakeText(50000, 5));
}

TEST(MediaResources, MissingResourceGivesAnEmptyBlobThatFailsEverything) {
  MediaBlob blob{reinterpret_cast<const BYTE*>(&blob), 77, 5};
  LoadMediaBlob(&blob, 453);
  EXPECT_EQ(blob.data, nullptr);
  EXPECT_EQ(blob.size, 0u);
  EXPECT_EQ(blob.offset, 0u);
  EXPECT_FALSE(ExtractFromResource(453, "Cam_Tracks.bin").has_value());
  MediaFileInfo* head = nullptr;
  EXPECT_EQ(ListMediaFiles(&blob, &head), 0);
}

}  // namespace
}  // namespace velmora::test
