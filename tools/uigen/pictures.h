// The interface pictures: clock glyphs, the loading picture, and the stills
// of the treasure room with the title that the preview, the dialogs and the
// icon show.
#pragma once

#include <string>

#include "tools/imaging/image.h"
#include "tools/imaging/text.h"

namespace art {

// A 64 x 64 light glyph on black for one of "0".."9", ":", ".", "A", "M", "P".
Image Glyph(const Font& sans, char c);

// 512 x 512: the emblem above "Loading..." on black.
Image LoadingPicture(const Font& serif);

// A still of the treasure hall with the title, at any size (made at four
// times the size and filtered down). `titleScale` scales the lettering.
Image TreasureStill(int width, int height, const Font& serif, float titleScale);

// A render of the room cropped to the still's aspect (about `focusY`, 0 top
// .. 1 bottom), with the title over a darkened band at the top.
Image RenderStill(const Image& render, int width, int height, const Font& serif, float titleScale, float focusY);

// The emblem on transparent ground at `size`, for the logo and icon.
Image Logo(int size, const Font& serif, bool opaqueBlack);

}  // namespace art
