// Reading a dialog template: what kind of control each entry is, and where it goes in
// pixels for the dialog font's base units. Internal to platform/win32.
#pragma once

#include "platform/win32/resource_table.h"

namespace platform::win32 {

enum class ControlKind { PushButton, CheckBox, RadioButton, GroupBox, ComboBox, Trackbar, Label, Picture };

// Pixels per 4 horizontal and per 8 vertical dialog units.
struct BaseUnits {
  int x;
  int y;
};

// Base units from a font's metrics, as the system takes them: the width of the 52 letters
// A-Z a-z halved per letter pair and rounded up from one half, and the font's height.
BaseUnits BaseUnitsOf(int alphabetWidth, int fontHeight);
int HorizontalPixels(int dialogUnits, BaseUnits base);
int VerticalPixels(int dialogUnits, BaseUnits base);

// The height of a drop-down list's closed selection field for a font of this height; the
// template's height includes the open list.
int ClosedComboHeight(int fontHeight);

// False for classes and styles the dialog layer does not build.
bool ControlKindOf(const DialogControl& control, ControlKind* kind);

bool IsDefaultPushButton(const DialogControl& control);
// Auto check boxes and auto radio buttons change their own check state when clicked.
bool IsAutomaticButton(const DialogControl& control);

// Pixel rectangle of a control in the dialog's client area.
RECT ControlPixels(const DialogControl& control, ControlKind kind, BaseUnits base, int fontHeight);

}  // namespace platform::win32
