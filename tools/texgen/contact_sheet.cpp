/*
 * Lays the pictures out row by row, each scaled to fit a square cell and centred in it. Thumbnails
 * go straight into the sheet, while the names collect in one coverage field that a final pass
 * mixes over everything in light grey.
 */
#include "tools/texgen/contact_sheet.h"

#include <algorithm>

namespace art {

Image ContactSheet(const std::vector<SheetItem>& items, const Font& font, int cell, int columns) {
  const int pad = 8, label = 18;
  // Rounds up so a partly filled last row still gets space: 32 items in 6 columns give 37 / 6 = 6
  // rows.
  int rows = static_cast<int>((items.size() + columns - 1) / columns);
  Image sheet(columns * (cell + pad) + pad, rows * (cell + pad + label) + pad, Rgb(32, 32, 36));
  Field text(sheet.Width(), sheet.Height());
  for (size_t i = 0; i < items.size(); ++i) {
    const Image& src = *items[i].image;
    float s = static_cast<float>(cell) / std::max(src.Width(), src.Height());
    // A 256x512 picture in a 192 cell gets s = 0.375, so 96x192; the floor of 1 keeps a very thin
    // one from shrinking to nothing.
    int w = std::max(1, static_cast<int>(src.Width() * s)), h = std::max(1, static_cast<int>(src.Height() * s));
    Image thumb = src.Resized(w, h);
    int ox = pad + static_cast<int>(i % columns) * (cell + pad) + (cell - w) / 2;
    int oy = pad + static_cast<int>(i / columns) * (cell + pad + label) + (cell - h) / 2;
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) {
        Color c = thumb.At(x, y);
        Color check = ((x / 8 + y / 8) & 1) ? Rgb(90, 90, 90) : Rgb(60, 60, 60);
        Color shown = Mix(check, c, c.a);
        shown.a = 1;
        sheet.At(ox + x, oy + y) = shown;
      }
    int tx = pad + static_cast<int>(i % columns) * (cell + pad);
    int ty = pad + static_cast<int>(i / columns) * (cell + pad + label) + cell + label - 5;
    font.Draw(text, items[i].name, static_cast<float>(tx), static_cast<float>(ty), 14);
  }
  for (int y = 0; y < sheet.Height(); ++y)
    for (int x = 0; x < sheet.Width(); ++x) sheet.At(x, y) = Mix(sheet.At(x, y), Rgb(230, 230, 230), text.At(x, y));
  return sheet;
}

}  // namespace art
