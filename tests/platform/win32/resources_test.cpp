/*
 * Checks resources built into the test program through the Win32 calls that find and load them,
 * and runs the resource compiler on faulty scripts. The expected bytes, pixels, dialog fields and
 * strings are written out here, so a change to the resource script or its data files needs a
 * matching change in these tables. Lookups start from the running module and a number or name, and
 * loaded bitmaps are read back pixel by pixel through memory device contexts.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/win32.h"
#include "platform/win32/gdi_internal.h"
#include "platform/win32/resource_table.h"

namespace {

TEST(Resources, FoundByNumberOrNameWithTypeNamesInAnyCase) {
  HMODULE self = GetModuleHandleA(nullptr);
  // Numbers may also be given as text, so "#469" is the same as 469 and "#10" the same as
  // RT_RCDATA. Each pair leads to a payload of 256 bytes in which byte i has the value i, so a
  // wrong offset or a cut length shows at once.
  const struct {
    LPCSTR name;
    LPCSTR type;
  } cases[] = {
      {MAKEINTRESOURCEA(469), "MediaData"}, {MAKEINTRESOURCEA(469), "MEDIADATA"}, {"#469", "mediadata"},
      {MAKEINTRESOURCEA(470), "SOUND"},     {"LOGO", RT_RCDATA},                  {"logo", "#10"},
  };
  for (const auto& c : cases) {
    HRSRC info = FindResourceA(self, c.name, c.type);
    ASSERT_NE(info, nullptr) << c.type;
    HGLOBAL handle = LoadResource(self, info);
    const auto* bytes = static_cast<const unsigned char*>(LockResource(handle));
    ASSERT_NE(bytes, nullptr);
    ASSERT_EQ(SizeofResource(self, info), 256u);
    for (int i = 0; i < 256; ++i) ASSERT_EQ(bytes[i], i);
  }
  // The two failures differ: SOUND exists but has no 471, while no resource has the type Music.
  // The error is read straight after each call, before another call can replace it.
  EXPECT_EQ(FindResourceA(self, MAKEINTRESOURCEA(471), "SOUND"), nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_RESOURCE_NAME_NOT_FOUND));
  EXPECT_EQ(FindResourceA(self, MAKEINTRESOURCEA(469), "Music"), nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_RESOURCE_TYPE_NOT_FOUND));
  EXPECT_EQ(FindResourceA(nullptr, MAKEINTRESOURCEA(469), "MediaData") != nullptr, true);
  // The BMP resource starts at its info header, without the file header.
  HRSRC bmp = FindResourceA(self, MAKEINTRESOURCEA(432), RT_BITMAP);
  ASSERT_NE(bmp, nullptr);
  // A bitmap info header begins with its own size, 40, whose low byte comes first; a file header
  // would begin with the letter B.
  EXPECT_EQ(static_cast<const unsigned char*>(LockResource(LoadResource(self, bmp)))[0], 40);
  EXPECT_NE(FindResourceA(self, MAKEINTRESOURCEA(224), RT_GROUP_ICON), nullptr);
}

// Reads one pixel through a temporary device context. The old object is selected back before the
// context goes, so the bitmap is free to be selected elsewhere or deleted by the caller, who still
// owns it.
COLORREF Pixel(HBITMAP bitmap, int x, int y) {
  HDC dc = CreateCompatibleDC(nullptr);
  HGDIOBJ old = SelectObject(dc, bitmap);
  COLORREF c = GetPixel(dc, x, y);
  SelectObject(dc, old);
  DeleteDC(dc);
  return c;
}

TEST(Resources, BitmapsLoadWithTheirPixelsTopRowFirst) {
  HINSTANCE self = GetModuleHandleA(nullptr);
  HBITMAP rgb = LoadBitmapA(self, MAKEINTRESOURCEA(432));
  ASSERT_NE(rgb, nullptr);
  BITMAP bm{};
  ASSERT_EQ(GetObjectA(rgb, sizeof bm, &bm), static_cast<int>(sizeof bm));
  EXPECT_EQ(bm.bmWidth, 5);
  EXPECT_EQ(bm.bmHeight, 3);
  const struct {
    int x, y;
    COLORREF expected;
  } rgbCases[] = {{0, 0, RGB(255, 0, 0)}, {1, 1, RGB(0, 255, 0)}, {2, 0, RGB(0, 0, 255)},
                  {3, 1, RGB(255, 255, 255)}, {4, 0, RGB(0, 0, 0)}, {4, 2, RGB(128, 128, 128)}};
  for (const auto& c : rgbCases) EXPECT_EQ(Pixel(rgb, c.x, c.y), c.expected) << c.x << "," << c.y;

  HBITMAP pal = LoadBitmapA(self, MAKEINTRESOURCEA(433));
  ASSERT_NE(pal, nullptr);
  // The picture's colours run diagonally: pixel (x, y) has colour (x + y) % 3, so (2, 0) is the
  // third colour and (2, 1) is the first again. Swapped rows would show.
  const COLORREF palette[] = {RGB(0, 0, 0), RGB(0x11, 0x22, 0x33), RGB(0xFF, 0xEE, 0xDD)};
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 3; ++x) EXPECT_EQ(Pixel(pal, x, y), palette[(x + y) % 3]) << x << "," << y;

  // The blit copies with the source's own size and clips at the destination's edge.
  HDC src = CreateCompatibleDC(nullptr), dst = CreateCompatibleDC(nullptr);
  // Loaded a second time so that the blit draws on a bitmap of its own and not on rgb.
  HBITMAP canvas = LoadBitmapA(self, MAKEINTRESOURCEA(432));
  SelectObject(src, pal);
  SelectObject(dst, canvas);
  // The 3 by 2 block is placed at (3, 2) on a 5 by 3 canvas, so columns 3 and 4 of row 2 are all
  // that fits. They receive source pixels (0, 0) and (1, 0), and the call still succeeds.
  ASSERT_TRUE(BitBlt(dst, 3, 2, 3, 2, src, 0, 0, SRCCOPY));
  EXPECT_EQ(GetPixel(dst, 3, 2), palette[0]);
  EXPECT_EQ(GetPixel(dst, 4, 2), palette[1]);
  EXPECT_EQ(GetPixel(dst, 0, 0), RGB(255, 0, 0));
  EXPECT_FALSE(DeleteObject(pal));  // still selected
  // Deleting the contexts ends the selection, after which the same DeleteObject call on pal
  // succeeds.
  DeleteDC(src);
  DeleteDC(dst);
  EXPECT_TRUE(DeleteObject(pal));
  EXPECT_TRUE(DeleteObject(canvas));
  EXPECT_TRUE(DeleteObject(rgb));
  EXPECT_EQ(LoadBitmapA(self, MAKEINTRESOURCEA(999)), nullptr);
}

TEST(Resources, DialogTemplatesAndStringsAreKeptAsData) {
  using platform::win32::DialogTemplate;
  const DialogTemplate* d = platform::win32::FindDialogTemplate(GetModuleHandleA(nullptr), MAKEINTRESOURCEA(2003));
  ASSERT_NE(d, nullptr);
  EXPECT_TRUE(d->extended);
  EXPECT_EQ(d->cx, 348);
  EXPECT_EQ(d->cy, 240);
  EXPECT_STREQ(d->caption, "Configuration");
  EXPECT_STREQ(d->fontFace, "MS Sans Serif");
  EXPECT_EQ(d->pointSize, 8);
  EXPECT_EQ(d->style, 0x40u | 0x80u | 0x800u | WS_POPUP | WS_CAPTION | WS_SYSMENU);
  // Must stop the test on a mismatch, since the loop below indexes d->controls up to the length of
  // the expected table.
  ASSERT_EQ(d->controlCount, 8u);
  // A control has either a text or a numbered resource as its title. With a text, textId is -1;
  // the STATIC entry with 434 has a null text instead, which is not the same as the empty text of
  // the COMBOBOX.
  const struct {
    const char* className;
    const char* text;
    int textId, id;
    DWORD style;
    short x, y, cx, cy;
  } controls[] = {
      {"BUTTON", "Video Mode Selection", -1, -1, WS_CHILD | WS_VISIBLE | 0x7, 7, 4, 191, 46},
      {"COMBOBOX", "", -1, 1011, WS_CHILD | WS_VISIBLE | 0x3 | WS_VSCROLL | WS_TABSTOP, 14, 17, 178, 74},
      {"BUTTON", "Use Desktop Settings", -1, 1012, WS_CHILD | WS_VISIBLE | 0x3 | WS_TABSTOP, 14, 34, 87, 10},
      {"msctls_trackbar32", "", -1, 1020, WS_CHILD | WS_VISIBLE | 0x10 | WS_TABSTOP, 68, 66, 125, 13},
      {"STATIC", nullptr, 434, -1, WS_CHILD | WS_VISIBLE | 0xE, 202, 4, 139, 94},
      {"BUTTON", "OK", -1, 1, WS_CHILD | WS_VISIBLE | 0x1 | WS_TABSTOP, 214, 220, 59, 13},
      {"BUTTON", "Cancel", -1, 2, WS_CHILD | WS_VISIBLE | WS_TABSTOP, 278, 220, 59, 13},
      {"STATIC", "Gamma Control: 100%", -1, 1106, WS_CHILD | WS_VISIBLE, 13, 117, 70, 8},
  };
  for (size_t i = 0; i < std::size(controls); ++i) {
    const auto& c = d->controls[i];
    const auto& e = controls[i];
    EXPECT_STREQ(c.className, e.className) << i;
    if (e.text)
      EXPECT_STREQ(c.text, e.text) << i;
    else
      EXPECT_EQ(c.text, nullptr) << i;
    EXPECT_EQ(c.textId, e.textId) << i;
    EXPECT_EQ(c.id, e.id) << i;
    EXPECT_EQ(c.style, e.style) << i;
    EXPECT_EQ(c.x, e.x);
    EXPECT_EQ(c.y, e.y);
    EXPECT_EQ(c.cx, e.cx);
    EXPECT_EQ(c.cy, e.cy);
  }
  EXPECT_EQ(platform::win32::FindDialogTemplate(GetModuleHandleA(nullptr), MAKEINTRESOURCEA(235)), nullptr);
  char text[32];
  // The result counts characters without the closing zero: four for the first word and its space,
  // seven for the quoted word, one for the newline. A missing string gives 0.
  EXPECT_EQ(LoadStringA(GetModuleHandleA(nullptr), 7, text, sizeof text), 12);
  EXPECT_STREQ(text, "Say \"hello\"\n");
  EXPECT_EQ(LoadStringA(GetModuleHandleA(nullptr), 8, text, sizeof text), 0);
}

// The compiler refuses what it cannot embed, naming the file and line.
TEST(ResourceCompiler, ReportsMistakesWithTheirLine) {
  namespace fs = std::filesystem;
  fs::path dir = fs::temp_directory_path() / ("velmora-rc-test-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()));
  fs::create_directories(dir);
  std::ofstream(dir / "not.bmp") << "plain text";
  const struct {
    const char* script;
    const char* message;
  } cases[] = {
      {"1 BITMAP \"missing.bmp\"\n", "test.rc:1: file 'missing.bmp' not found"},
      {"\n1 BITMAP \"not.bmp\"\n", "test.rc:2: "},
      {"1 DIALOGEX 0, 0, 10\nBEGIN\nEND\n", "test.rc:2: ',' expected, found 'BEGIN'"},
      {"1 DIALOGEX 0,0,1,1\nBEGIN\n  FROB \"x\", 1, 0, 0, 1, 1\nEND\n", "test.rc:3: 'FROB' is not a control statement"},
      {"#if 1\n1 RCDATA \"not.bmp\"\n", "#if without #endif"},
      {"1 RCDATA \"not.bmp\"\n1 RCDATA \"not.bmp\"\n", "test.rc:2: the resource is defined twice"},
      {"1 RCDATA BEGIN 1, 2 END\n", "written inline is not supported"},
  };
  for (const auto& c : cases) {
    std::ofstream(dir / "test.rc") << c.script;
    // The compiler runs through the shell, with its error output sent to a file that is read back
    // below.
    std::string command = std::string(VELMORA_RC) + " " + (dir / "test.rc").string() + " -o " +
                          (dir / "out.cpp").string() + " 2> " + (dir / "err.txt").string();
    EXPECT_NE(std::system(command.c_str()), 0) << c.script;
    std::ifstream err(dir / "err.txt");
    std::string message((std::istreambuf_iterator<char>(err)), std::istreambuf_iterator<char>());
    EXPECT_NE(message.find(c.message), std::string::npos) << c.script << "\n" << message;
    // A failed run must leave no output, or a build could go on with an incomplete source file.
    EXPECT_FALSE(fs::exists(dir / "out.cpp"));
  }
  fs::remove_all(dir);
}

}  // namespace

namespace {

// The class icon of the saver windows is read from the .ico resource, alpha included.
TEST(Resources, IconImagesKeepTheirTransparency) {
  HINSTANCE self = GetModuleHandleA(nullptr);
  HICON icon = LoadIconA(self, MAKEINTRESOURCEA(224));
  ASSERT_NE(icon, nullptr);
  platform::win32::DibImage image;
  // The 32 is the size asked for, not a promise: the icon holds a 2 by 2 image, and that is what
  // comes back unscaled.
  ASSERT_TRUE(platform::win32::IconImage(icon, 32, &image));
  ASSERT_EQ(image.width, 2);
  ASSERT_EQ(image.height, 2);
  // Pixels hold alpha in the top byte, then red, green and blue. Colours are not multiplied by
  // alpha: the half-transparent green 0x8000FF00 keeps its full FF.
  const uint32_t expected[] = {0xFFFF0000u, 0x8000FF00u, 0x00000000u, 0xFF0000FFu};
  for (int i = 0; i < 4; ++i) EXPECT_EQ(image.pixels[static_cast<size_t>(i)], expected[i]) << i;
  // A stock system icon does not come from an .ico resource here, so the call reports that there
  // is no image for it.
  EXPECT_FALSE(platform::win32::IconImage(LoadIconA(nullptr, IDI_APPLICATION), 32, &image));

  WNDCLASSA wc{};
  wc.lpfnWndProc = DefWindowProcA;
  wc.lpszClassName = "IconTest";
  wc.hIcon = icon;
  ASSERT_NE(RegisterClassA(&wc), 0);
  HWND hwnd = CreateWindowExA(0, "IconTest", "", WS_OVERLAPPEDWINDOW, 0, 0, 100, 100, nullptr, nullptr, self, nullptr);
  EXPECT_NE(hwnd, nullptr);
  DestroyWindow(hwnd);
}

}  // namespace
