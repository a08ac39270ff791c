// The texture store on a real device: one entry per name and folder, the log line, one
// warning box per run, and binding by record.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include <stb_image_write.h>

#include "model/texture_store.h"
#include "tests/support/test_device.h"

namespace {

std::vector<uint8_t> SmallPng() {
  const uint8_t rgba[4 * 4] = {255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 255, 255, 255, 255};
  std::vector<uint8_t> out;
  stbi_write_png_to_func(
      [](void* context, void* data, int size) {
        auto* bytes = static_cast<std::vector<uint8_t>*>(context);
        bytes->insert(bytes->end(), static_cast<uint8_t*>(data), static_cast<uint8_t*>(data) + size);
      },
      &out, 2, 2, 4, rgba, 8);
  return out;
}

void CollectLine(void* context, const std::string& line) { static_cast<std::vector<std::string>*>(context)->push_back(line); }

IDirect3DBaseTexture8* Bound(IDirect3DDevice8* device, DWORD stage) {
  IDirect3DBaseTexture8* texture = nullptr;
  device->GetTexture(stage, &texture);
  if (texture) texture->Release();  // only the identity matters here
  return texture;
}

TEST(TextureStore, DedupeFoldersLogAndWarning) {
  setenv("VELMORA_MESSAGEBOX", "stderr", 1);
  VELMORA_REQUIRE_DEVICE(t);
  ClearTextureStore();
  EXPECT_EQ(-1, LoadTexture(nullptr, 0, "early", "").index);  // no device yet
  InitTextureStore(t.d3d, t.device, D3DFMT_X8R8G8B8, t.window);
  std::vector<std::string> log;
  SetTextureStoreLog(CollectLine, &log);

  const std::vector<uint8_t> png = SmallPng();
  const UINT size = static_cast<UINT>(png.size());
  const TextureRecord a = LoadTexture(png.data(), size, "0.png", "Digits");
  EXPECT_STREQ("0.png", a.name);
  EXPECT_EQ(0, a.index);
  EXPECT_EQ(0, LoadTexture(png.data(), size, "0.png", "Digits").index);   // loaded once
  EXPECT_EQ(1, LoadTexture(png.data(), size, "0.png", "Other").index);    // another folder
  EXPECT_EQ(2, LoadTexture(png.data(), size, "0.PNG", "Digits").index);   // names are case-sensitive
  EXPECT_EQ((std::vector<std::string>{"Texture 0.png was Loaded.", "", "Texture 0.png was Loaded.", "",
                                      "Texture 0.PNG was Loaded.", ""}),
            log);

  // Both attempts fail on bytes that are no image: one box for the run, then silence.
  const uint8_t junk[16] = {};
  testing::internal::CaptureStderr();
  const TextureRecord bad = LoadTexture(junk, sizeof junk, "bad.jpg", "");
  LoadTexture(junk, sizeof junk, "worse.jpg", "");
  const std::string shown = testing::internal::GetCapturedStderr();
  EXPECT_EQ(3, bad.index);  // the entry exists, without a texture
  EXPECT_EQ(1u, [&] {
    size_t n = 0;
    for (size_t at = shown.find("Warning!"); at != std::string::npos; at = shown.find("Warning!", at + 1)) ++n;
    return n;
  }());
  EXPECT_NE(std::string::npos, shown.find("Some textures was not loaded. There why some objects will be white color."));
  EXPECT_EQ(6u, log.size());  // failures write no log line

  // Binding.
  BindTexture(0, a);
  IDirect3DBaseTexture8* first = Bound(t.device, 0);
  EXPECT_NE(nullptr, first);
  BindTexture(0, bad);
  EXPECT_EQ(nullptr, Bound(t.device, 0));  // an entry without a texture binds none
  BindTexture(0, a);
  TextureRecord none{};
  none.index = -1;
  BindTexture(0, none);
  EXPECT_EQ(nullptr, Bound(t.device, 0));
  BindTexture(1, a);
  TextureRecord past = a;
  past.index = 5;  // equal to the count
  BindTexture(1, past);
  BindTexture(8, a);
  EXPECT_EQ(first, Bound(t.device, 1));

  // After releasing, an entry keeps its name and index.
  t.device->SetTexture(1, nullptr);
  ReleaseTextures();
  EXPECT_EQ(0, LoadTexture(png.data(), size, "0.png", "Digits").index);
  SetTextureStoreLog(nullptr, nullptr);
  ClearTextureStore();
}

}  // namespace
