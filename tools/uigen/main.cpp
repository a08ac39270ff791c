// velmora-uigen: the interface archive's pictures, the logo archive's
// picture, and the bitmaps and icon of the resource script.
//
//   velmora-uigen --out DIR [--serif FILE.ttf] [--sans FILE.ttf] [--sheet FILE.png]
//                 [--preview-still RENDER] [--dialog-still RENDER]
//
// The preview and dialog stills are made from renders of the room when they are
// given, otherwise drawn from the textures.
// Writes DIR/interface/Digits/digit_*.jpg, DIR/interface/Notification/Loader.jpg,
// DIR/logo/logo.bmp, DIR/bitmaps/{preview,dialog,logo}.bmp and velmora.ico, and the same
// icon as DIR/icons/NxN/velmora3d.png (16, 32, 48) for the desktop's icon theme.
#include <cstdio>
#include <exception>
#include <filesystem>
#include <string>
#include <vector>

#include "tools/imaging/decode.h"
#include "tools/imaging/encode.h"
#include "tools/texgen/contact_sheet.h"
#include "tools/uigen/pictures.h"

using namespace art;

// Parses the options into paths, then renders and writes every picture in one pass, with the
// contact sheet last because it reuses images made earlier. Returns 0 on success, 1 when an
// exception stops the work and 2 on bad usage. Files written before an exception stay on disk.
int main(int argc, char** argv) {
  std::string out, sheet, previewStill, dialogStill, serifPath = VELMORA_DEFAULT_SERIF_FONT, sansPath = VELMORA_DEFAULT_SANS_FONT;
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    // The `i + 1 < argc` test comes before `++i`, so an option given last without its value
    // matches no branch and ends in the final else, like an unknown option. That else clears `out`
    // and ends the loop. A value is taken as it stands, even if it begins with dashes, and a
    // repeated option keeps its last value.
    if (i + 1 < argc && a == "--out") out = argv[++i];
    else if (i + 1 < argc && a == "--serif") serifPath = argv[++i];
    else if (i + 1 < argc && a == "--sans") sansPath = argv[++i];
    else if (i + 1 < argc && a == "--sheet") sheet = argv[++i];
    else if (i + 1 < argc && a == "--preview-still") previewStill = argv[++i];
    else if (i + 1 < argc && a == "--dialog-still") dialogStill = argv[++i];
    else out.clear(), i = argc;
  }
  // Empty `out` covers both a missing --out and a rejected command line, so one check serves for
  // both.
  if (out.empty()) {
    std::fprintf(stderr,
                 "usage: velmora-uigen --out DIR [--serif FILE.ttf] [--sans FILE.ttf] [--sheet FILE.png]\n"
                 "                     [--preview-still RENDER] [--dialog-still RENDER]\n");
    return 2;
  }
  try {
    namespace fs = std::filesystem;
    // Directories that already exist are accepted, so a rerun into the same DIR works.
    for (const char* sub : {"interface/Digits", "interface/Notification", "logo", "bitmaps"})
      fs::create_directories(fs::path(out) / sub);
    Font serif(serifPath), sans(sansPath);
    std::vector<std::pair<std::string, Image>> shown;
    // The first member goes into the file name and the second is the character drawn; '.' and ':'
    // are spelled out, giving digit_dot.jpg and digit_ddot.jpg.
    const std::pair<const char*, char> glyphs[] = {
        {"0", '0'}, {"1", '1'}, {"2", '2'}, {"3", '3'}, {"4", '4'}, {"5", '5'},   {"6", '6'},    {"7", '7'},
        {"8", '8'}, {"9", '9'}, {"A", 'A'}, {"M", 'M'}, {"P", 'P'}, {"dot", '.'}, {"ddot", ':'},
    };
    for (const auto& [name, c] : glyphs) {
      Image g = Glyph(sans, c);
      WriteFile(out + "/interface/Digits/digit_" + name + ".jpg", EncodeJpeg(g, 92));
      // `g` ends with this iteration, so `shown` keeps its own image for the sheet.
      shown.emplace_back(std::string("digit_") + name, g);
    }
    Image loader = LoadingPicture(serif);
    WriteFile(out + "/interface/Notification/Loader.jpg", EncodeJpeg(loader, 90));
    Image preview = previewStill.empty() ? TreasureStill(155, 115, serif, 1.0f)
                                         : RenderStill(ReadImage(previewStill), 155, 115, serif, 1.0f, 0.6f);
    Image dialog = dialogStill.empty() ? TreasureStill(200, 160, serif, 0.85f)
                                       : RenderStill(ReadImage(dialogStill), 200, 160, serif, 0.85f, 0.6f);
    Image logo = Logo(70, serif, true);
    WriteFile(out + "/bitmaps/preview.bmp", EncodeBmp24(preview));
    WriteFile(out + "/bitmaps/dialog.bmp", EncodeBmp24(dialog));
    WriteFile(out + "/bitmaps/logo.bmp", EncodeBmp24(logo));
    const std::vector<Image> icons = {Logo(48, serif, false), Logo(32, serif, false), Logo(16, serif, false)};
    WriteFile(out + "/bitmaps/velmora.ico", EncodeIco(icons));
    for (const Image& icon : icons) {
      const std::string size = std::to_string(icon.Width()) + "x" + std::to_string(icon.Height());
      // The folder name comes from the image's real dimensions, for example icons/48x48, so it is
      // created here and not in the list above.
      fs::create_directories(fs::path(out) / "icons" / size);
      WriteFile(out + "/icons/" + size + "/velmora3d.png", EncodePng(icon, true));
    }
    Image bigLogo = Logo(256, serif, true);
    WriteFile(out + "/logo/logo.bmp", EncodeBmp24(bigLogo));
    if (!sheet.empty()) {
      shown.emplace_back("Loader.jpg", loader);
      shown.emplace_back("preview.bmp", preview);
      shown.emplace_back("dialog.bmp", dialog);
      shown.emplace_back("logo.bmp", logo);
      shown.emplace_back("icon 32", Logo(32, serif, false));
      std::vector<SheetItem> items;
      // Each item points at an image inside `shown`. The loop must bind by reference, and `shown`
      // must not grow after this, or the pointers would dangle.
      for (const auto& [name, image] : shown) items.push_back({name, &image});
      // `sheet` is used as given, not placed under `out`.
      WriteFile(sheet, EncodePng(ContactSheet(items, sans, 160, 8)));
    }
  } catch (const std::exception& e) {
    std::fprintf(stderr, "velmora-uigen: %s\n", e.what());
    return 1;
  }
  return 0;
}
