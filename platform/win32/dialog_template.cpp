// Control kinds and pixel layout of dialog templates.
#include "platform/win32/dialog_template.h"

#include <strings.h>

#include <cstdlib>


namespace platform::win32 {
namespace {

// a * b / c rounded half away from zero, as the system's MulDiv rounds.
int MulDiv(int a, int b, int c) {
  // The product is taken in 64 bits, so two large factors do not overflow before the division. The
  // divisor must not be zero; the callers here pass 4 and 8.
  const long long product = static_cast<long long>(a) * b;
  const long long half = std::llabs(c) / 2;
  // Division truncates toward zero, so half the divisor is moved away from zero first: 42 / 4
  // becomes 44 / 4 = 11, and -42 / 4 becomes -44 / 4 = -11.
  const long long rounded = ((product < 0) != (c < 0)) ? (product - half) / c : (product + half) / c;
  return static_cast<int>(rounded);
}

constexpr DWORD kButtonTypeMask = 0x0F;
constexpr DWORD kStaticTypeMask = 0x1F;
constexpr DWORD kStaticBitmap = 0x0E;

}  // namespace

// An alphabet 338 pixels wide gives 338 / 26 = 13 per letter pair, and (13 + 1) / 2 = 7 per
// letter.
BaseUnits BaseUnitsOf(int alphabetWidth, int fontHeight) { return BaseUnits{(alphabetWidth / 26 + 1) / 2, fontHeight}; }

// With a base of 7, 50 units are 350 / 4 = 87.5, rounded to 88 pixels.
int HorizontalPixels(int dialogUnits, BaseUnits base) { return MulDiv(dialogUnits, base.x, 4); }
int VerticalPixels(int dialogUnits, BaseUnits base) { return MulDiv(dialogUnits, base.y, 8); }

// The selection field holds one line of text inside a sunken frame and a margin.
int ClosedComboHeight(int fontHeight) { return fontHeight + 8; }

// Class names compare without regard to case. When the result is false, *kind is left unwritten.
bool ControlKindOf(const DialogControl& control, ControlKind* kind) {
  const char* name = control.className;
  if (strcasecmp(name, "BUTTON") == 0) {
    switch (control.style & kButtonTypeMask) {
      case 0x0:  // BS_PUSHBUTTON
      case 0x1:  // BS_DEFPUSHBUTTON
        *kind = ControlKind::PushButton;
        return true;
      case 0x2:  // BS_CHECKBOX
      case 0x3:  // BS_AUTOCHECKBOX
        *kind = ControlKind::CheckBox;
        return true;
      case 0x4:  // BS_RADIOBUTTON
      case 0x9:  // BS_AUTORADIOBUTTON
        *kind = ControlKind::RadioButton;
        return true;
      case 0x7:  // BS_GROUPBOX
        *kind = ControlKind::GroupBox;
        return true;
      // Other button types, such as the three-state boxes, are refused rather than shown as
      // something similar.
      default:
        return false;
    }
  }
  if (strcasecmp(name, "COMBOBOX") == 0) {
    *kind = ControlKind::ComboBox;
    return true;
  }
  if (strcasecmp(name, "msctls_trackbar32") == 0) {
    *kind = ControlKind::Trackbar;
    return true;
  }
  if (strcasecmp(name, "STATIC") == 0) {
    const DWORD type = control.style & kStaticTypeMask;
    if (type == kStaticBitmap) {
      *kind = ControlKind::Picture;
      return true;
    }
    if (type <= 0x2) {  // SS_LEFT, SS_CENTER, SS_RIGHT
      *kind = ControlKind::Label;
      return true;
    }
  }
  return false;
}

// ControlKindOf makes both push button styles one kind, so the default button has to be told from
// the style again.
bool IsDefaultPushButton(const DialogControl& control) {
  return strcasecmp(control.className, "BUTTON") == 0 && (control.style & kButtonTypeMask) == 0x1;
}

bool IsAutomaticButton(const DialogControl& control) {
  const DWORD type = control.style & kButtonTypeMask;
  // The class is tested too, because the same low style bits mean other things in other classes.
  return strcasecmp(control.className, "BUTTON") == 0 && (type == 0x3 || type == 0x9);
}

RECT ControlPixels(const DialogControl& control, ControlKind kind, BaseUnits base, int fontHeight) {
  const int left = HorizontalPixels(control.x, base);
  const int top = VerticalPixels(control.y, base);
  // The size is rounded apart from the position, so equal controls stay equal wherever they stand.
  // With a base of 6, x = 1 and cx = 1 each give 2 pixels, so the right edge is 4, not the 3 that
  // converting x + cx would give.
  const int width = HorizontalPixels(control.cx, base);
  const int height = kind == ControlKind::ComboBox ? ClosedComboHeight(fontHeight) : VerticalPixels(control.cy, base);
  return RECT{left, top, left + width, top + height};
}

}  // namespace platform::win32
