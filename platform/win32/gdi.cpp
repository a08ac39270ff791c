// The GDI subset: device contexts of windows and of memory, bitmaps, brushes and the blit
// that draws the preview picture. Bitmaps hold 0x00RRGGBB pixels, rows top-down.
#include <algorithm>
#include <cstring>
#include <mutex>
#include <set>
#include <vector>

#include "platform/win32/backends.h"
#include "platform/win32/errors.h"
#include "platform/win32/gdi.h"
#include "platform/win32/gdi_internal.h"
#include "platform/win32/window_table.h"

namespace platform::win32 {
namespace {

// Draws in plain memory and hands finished pixels to a window's back end. A handle is an object's
// address, and it is looked up among the stock brushes or in the shared, mutex-guarded set of live
// objects before it is followed, so a null, freed or foreign pointer is not dereferenced. A
// picture goes from packed DIB bytes through DecodeDib into a bitmap, is selected into a memory
// context, and is copied by BitBlt to the context BeginPaint returned. Copies and fills meet in
// Put, which clips to the target. EndPaint frees a window's context, DeleteDC a memory one.
enum class Kind { Bitmap, Brush, Dc };

// The common head of what a handle can point to. It has no virtual destructor, so an object must
// be deleted through its own type; DeleteObject picks that type from the kind.
struct GdiObject {
  explicit GdiObject(Kind k) : kind(k) {}
  Kind kind;
};

// The vector holds exactly width * height entries without row padding, so pixel (x, y) sits at y *
// width + x. Put and GetPixel index it on that rule alone.
struct Bitmap : GdiObject {
  Bitmap() : GdiObject(Kind::Bitmap) {}
  int width = 0, height = 0;
  std::vector<uint32_t> pixels;
};

struct Brush : GdiObject {
  explicit Brush(COLORREF c) : GdiObject(Kind::Brush), color(c) {}
  COLORREF color;
};

// A window's context leaves the selected bitmap null, while a memory context has one from creation
// on; code must therefore test the window before it follows the bitmap pointer. The selected
// bitmap is borrowed, not owned.
struct Dc : GdiObject {
  Dc() : GdiObject(Kind::Dc) {}
  HWND window = nullptr;     // a window's client area, or null for a memory context
  Bitmap* selected = nullptr;
  Bitmap placeholder;        // the 1 x 1 bitmap a new memory context starts with
};

// Guards membership of the set below, not the contents of the objects in it.
std::mutex g_mutex;
std::set<const GdiObject*> g_live;

// The order must match the stock object constants, because GetStockObject uses its argument as the
// index. These are static objects outside the live set, so they need their own test wherever a
// handle is looked up or deleted.
Brush g_stockBrushes[] = {Brush(RGB(255, 255, 255)), Brush(RGB(192, 192, 192)), Brush(RGB(128, 128, 128)),
                          Brush(RGB(64, 64, 64)), Brush(RGB(0, 0, 0)), Brush(0)};

// Turns a handle into a typed pointer, or null when it is not live or is of another kind. The set
// is asked before the kind is read, since reading it through a dead pointer would touch freed
// memory.
template <typename T>
T* Live(const void* handle, Kind kind) {
  auto* object = static_cast<const GdiObject*>(handle);
  if (!object) return nullptr;
  for (const auto& b : g_stockBrushes)
    if (object == &b) return kind == Kind::Brush ? static_cast<T*>(const_cast<GdiObject*>(object)) : nullptr;
  std::lock_guard lock(g_mutex);
  if (!g_live.count(object) || object->kind != kind) return nullptr;
  return static_cast<T*>(const_cast<GdiObject*>(object));
}

template <typename T>
T* Track(T* object) {
  std::lock_guard lock(g_mutex);
  g_live.insert(object);
  return object;
}

bool IsStock(const void* handle) {
  for (const auto& b : g_stockBrushes)
    if (handle == &b) return true;
  return false;
}

// Swaps the byte order: a COLORREF keeps red in its lowest byte, a bitmap pixel in its third.
// RGB(255, 128, 0) is 0x000080FF as a COLORREF and becomes 0xFF8000 here.
uint32_t Pixel(COLORREF c) { return (GetRValue(c) << 16) | (GetGValue(c) << 8) | GetBValue(c); }

// A context on the client area of a window of ours.
HDC WindowDc(HWND hwnd) {
  Dc* dc = Track(new Dc);
  dc->window = hwnd;
  return reinterpret_cast<HDC>(dc);
}

// The context leaves the live set before it is deleted, so no later lookup finds a freed address.
// A handle that is not a live context is ignored.
void ReleaseDc(HDC hdc) {
  Dc* dc = Live<Dc>(hdc, Kind::Dc);
  if (!dc) return;
  {
    std::lock_guard lock(g_mutex);
    g_live.erase(dc);
  }
  delete dc;
}

// Writes a rectangle of pixels to a context: into its bitmap, or onto its window.
bool Put(Dc* dc, int x, int y, int width, int height, const uint32_t* pixels, int stride) {
  // The window is looked up anew for each call, as it may have been destroyed since the context
  // was made; then the call fails.
  if (dc->window) {
    auto w = FindWindowRecord(dc->window);
    if (!w || !w->backend) return false;
    const RECT client = ClientRect(*w);
    int x0 = std::max(x, 0), y0 = std::max(y, 0);
    int x1 = std::min<int>(x + width, client.right), y1 = std::min<int>(y + height, client.bottom);
    // Nothing visible is left after clipping, which counts as success.
    if (x1 <= x0 || y1 <= y0) return true;
    // Skips the source pixels that were clipped away. With x = -3 and width = 10, x0 is 0 and the
    // copy starts 3 pixels into each row; the stride stays that of the full source.
    const uint32_t* start = pixels + static_cast<ptrdiff_t>(y0 - y) * stride + (x0 - x);
    return w->backend->putPixels(*w, x0, y0, x1 - x0, y1 - y0, start, stride);
  }
  Bitmap* b = dc->selected;
  for (int row = std::max(y, 0); row < std::min(y + height, b->height); ++row)
    for (int col = std::max(x, 0); col < std::min(x + width, b->width); ++col)
      b->pixels[static_cast<size_t>(row) * static_cast<size_t>(b->width) + static_cast<size_t>(col)] =
          pixels[static_cast<ptrdiff_t>(row - y) * stride + (col - x)];
  return true;
}

// Builds the whole rectangle in memory before Put clips it, so the cost follows the requested
// size, not the visible one. An empty or inverted rectangle succeeds without drawing.
bool Fill(Dc* dc, int x, int y, int width, int height, uint32_t pixel) {
  if (width <= 0 || height <= 0) return true;
  std::vector<uint32_t> solid(static_cast<size_t>(width) * static_cast<size_t>(height), pixel);
  return Put(dc, x, y, width, height, solid.data(), width);
}

uint16_t U16(const unsigned char* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }
// The top byte is widened to unsigned first, because shifting a value of 128 or more by 24 would
// not fit a signed int.
uint32_t U32(const unsigned char* p) { return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<uint32_t>(p[3]) << 24); }

}  // namespace

bool DecodeDib(const unsigned char* data, size_t size, bool icon, DibImage* out) {
  if (!data || size < 12) return false;
  const uint32_t headerSize = U32(data);
  // 64 bits wide so that negating the most negative 32-bit height cannot overflow.
  int64_t width, height;
  unsigned bits, compression = 0, colorsUsed = 0, paletteEntrySize = 4;
  if (headerSize == 12) {  // BITMAPCOREHEADER
    width = U16(data + 4);
    height = static_cast<int16_t>(U16(data + 6));
    bits = U16(data + 10);
    paletteEntrySize = 3;
  } else if (headerSize >= 40 && headerSize <= size) {
    // This branch is entered only with 40 header bytes or more present, so the fixed offsets read
    // here lie inside the data.
    width = static_cast<int32_t>(U32(data + 4));
    height = static_cast<int32_t>(U32(data + 8));
    bits = U16(data + 14);
    compression = U32(data + 16);
    colorsUsed = U32(data + 32);
  } else {
    return false;
  }
  // A negative height marks rows stored top first. Icon images are read bottom-up whatever the
  // sign.
  const bool topDown = height < 0 && !icon;
  height = std::abs(height);
  if (icon) height /= 2;  // an icon image is its colours over its transparency mask
  const bool bitfields = compression == 3 && (bits == 32 || bits == 16);
  // The limit keeps an image to at most 2^30 pixels, which bounds the size products and the
  // allocation below.
  if (width <= 0 || height <= 0 || width > 32768 || height > 32768) return false;
  if (compression != 0 && !bitfields) return false;
  if (bits != 1 && bits != 4 && bits != 8 && bits != 16 && bits != 24 && bits != 32) return false;
  size_t offset = headerSize;
  // The default channel masks of 16-bit pixels, five bits each; 32-bit pixels get eight bits each.
  // Stored masks replace both.
  uint32_t masks[3] = {0x7C00, 0x03E0, 0x001F};
  if (bits == 32) masks[0] = 0xFF0000, masks[1] = 0xFF00, masks[2] = 0xFF;
  if (bitfields) {
    // The three masks follow a 40-byte header and are the next 12 bytes of any header of
    // 52 bytes or more; no header between the two sizes holds them.
    if (headerSize > 40 && headerSize < 52) return false;
    // The masks occupy bytes 40 to 51, so a 40-byte header alone does not prove that they are
    // there.
    if (size < 52) return false;
    if (headerSize == 40) offset += 12;
    for (int i = 0; i < 3; ++i) masks[i] = U32(data + 40 + 4 * i);
  }
  std::vector<uint32_t> palette;
  if (bits <= 8) {
    // A stored count of zero means the full palette for the depth, 16 entries at 4 bits. The bound
    // of 256 is tested first, so the multiplication that follows stays small.
    size_t count = colorsUsed ? colorsUsed : (1u << bits);
    if (count > 256 || offset + count * paletteEntrySize > size) return false;
    for (size_t i = 0; i < count; ++i) {
      const unsigned char* p = data + offset + i * paletteEntrySize;
      palette.push_back((p[2] << 16) | (p[1] << 8) | p[0]);
    }
    offset += count * paletteEntrySize;
  }
  // Rows are padded to whole 4-byte units. A 24-bit row of 5 pixels has 15 bytes of colour: (120 +
  // 31) / 32 * 4 gives 16.
  const size_t rowBytes = ((static_cast<size_t>(width) * bits + 31) / 32) * 4;
  const size_t maskRowBytes = ((static_cast<size_t>(width) + 31) / 32) * 4;
  const size_t maskOffset = offset + rowBytes * static_cast<size_t>(height);
  // Proves that every colour row lies inside the data, so the pixel loop needs no checks of its
  // own when reading them.
  if (maskOffset > size) return false;
  // The mask is used only when it is present in full; a truncated one is ignored and the icon
  // becomes opaque.
  const bool useMask = icon && bits != 32 && maskOffset + maskRowBytes * static_cast<size_t>(height) <= size;

  // Scales a masked field to 0..255. For mask 0x7C00 the shift is 10 and the maximum 31, so a
  // field of 16 gives 16 * 255 / 31 = 131. An empty mask must return early, or the search for its
  // lowest set bit would not end.
  auto channel = [](uint32_t value, uint32_t mask) -> uint32_t {
    if (!mask) return 0;
    int shift = 0;
    while (!((mask >> shift) & 1)) ++shift;
    uint32_t max = mask >> shift;
    return ((value & mask) >> shift) * 255 / max;
  };
  out->width = static_cast<int>(width);
  out->height = static_cast<int>(height);
  out->pixels.assign(static_cast<size_t>(width) * static_cast<size_t>(height), 0);
  for (int64_t row = 0; row < height; ++row) {
    const unsigned char* src = data + offset + rowBytes * static_cast<size_t>(row);
    // Output rows are always top-down, so a bottom-up source is flipped: with height 4, source row
    // 0 goes to output row 3.
    const size_t outRow = static_cast<size_t>(topDown ? row : height - 1 - row);
    uint32_t* dst = &out->pixels[outRow * static_cast<size_t>(width)];
    for (int64_t x = 0; x < width; ++x) {
      uint32_t px = 0;
      if (bits == 24) {
        const unsigned char* p = src + x * 3;
        px = (p[2] << 16) | (p[1] << 8) | p[0];
      } else if (bits == 32 || bits == 16) {
        uint32_t v = bits == 32 ? U32(src + x * 4) : U16(src + x * 2);
        px = (channel(v, masks[0]) << 16) | (channel(v, masks[1]) << 8) | channel(v, masks[2]);
        if (icon && bits == 32) px |= v & 0xFF000000u;
      } else {
        const unsigned perByte = 8 / bits;
        unsigned byte = src[x / perByte];
        // The leftmost pixel is in the highest bits. At 4 bits, x = 0 shifts by 4 and x = 1 by 0.
        unsigned shift = (perByte - 1 - static_cast<unsigned>(x % perByte)) * bits;
        unsigned index = (byte >> shift) & ((1u << bits) - 1);
        // A palette may be shorter than the depth allows, so an index beyond it becomes black.
        px = index < palette.size() ? palette[index] : 0;
      }
      if (useMask) {
        const unsigned char* m = data + maskOffset + maskRowBytes * static_cast<size_t>(row);
        // A clear mask bit means opaque. A set bit leaves alpha at 0 but keeps the colour.
        if (!((m[x / 8] >> (7 - x % 8)) & 1)) px |= 0xFF000000u;
      } else if (icon && bits != 32) {
        px |= 0xFF000000u;
      }
      dst[x] = px;
    }
  }
  return true;
}

bool DecodeIconFile(const unsigned char* d, size_t size, int wanted, DibImage* out) {
  if (!d || size < 6) return false;
  const unsigned count = U16(d + 4);
  int bestSize = 0;
  const unsigned char* best = nullptr;
  size_t bestBytes = 0;
  // Stops at the directory's stated count or at the last entry that fits whole in the data,
  // whichever comes first.
  for (unsigned i = 0; i < count && 6 + 16 * (i + 1) <= size; ++i) {
    const unsigned char* entry = d + 6 + 16 * i;
    // The width is stored in one byte, where 0 stands for 256.
    const int s = entry[0] ? entry[0] : 256;
    const uint32_t bytes = U32(entry + 8);
    const uint32_t at = U32(entry + 12);
    // The length is compared with size - at because at + bytes could wrap around in 32 bits.
    if (at > size || bytes > size - at || bytes < 8 || std::memcmp(d + at, "\x89PNG", 4) == 0) continue;
    // Once a large enough image is held, only a smaller one that is still large enough replaces
    // it; until then a larger one does. With 32 wanted and sizes 16, 64, 48, the choice moves from
    // 16 to 64 to 48.
    const bool better =
        !best || (s >= wanted ? (bestSize < wanted || s < bestSize) : (bestSize < wanted && s > bestSize));
    if (better) {
      best = d + at;
      bestBytes = bytes;
      bestSize = s;
    }
  }
  return best && DecodeDib(best, bestBytes, true, out);
}

HBITMAP CreateBitmapFromDib(const unsigned char* data, size_t size) {
  DibImage image;
  if (!DecodeDib(data, size, false, &image)) return nullptr;
  Bitmap* b = new Bitmap;
  b->width = image.width;
  b->height = image.height;
  b->pixels = std::move(image.pixels);
  return reinterpret_cast<HBITMAP>(Track(b));
}

}  // namespace platform::win32

using namespace platform::win32;

HDC WINAPI BeginPaint(HWND hWnd, LPPAINTSTRUCT lpPaint) {
  if (!lpPaint) return nullptr;
  std::memset(lpPaint, 0, sizeof *lpPaint);
  auto w = FindWindowRecord(hWnd);
  if (!w) return nullptr;
  HDC dc = WindowDc(hWnd);
  // Cleared before the erase message goes out, so a repaint requested while that message is
  // handled is not lost.
  w->needsPaint = false;  // the whole client area is painted now
  lpPaint->hdc = dc;
  lpPaint->rcPaint = ClientRect(*w);
  // The window procedure answers nonzero when it has erased the background; fErase tells the
  // caller that this is still to be done.
  lpPaint->fErase = SendToWindow(hWnd, WM_ERASEBKGND, reinterpret_cast<WPARAM>(dc), 0) == 0;
  return dc;
}

BOOL WINAPI EndPaint(HWND, const PAINTSTRUCT* lpPaint) {
  if (lpPaint) ReleaseDc(lpPaint->hdc);
  return TRUE;
}

HDC WINAPI CreateCompatibleDC(HDC) {
  Dc* dc = Track(new Dc);
  dc->placeholder.width = dc->placeholder.height = 1;
  dc->placeholder.pixels = {0};
  dc->selected = &dc->placeholder;
  return reinterpret_cast<HDC>(dc);
}

BOOL WINAPI DeleteDC(HDC hdc) {
  Dc* dc = Live<Dc>(hdc, Kind::Dc);
  // A window's context is refused here; it ends with EndPaint.
  if (!dc || dc->window) return FALSE;
  ReleaseDc(hdc);
  return TRUE;
}

HGDIOBJ WINAPI SelectObject(HDC hdc, HGDIOBJ h) {
  Dc* dc = Live<Dc>(hdc, Kind::Dc);
  Bitmap* b = Live<Bitmap>(h, Kind::Bitmap);
  if (dc && b && !dc->window) {
    Bitmap* previous = dc->selected;
    dc->selected = b;
    return previous;
  }
  // Brushes and the like change nothing this subset draws with.
  if (dc && Live<Brush>(h, Kind::Brush)) return h;
  return nullptr;
}

BOOL WINAPI DeleteObject(HGDIOBJ ho) {
  if (IsStock(ho)) return TRUE;
  auto* object = static_cast<GdiObject*>(ho);
  {
    std::lock_guard lock(g_mutex);
    // Contexts are refused; they end with DeleteDC or EndPaint. The live test comes first, so a
    // handle already deleted fails without being read.
    if (!object || !g_live.count(object) || object->kind == Kind::Dc) return FALSE;
    // A bitmap still selected into a context stays, as on Windows.
    for (const GdiObject* o : g_live)
      if (o->kind == Kind::Dc && static_cast<const Dc*>(o)->selected == object) return FALSE;
    g_live.erase(object);
  }
  if (object->kind == Kind::Bitmap)
    delete static_cast<Bitmap*>(object);
  else
    delete static_cast<Brush*>(object);
  return TRUE;
}

HGDIOBJ WINAPI GetStockObject(int i) {
  if (i < 0 || i >= static_cast<int>(std::size(g_stockBrushes))) return nullptr;
  return &g_stockBrushes[i];
}

// With no buffer it returns the size needed. The structure describes 32-bit pixels without padding
// and gives no pointer to them.
int WINAPI GetObjectA(HANDLE h, int c, LPVOID pv) {
  Bitmap* b = Live<Bitmap>(h, Kind::Bitmap);
  if (!b) return 0;
  if (!pv) return sizeof(BITMAP);
  if (c < static_cast<int>(sizeof(BITMAP))) return 0;
  BITMAP bm{0, b->width, b->height, b->width * 4, 1, 32, nullptr};
  std::memcpy(pv, &bm, sizeof bm);
  return sizeof(BITMAP);
}

BOOL WINAPI BitBlt(HDC hdc, int x, int y, int cx, int cy, HDC hdcSrc, int x1, int y1, DWORD rop) {
  Dc* dst = Live<Dc>(hdc, Kind::Dc);
  if (!dst || cx < 0 || cy < 0) return FALSE;
  // These two need no source, so they are handled before the source context is looked at, and it
  // may be null.
  if (rop == BLACKNESS || rop == WHITENESS) return Fill(dst, x, y, cx, cy, rop == BLACKNESS ? 0 : 0xFFFFFF);
  Dc* src = Live<Dc>(hdcSrc, Kind::Dc);
  if (rop != SRCCOPY || !src || src->window) return FALSE;  // only the copy from a memory context
  const Bitmap* b = src->selected;
  // Parts of the source outside its bitmap copy nothing.
  int left = std::max(0, -x1), top = std::max(0, -y1);
  // With x1 = -2, cx = 10 and a bitmap 5 wide, left is 2 and right is min(10, 7) = 7: five columns
  // are copied, from source column 0 to x + 2.
  int right = std::min(cx, b->width - x1), bottom = std::min(cy, b->height - y1);
  if (right <= left || bottom <= top) return TRUE;
  const uint32_t* start = b->pixels.data() + static_cast<ptrdiff_t>(y1 + top) * b->width + (x1 + left);
  return Put(dst, x + left, y + top, right - left, bottom - top, start, b->width);
}

int WINAPI FillRect(HDC hDC, const RECT* lprc, HBRUSH hbr) {
  Dc* dc = Live<Dc>(hDC, Kind::Dc);
  Brush* brush = Live<Brush>(hbr, Kind::Brush);
  if (!dc || !lprc || !brush) return 0;
  return Fill(dc, lprc->left, lprc->top, lprc->right - lprc->left, lprc->bottom - lprc->top, Pixel(brush->color));
}

COLORREF WINAPI GetPixel(HDC hdc, int x, int y) {
  Dc* dc = Live<Dc>(hdc, Kind::Dc);
  if (!dc || dc->window || x < 0 || y < 0 || x >= dc->selected->width || y >= dc->selected->height)
    return 0xFFFFFFFF;  // CLR_INVALID
  uint32_t p = dc->selected->pixels[static_cast<size_t>(y) * static_cast<size_t>(dc->selected->width) + static_cast<size_t>(x)];
  return RGB((p >> 16) & 0xFF, (p >> 8) & 0xFF, p & 0xFF);
}
