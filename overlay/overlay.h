// What the saver draws outside the room: the loading picture shown while the
// room loads, and the clock and frame-rate read-outs drawn over every room
// frame from fifteen glyph textures of the interface archive.
//
// The read-outs are laid out by plain functions (which glyph goes into which
// cell, and where a cell sits) so that the layout can be checked without a
// device; DrawOverlay only turns cells into quads.
#pragma once

#include "app/saver_log.h"
#include "model/texture_store.h"
#include "platform/d3d8.h"
#include "platform/d3dx8.h"

// Fractions of the viewport: x and widths of its width, y and heights of its height.
struct OverlayLayout {
  float glyphHeight;
  float glyphWidth;
  float advanceFactor;  // cell pitch = glyph width x advance factor
  float clockX, clockY;
  float frameRateX, frameRateY;
};

inline constexpr int kInterfaceArchiveId = 452;

// Glyphs 0..9 are the digits; the colon follows them, so a time text maps to
// glyphs by subtracting '0' from each character.
inline constexpr int kGlyphCount = 15;
inline constexpr int kGlyphColon = 10;
inline constexpr int kGlyphDot = 11;
inline constexpr int kGlyphA = 12;
inline constexpr int kGlyphM = 13;
inline constexpr int kGlyphP = 14;

// One read-out: the glyph of each cell from its origin, -1 for an empty cell.
struct ReadoutCells {
  static constexpr int kCapacity = 12;  // a 12-hour clock takes 10, an int's digits 11
  int count = 0;
  int glyph[kCapacity] = {};
};

// The clock from a time text "hh:mm:ss" (24-hour, two digits each): eight
// cells in 24-hour style; in 12-hour style ten, the hour's tens left empty
// when zero and "AM" or "PM" after the seconds.
ReadoutCells ClockCells(const char time[9], bool hour24);
// The frame rate as decimal digits, a minus sign drawn as the dot.
ReadoutCells FrameRateCells(int framesPerSecond);
// x of the clock's first cell. The 12-hour clock starts two cells further left,
// so that both styles end where the 24-hour clock ends.
float ClockOriginX(const OverlayLayout& layout, bool hour24);
// x of cell k from an origin.
float CellX(const OverlayLayout& layout, float originX, int cell);

// Creates the loading picture's texture from its file bytes; the signature is
// D3DXCreateTextureFromFileInMemoryEx's, so a test can stand in for it.
typedef HRESULT(WINAPI* PictureTextureCreator)(LPDIRECT3DDEVICE8, LPCVOID, UINT, UINT, UINT, UINT, DWORD, D3DFORMAT,
                                                D3DPOOL, DWORD, DWORD, D3DCOLOR, D3DXIMAGE_INFO*, PALETTEENTRY*,
                                                LPDIRECT3DTEXTURE8*);

// The picture at its own size and format, else 128 x 128 in R5G6B5, else null.
IDirect3DTexture8* CreateLoadingTexture(IDirect3DDevice8* device, const BYTE* bytes, DWORD size,
                                        PictureTextureCreator create = D3DXCreateTextureFromFileInMemoryEx);

// Allocates the overlay's four-vertex screen quad into *quadId, then fills the
// back buffer with the loading picture (or an untextured quad when the picture
// is missing) and presents it twice, so both buffers of the flip chain hold it
// during the loading that follows. Each present toggles *presentedFrameParity.
// Presents go straight to the device: the headless capture records room frames only.
void ShowLoadingPicture(IDirect3DDevice8* device, const char* password, int* quadId, int* presentedFrameParity,
                        SaverLog& log, PictureTextureCreator create = D3DXCreateTextureFromFileInMemoryEx);

// Loads the fifteen glyphs through the texture store; a glyph that cannot be
// extracted keeps its empty record (index -1), which binds no texture.
void LoadGlyphTextures(const char* password, TextureRecord glyphs[kGlyphCount], SaverLog& log);

// Everything one frame's overlay needs.
struct OverlayFrame {
  const TextureRecord* glyphs;  // kGlyphCount records
  int quadId;
  OverlayLayout layout;
  D3DCOLOR colour;              // glyph colour, opaque
  bool showTime;
  bool hour24;
  bool showFrameRate;
  const char* time;             // "hh:mm:ss"
  int framesPerSecond;
};

// Draws the enabled read-outs into the current scene, each glyph twice: a 7 %
// larger quad that darkens the background by the glyph, then the glyph added
// in its colour. Depth testing is off meanwhile and on again afterwards, with
// alpha blending off, whether or not anything was drawn.
void DrawOverlay(IDirect3DDevice8* device, const OverlayFrame& frame);
