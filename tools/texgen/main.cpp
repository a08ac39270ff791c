// velmora-texgen: writes every texture of the scene archive that is not baked
// with the room (light maps) into a folder, and optionally a contact sheet.
//
//   velmora-texgen --out DIR [--font FILE.ttf] [--sheet FILE.png]
#include <cstdio>
#include <cstring>
#include <exception>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "tools/imaging/encode.h"
#include "tools/imaging/text.h"
#include "tools/texgen/contact_sheet.h"
#include "tools/texgen/materials.h"

using namespace art;

namespace {

// The extension in `name` also picks the file format, through Encode. Every maker takes the font
// path, though only the banner uses it, so one loop can call them all alike.
struct Texture {
  const char* name;
  std::function<Image(const std::string& font)> make;
};

// In archive order. JPEG for opaque surfaces, DDS for the banner and gems
// (their alpha matters when blended), TGA for the particle sprite.
const std::vector<Texture>& Textures() {
  // Built once, on the first call. Positions matter: main uses the same index for this list, the
  // images and the errors.
  static const std::vector<Texture> list = {
      {"banner.dds", [](const std::string& f) { return Banner(256, 512, f); }},
      {"giantgem.dds", [](const std::string&) { return Gem(256, Rgb(120, 8, 20), Rgb(240, 60, 70), 1701); }},
      {"giantgem_green.dds", [](const std::string&) { return Gem(256, Rgb(8, 90, 40), Rgb(60, 230, 120), 1702); }},
      {"flame.tga", [](const std::string&) { return FlameSprite(128); }},
      {"arch.jpg", [](const std::string&) { return ArchStone(512); }},
      {"bars.jpg", [](const std::string&) { return IronBars(256); }},
      {"big_shield.jpg", [](const std::string&) { return BigShield(256, 0); }},
      {"big_shield2.jpg", [](const std::string&) { return BigShield(256, 1); }},
      {"big_shield3.jpg", [](const std::string&) { return BigShield(256, 2); }},
      {"brick_wall01.jpg", [](const std::string&) { return BrickWall(512); }},
      {"brick_wall01_grad.jpg", [](const std::string&) { return BrickWallGradient(512); }},
      {"brick_wall01_hway.jpg", [](const std::string&) { return BrickWallPassage(512); }},
      {"chest.jpg", [](const std::string&) { return Chest(256); }},
      {"chest_t2.jpg", [](const std::string&) { return ChestTreasure(256); }},
      {"crown.jpg", [](const std::string&) { return Crown(256); }},
      {"cup.jpg", [](const std::string&) { return Cup(256); }},
      {"decor1.jpg", [](const std::string&) { return Decor(256); }},
      {"draco.jpg", [](const std::string&) { return DragonScales(512); }},
      {"fireplace.jpg", [](const std::string&) { return FireplaceStone(512); }},
      {"floor2.jpg", [](const std::string&) { return FloorFlagstones(512); }},
      {"Gold2.jpg", [](const std::string&) { return GoldCoins(512); }},
      {"golden_plate.jpg", [](const std::string&) { return GoldenPlate(256); }},
      {"knight.jpg", [](const std::string&) { return KnightArmour(256); }},
      {"knight2.jpg", [](const std::string&) { return KnightMail(256); }},
      {"ray.jpg", [](const std::string&) { return LightRay(128, 256); }},
      {"rock.jpg", [](const std::string&) { return Rock(512); }},
      {"round_shield.jpg", [](const std::string&) { return RoundShield(256, 0); }},
      {"round_shield2.jpg", [](const std::string&) { return RoundShield(256, 1); }},
      {"round_shield3.jpg", [](const std::string&) { return RoundShield(256, 2); }},
      {"sword.jpg", [](const std::string&) { return Sword(256); }},
      {"s_shield.jpg", [](const std::string&) { return SmallShield(256); }},
      {"torch.jpg", [](const std::string&) { return Torch(256); }},
  };
  return list;
}

bool EndsWith(const std::string& s, const char* tail) {
  size_t n = std::strlen(tail);
  // The length test comes first because the unsigned subtraction would wrap around for a string
  // shorter than the tail.
  return s.size() >= n && s.compare(s.size() - n, n, tail) == 0;
}

// Anything that is neither .dds nor .tga becomes JPEG, so a name with a new extension needs its
// own branch here.
Bytes Encode(const std::string& name, const Image& image) {
  if (EndsWith(name, ".dds")) return EncodeDds(image, DdsFormat::kDxt5);
  if (EndsWith(name, ".tga")) return EncodeTga(image);
  return EncodeJpeg(image, 88);
}

// Exit code 2 marks a bad command line, as opposed to 1 for a failure while making or writing the
// pictures.
int Usage() {
  std::fprintf(stderr, "usage: velmora-texgen --out DIR [--font FILE.ttf] [--sheet FILE.png]\n");
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  std::string out, sheet, font = VELMORA_DEFAULT_SERIF_FONT;
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    // An option counts only when a value follows it, and ++i consumes that value. A trailing
    // "--out" therefore falls through to Usage, and a repeated option keeps its last value.
    if (i + 1 < argc && a == "--out") out = argv[++i];
    else if (i + 1 < argc && a == "--font") font = argv[++i];
    else if (i + 1 < argc && a == "--sheet") sheet = argv[++i];
    else return Usage();
  }
  if (out.empty()) return Usage();

  const auto& list = Textures();
  // Both vectors get their full size before any thread starts, so workers fill separate elements
  // without a lock and nothing reallocates under them. The 1x1 images are placeholders.
  std::vector<Image> images(list.size(), Image(1, 1));
  std::vector<std::string> errors(list.size());
  // The textures are independent; make them on a few threads. Each result
  // depends only on its own inputs, so the bytes do not depend on scheduling.
  unsigned workers = std::max(1u, std::min(4u, std::thread::hardware_concurrency()));
  std::vector<std::thread> pool;
  for (unsigned w = 0; w < workers; ++w)
    pool.emplace_back([&, w] {
      // Workers stride through the list: with 4 of them, worker 1 makes entries 1, 5, 9 and so on,
      // and no entry is made twice. `w` is captured by value because the outer loop goes on
      // changing its own copy.
      for (size_t i = w; i < list.size(); i += workers) {
        // An exception leaving a thread's function would end the whole program, so its text is
        // kept in the entry's slot for the main thread to report.
        try {
          images[i] = list[i].make(font);
        } catch (const std::exception& e) {
          errors[i] = e.what();
        }
      }
    });
  // Nothing may read the images or errors before this point; joining also keeps the locals
  // captured by reference alive for as long as the workers use them.
  for (auto& t : pool) t.join();

  try {
    for (size_t i = 0; i < list.size(); ++i) {
      // The first failure in list order is reported, whichever happened first in time. Files for
      // earlier entries have already been written by then and stay in the folder.
      if (!errors[i].empty()) throw std::runtime_error(std::string(list[i].name) + ": " + errors[i]);
      WriteFile(out + "/" + list[i].name, Encode(list[i].name, images[i]));
    }
    if (!sheet.empty()) {
      std::vector<SheetItem> items;
      // Items hold pointers into `images`, which must not be resized until the sheet is drawn.
      for (size_t i = 0; i < list.size(); ++i) items.push_back({list[i].name, &images[i]});
      // The sheet shows the pictures as made in memory, before any JPEG or DXT5 loss, and its
      // labels use the default sans font whatever --font says.
      WriteFile(sheet, EncodePng(ContactSheet(items, Font(VELMORA_DEFAULT_SANS_FONT))));
    }
  } catch (const std::exception& e) {
    std::fprintf(stderr, "velmora-texgen: %s\n", e.what());
    return 1;
  }
  return 0;
}
