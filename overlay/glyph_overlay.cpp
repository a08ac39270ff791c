// The clock and frame-rate read-outs: fifteen glyph textures, each glyph drawn
// as two screen quads over the finished room.
#include <cstdlib>
#include <string>

#include "d3d/vertex_buffer_pool.h"
#include "media/media.h"
#include "overlay/overlay.h"

namespace {

constexpr char kGlyphFolder[] = "Digits\\";
constexpr const char* kGlyphFiles[kGlyphCount] = {
    "digit_0.JPG", "digit_1.JPG", "digit_2.JPG",    "digit_3.JPG",   "digit_4.JPG",
    "digit_5.JPG", "digit_6.JPG", "digit_7.JPG",    "digit_8.JPG",   "digit_9.JPG",
    "digit_ddot.JPG", "digit_dot.JPG", "digit_A.JPG", "digit_M.JPG", "digit_P.JPG",
};

// The darkening quad grows by this much to the right and downwards, so the
// glyph keeps a dark rim on the room behind it.
constexpr float kShadowScale = 1.07f;

void DrawGlyph(IDirect3DDevice8* device, const OverlayFrame& frame, int glyph, float x, float y) {
  // Cells of unexpected characters stay empty rather than index past the table.
  if (glyph < 0 || glyph >= kGlyphCount) return;
  VertexBufferPool& pool = VertexBufferPool::Instance();
  const OverlayLayout& layout = frame.layout;
  BindTexture(0, frame.glyphs[glyph]);

  device->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_ZERO);
  device->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCCOLOR);
  pool.FillQuad(frame.quadId, x, y, layout.glyphWidth * kShadowScale, layout.glyphHeight * kShadowScale, 0xFFFFFFFF,
                0.0f, 0.0f, 1.0f, 1.0f);
  device->DrawPrimitive(D3DPT_TRIANGLESTRIP, 0, 2);

  device->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
  device->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_ONE);
  pool.FillQuad(frame.quadId, x, y, layout.glyphWidth, layout.glyphHeight, frame.colour, 0.0f, 0.0f, 1.0f, 1.0f);
  device->DrawPrimitive(D3DPT_TRIANGLESTRIP, 0, 2);
}

void DrawReadout(IDirect3DDevice8* device, const OverlayFrame& frame, const ReadoutCells& cells, float originX,
                 float originY) {
  for (int k = 0; k < cells.count; ++k)
    DrawGlyph(device, frame, cells.glyph[k], CellX(frame.layout, originX, k), originY);
}

}  // namespace

void LoadGlyphTextures(const char* password, TextureRecord glyphs[kGlyphCount], SaverLog& log) {
  MediaBlob blob{};
  LoadMediaBlob(&blob, kInterfaceArchiveId);
  for (int i = 0; i < kGlyphCount; ++i) {
    const std::string entry = std::string(kGlyphFolder) + kGlyphFiles[i];
    BYTE* bytes = nullptr;
    DWORD size = 0;
    if (!ExtractMediaFile(&bytes, &size, entry.c_str(), &blob, password)) continue;
    glyphs[i] = LoadTexture(bytes, size, kGlyphFiles[i], kGlyphFolder);
    std::free(bytes);
  }
  log.Write("Load Digit textures complete");
}

void DrawOverlay(IDirect3DDevice8* device, const OverlayFrame& frame) {
  device->SetRenderState(D3DRS_ZENABLE, FALSE);
  device->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
  device->SetTexture(0, nullptr);
  VertexBufferPool::Instance().Bind(0, frame.quadId);

  // Without its quad the overlay has nothing to draw with.
  if (frame.quadId >= 0) {
    if (frame.showTime)
      DrawReadout(device, frame, ClockCells(frame.time, frame.hour24), ClockOriginX(frame.layout, frame.hour24),
                  frame.layout.clockY);
    if (frame.showFrameRate)
      DrawReadout(device, frame, FrameRateCells(frame.framesPerSecond), frame.layout.frameRateX,
                  frame.layout.frameRateY);
  }

  device->SetRenderState(D3DRS_ZENABLE, TRUE);
  device->SetRenderState(D3DRS_ALPHABLENDENABLE, FALSE);
}
