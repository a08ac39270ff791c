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

// The solid scene archive is decoded once for the run and served from there:
// whatever the order and however often, each member comes out as a fresh walk
// over a copy of the same bytes gives it.
TEST(MediaResources, SolidResourceArchiveGivesTheSameMembersInAnyOrder) {
  const std::pair<const char*, std::vector<uint8_t>> members[] = {
      {"velmora_room.X", MakeText(50000, 5)},
      {"Cam_Tracks.txt", MakeText(4000, 3)},
      {"cam_tracks.BIN", MakeBinary(6000, 4)},
      {"velmora_room.X", MakeText(50000, 5)},
  };
  for (const auto& [name, bytes] : members) EXPECT_EQ(ExtractFromResource(469, name), bytes) << name;

  MediaBlob resource;
  LoadMediaBlob(&resource, 469);
  ASSERT_NE(resource.data, nullptr);
  const std::vector<uint8_t> copy(resource.data, resource.data + resource.size);
  MediaBlob walked{copy.data(), static_cast<DWORD>(copy.size()), 0};
  for (const char* name : {"Cam_Tracks.bin", "velmora_room.X", "Cam_Tracks.txt"}) {
    BYTE* data = nullptr;
    DWORD size = 0;
    ASSERT_EQ(ExtractMediaFile(&data, &size, name, &walked, "ZK"), 1) << name;
    EXPECT_EQ(std::vector<uint8_t>(data, data + size), ExtractFromResource(469, name)) << name;
    std::free(data);
  }

  BYTE* data = reinterpret_cast<BYTE*>(&resource);
  DWORD size = 5;
  EXPECT_EQ(ExtractMediaFile(&data, &size, "floor_IL0001.jpg", &resource, "ZK"), 0);
  EXPECT_EQ(data, nullptr);
  EXPECT_EQ(size, 0u);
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
