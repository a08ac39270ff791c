// The GTK 3 back end of the dialogs: a window with a GtkFixed holding one widget per
// template control at its template position. Sizes come from the dialog units and the
// base units of the template's 8-point font, drawn here with DejaVu Sans at 8 points, so
// the layout keeps the template's proportions. Where the theme's minimum size of a widget
// exceeds the template's, the widget gets the "compact" style below.
#include <gtk/gtk.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>

#include "platform/win32/backends/gtk_start.h"
#include "platform/win32/dialog_internal.h"
#include "platform/win32/errors.h"
#include "platform/win32/gdi_internal.h"
#include "platform/win32/resources.h"
#include "platform/win32/window_table.h"

namespace platform::win32 {
namespace {

// MeasureFont lays out with this family and kFontPoints, while kStyle spells out the same family
// and size for the widgets. The two must change together, or text is drawn at another size than
// the one its rectangles were computed from.
constexpr char kFontFamily[] = "DejaVu Sans";
constexpr int kFontPoints = 8;

constexpr char kStyle[] = R"(
.velmora-dialog { font-family: "DejaVu Sans"; font-size: 8pt; }
.velmora-dialog button.compact { min-height: 0; padding: 0 6px; }
.velmora-dialog combobox.compact button { min-height: 0; padding: 0 4px; }
.velmora-dialog combobox.compact arrow { min-height: 12px; min-width: 12px; }
.velmora-dialog checkbutton.compact, .velmora-dialog radiobutton.compact { min-height: 0; padding: 0; }
.velmora-dialog checkbutton.compact check, .velmora-dialog radiobutton.compact radio {
  min-width: 12px; min-height: 12px; margin: 0 4px 0 0; }
.velmora-dialog scale.compact { min-height: 0; padding: 0; }
.velmora-dialog scale.compact slider { min-width: 12px; min-height: 12px; margin: -5px 0; }
.velmora-dialog scale.compact trough { min-height: 4px; margin: 4px 0; }
)";

// The user data of the signal handlers: GTK keeps the bare address, so a Binding must stay where
// it is for as long as its widget lives.
struct Binding {
  DialogState* dialog;
  DialogControlState* control;
  std::vector<std::string> shownItems;  // combo box: the texts in the widget
  bool dragging = false;                // trackbar: a drag is under way
};

// Made by Open, held through DialogState::native and deleted by Close.
struct GtkDialog {
  GtkWidget* window = nullptr;
  std::vector<Binding> bindings;      // one per control, in template order
  // Indexed by group number, with null for a group that has had no radio button yet. Each entry
  // holds a reference of its own, which Close gives back.
  std::vector<GtkWidget*> sentinels;  // per radio group: the hidden member that is active when none is checked
  // A depth count rather than a flag: Sync raises it on entry and lowers it on exit, and the
  // click, combo and trackbar handlers return early while it is above zero.
  int syncing = 0;                    // widget changes made by sync are not the user's
};

// Valid from the point in Open where `native` is set until Close clears it; outside that span the
// pointer is null.
GtkDialog& Native(DialogState& dialog) { return *static_cast<GtkDialog*>(dialog.native); }
GtkWidget* Widget(const DialogControlState& c) { return static_cast<GtkWidget*>(c.native); }

}  // namespace

// The static initializer runs once per process and its result is kept, so a failed start is not
// tried again: later calls return false as well.
bool StartGtk() {
  static const bool started = [] {
    // This has an effect only before GTK is initialized, so it must stay ahead of gtk_init_check.
    gtk_disable_setlocale();  // the process keeps the C locale for its number formatting
    if (!gtk_init_check(nullptr, nullptr)) return false;
    GtkCssProvider* css = gtk_css_provider_new();
    gtk_css_provider_load_from_data(css, kStyle, -1, nullptr);
    gtk_style_context_add_provider_for_screen(gdk_screen_get_default(), GTK_STYLE_PROVIDER(css),
                                              GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
    g_object_unref(css);
    return true;
  }();
  return started;
}

namespace {

// The base units and line height of the dialog font on this screen.
void MeasureFont(GtkWidget* window, BaseUnits* base, int* fontHeight) {
  // The 52 upper and lower case letters give the total width from which BaseUnitsOf derives the
  // average character width.
  PangoLayout* layout = gtk_widget_create_pango_layout(window, "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz");
  PangoFontDescription* font = pango_font_description_new();
  pango_font_description_set_family(font, kFontFamily);
  // Pango counts font sizes in 1/1024 of a point, so 8 points are passed as 8192.
  pango_font_description_set_size(font, kFontPoints * PANGO_SCALE);
  pango_layout_set_font_description(layout, font);
  int width = 0, height = 0;
  pango_layout_get_pixel_size(layout, &width, &height);
  pango_font_description_free(font);
  g_object_unref(layout);
  *fontHeight = height;
  *base = BaseUnitsOf(width, height);
}

// The control holding the keyboard focus, itself or with a part of it (a list's button).
DialogControlState* FocusedControl(DialogState& dialog) {
  // The focus may sit on an inner widget, such as the button inside a combo box, so each control
  // is also tested as an ancestor of it. Null means that no control has the focus; the Enter and
  // Tab handling pass that on as it is.
  GtkWidget* focus = gtk_window_get_focus(GTK_WINDOW(Native(dialog).window));
  for (DialogControlState& c : dialog.controls)
    if (focus && Widget(c) && (Widget(c) == focus || gtk_widget_is_ancestor(focus, Widget(c)))) return &c;
  return nullptr;
}

void OnClicked(GtkButton* button, Binding* b) {
  // gtk_toggle_button_set_active emits "clicked" too, so without this test a check state set by
  // the program would come back as a click of the user.
  if (Native(*b->dialog).syncing) return;
  // A radio button that the group switched off reports a click too; only the one
  // turned on is the user's.
  if (b->control->kind == ControlKind::RadioButton && !gtk_toggle_button_get_active(GTK_TOGGLE_BUTTON(button))) return;
  UserClicked(*b->dialog, *b->control);
}

void OnComboChanged(GtkComboBox* combo, Binding* b) {
  // Refilling the list and setting the selection in Sync both emit "changed"; those are not picks
  // of the user.
  if (Native(*b->dialog).syncing) return;
  UserPicked(*b->dialog, *b->control, gtk_combo_box_get_active(combo));
}

// Every way the user moves a trackbar reports its TB_ code: arrow keys and the wheel a
// line, Page Up/Down a page, Home and End the ends, a drag THUMBTRACK while it lasts.
gboolean OnChangeValue(GtkRange*, GtkScrollType scroll, gdouble value, Binding* b) {
  if (Native(*b->dialog).syncing) return FALSE;
  DialogControlState& c = *b->control;
  // GTK works in fractions while the trackbar has whole positions: 40.6 becomes 41.
  const int position = static_cast<int>(std::lround(value));
  // Taken before UserScrolled is called, while c.position is still the old position. From 40, a
  // step to 41 is TB_LINEDOWN and a step to 39 is TB_LINEUP.
  const bool down = position >= c.position;
  WORD code = TB_THUMBTRACK;
  switch (scroll) {
    case GTK_SCROLL_START: code = TB_TOP; break;
    case GTK_SCROLL_END: code = TB_BOTTOM; break;
    case GTK_SCROLL_STEP_BACKWARD: case GTK_SCROLL_STEP_FORWARD: case GTK_SCROLL_STEP_LEFT:
    case GTK_SCROLL_STEP_RIGHT: case GTK_SCROLL_STEP_UP: case GTK_SCROLL_STEP_DOWN:
      code = down ? TB_LINEDOWN : TB_LINEUP;
      break;
    case GTK_SCROLL_PAGE_BACKWARD: case GTK_SCROLL_PAGE_FORWARD: case GTK_SCROLL_PAGE_LEFT:
    case GTK_SCROLL_PAGE_RIGHT: case GTK_SCROLL_PAGE_UP: case GTK_SCROLL_PAGE_DOWN:
      code = down ? TB_PAGEDOWN : TB_PAGEUP;
      break;
    default: {
      // The wheel and a drag both arrive here as a jump, so the event being handled tells them
      // apart. gtk_get_current_event returns a copy, which must be freed.
      GdkEvent* event = gtk_get_current_event();
      const bool wheel = event && event->type == GDK_SCROLL;
      if (event) gdk_event_free(event);
      if (wheel) code = down ? TB_LINEDOWN : TB_LINEUP;
      break;
    }
  }
  UserScrolled(*b->dialog, c, position, code);
  // A drag sends many changes, so its TB_ENDTRACK waits for OnButtonReleased. Keys and the wheel
  // have no release to wait for and end the track at once.
  if (code == TB_THUMBTRACK)
    b->dragging = true;
  else
    UserScrolled(*b->dialog, c, c.position, TB_ENDTRACK);
  // TRUE keeps GTK from applying the value itself; the slider moves when Sync writes c.position to
  // the adjustment.
  return TRUE;
}

gboolean OnButtonReleased(GtkWidget*, GdkEvent*, Binding* b) {
  // A button release that follows no drag, such as a click in the trough that moved by a page, has
  // already sent its TB_ENDTRACK and sends nothing here.
  if (b->dragging) {
    b->dragging = false;
    UserScrolled(*b->dialog, *b->control, b->control->position, TB_THUMBPOSITION);
    UserScrolled(*b->dialog, *b->control, b->control->position, TB_ENDTRACK);
  }
  // FALSE lets the range's own release handler run, which ends GTK's side of the drag.
  return FALSE;
}

// Escape is Cancel, Enter the focused or the default push button, Tab walks the
// WS_TABSTOP controls in template order.
gboolean OnKeyPressed(GtkWidget*, GdkEventKey* key, DialogState* dialog) {
  // This handler runs before the window's own key handling. TRUE keeps a key from GTK's default
  // button and focus chain; FALSE lets the rest through, so arrows still reach a trackbar and
  // Space a button.
  switch (key->keyval) {
    case GDK_KEY_Escape:
      UserPressedEscape(*dialog);
      return TRUE;
    case GDK_KEY_Return:
    case GDK_KEY_KP_Enter:
    case GDK_KEY_ISO_Enter:
      UserPressedEnter(*dialog, FocusedControl(*dialog));
      return TRUE;
    case GDK_KEY_Tab:
    case GDK_KEY_KP_Tab:
    case GDK_KEY_ISO_Left_Tab: {
      // Shift+Tab usually arrives as its own key, ISO_Left_Tab, but may also come as Tab with the
      // Shift state set.
      const bool backwards = key->keyval == GDK_KEY_ISO_Left_Tab || (key->state & GDK_SHIFT_MASK);
      if (DialogControlState* next = NextTabStop(*dialog, FocusedControl(*dialog), backwards))
        gtk_widget_grab_focus(Widget(*next));
      // The key is consumed even when NextTabStop finds nothing, so the focus then stays where it
      // is.
      return TRUE;
    }
    default:
      return FALSE;
  }
}

gboolean OnDelete(GtkWidget*, GdkEvent*, DialogState* dialog) {
  UserClosed(*dialog);
  // With FALSE, GTK would destroy the window while the GtkDialog and the controls still point at
  // its widgets.
  return TRUE;  // the dialog goes when its procedure ends it
}

// A picture control shows its bitmap resource centred in the control, made smaller to fit
// when the template's rectangle is smaller than the bitmap for this font.
GtkWidget* BitmapImage(HINSTANCE instance, int id, int width, int height) {
  HRSRC found = FindResourceA(instance, MAKEINTRESOURCEA(id), RT_BITMAP);
  DibImage image;
  // A missing or undecodable bitmap gives an empty image widget, so the control still has a widget
  // to place and sync.
  if (!found ||
      !DecodeDib(static_cast<const unsigned char*>(LockResource(LoadResource(instance, found))),
                 SizeofResource(instance, found), false, &image))
    return gtk_image_new();
  GdkPixbuf* pixbuf = gdk_pixbuf_new(GDK_COLORSPACE_RGB, FALSE, 8, image.width, image.height);
  guchar* rows = gdk_pixbuf_get_pixels(pixbuf);
  // Rows of a pixbuf may be padded, so each one starts at a multiple of the stride, not of width *
  // 3.
  const int stride = gdk_pixbuf_get_rowstride(pixbuf);
  for (int y = 0; y < image.height; ++y)
    for (int x = 0; x < image.width; ++x) {
      // Pixels are 0x00RRGGBB and the pixbuf wants the bytes in the order R, G, B: 0x00FF8040 is
      // written as 255, 128, 64.
      const uint32_t p = image.pixels[static_cast<size_t>(y) * image.width + x];
      guchar* out = rows + y * stride + x * 3;
      out[0] = static_cast<guchar>(p >> 16);
      out[1] = static_cast<guchar>(p >> 8);
      out[2] = static_cast<guchar>(p);
    }
  // One factor for both directions keeps the proportions, and the 1.0 keeps a small bitmap from
  // being enlarged. A 64x64 bitmap in a 48x32 rectangle gets min(1, 0.75, 0.5) = 0.5 and is shown
  // at 32x32.
  const double scale = std::min({1.0, static_cast<double>(width) / image.width, static_cast<double>(height) / image.height});
  if (scale < 1.0) {
    // A very flat or narrow bitmap could round down to 0 in one direction, which
    // gdk_pixbuf_scale_simple does not accept, hence the minimum of 1.
    GdkPixbuf* fitted = gdk_pixbuf_scale_simple(pixbuf, std::max(1, static_cast<int>(image.width * scale)),
                                                std::max(1, static_cast<int>(image.height * scale)), GDK_INTERP_BILINEAR);
    g_object_unref(pixbuf);
    pixbuf = fitted;
  }
  GtkWidget* widget = gtk_image_new_from_pixbuf(pixbuf);
  // The image widget holds its own reference to the pixbuf by now.
  g_object_unref(pixbuf);
  return widget;
}

// A GTK radio group keeps one member active, while a dialog may have a group with nothing checked.
// The sentinel, made on first use, stands for that state; it is never put into the window.
GtkWidget* RadioSentinel(GtkDialog& native, int group) {
  if (native.sentinels.size() <= static_cast<size_t>(group)) native.sentinels.resize(group + 1, nullptr);
  // With no container to own it, the floating reference is turned into one held by this dialog. A
  // new radio button without a group starts active, so the buttons that join it start unchecked.
  if (!native.sentinels[group]) native.sentinels[group] = GTK_WIDGET(g_object_ref_sink(gtk_radio_button_new(nullptr)));
  return native.sentinels[group];
}

// Builds the widget with its template text and connects its signals to `b`. The result is a
// floating widget that gtk_fixed_put takes over in Open; state, visibility and list items follow
// in Sync.
GtkWidget* MakeWidget(DialogState& dialog, Binding& b, int width, int height) {
  DialogControlState& c = *b.control;
  const char* text = c.source->text ? c.source->text : "";
  GtkWidget* w = nullptr;
  switch (c.kind) {
    case ControlKind::PushButton:
      w = gtk_button_new_with_label(text);
      g_signal_connect(w, "clicked", G_CALLBACK(OnClicked), &b);
      break;
    case ControlKind::CheckBox:
      w = gtk_check_button_new_with_label(text);
      g_signal_connect(w, "clicked", G_CALLBACK(OnClicked), &b);
      break;
    case ControlKind::RadioButton:
      w = gtk_radio_button_new_with_label_from_widget(GTK_RADIO_BUTTON(RadioSentinel(Native(dialog), c.group)), text);
      g_signal_connect(w, "clicked", G_CALLBACK(OnClicked), &b);
      break;
    case ControlKind::GroupBox:
      // A null label leaves the frame's top line unbroken.
      w = gtk_frame_new(*text ? text : nullptr);
      break;
    case ControlKind::ComboBox:
      w = gtk_combo_box_text_new();
      g_signal_connect(w, "changed", G_CALLBACK(OnComboChanged), &b);
      break;
    case ControlKind::Trackbar:
      // Placeholder range and steps: the first Sync replaces all of them with the control's own.
      w = gtk_scale_new(GTK_ORIENTATION_HORIZONTAL, gtk_adjustment_new(0, 0, 100, 1, 20, 0));
      gtk_scale_set_draw_value(GTK_SCALE(w), FALSE);
      g_signal_connect(w, "change-value", G_CALLBACK(OnChangeValue), &b);
      g_signal_connect(w, "button-release-event", G_CALLBACK(OnButtonReleased), &b);
      break;
    case ControlKind::Label: {
      w = gtk_label_new(text);
      const DWORD align = c.source->style & 0x3;  // SS_LEFT, SS_CENTER, SS_RIGHT
      // Style 1 gives 0.5, 2 gives 1.0, and 0 or 3 the left edge.
      gtk_label_set_xalign(GTK_LABEL(w), align == 1 ? 0.5f : align == 2 ? 1.0f : 0.0f);
      gtk_label_set_yalign(GTK_LABEL(w), 0.0f);
      gtk_label_set_line_wrap(GTK_LABEL(w), TRUE);
      break;
    }
    case ControlKind::Picture:
      // For a picture, the template's textId is the number of its bitmap resource.
      w = BitmapImage(dialog.instance, c.source->textId, width, height);
      break;
  }
  return w;
}

// Copies the core's state of one control into its widget, never the other way. Signals raised on
// the way are muted by `syncing`, so every path past the increment must reach the decrement at the
// end.
void Sync(DialogState& dialog, DialogControlState& c) {
  GtkDialog& native = Native(dialog);
  GtkWidget* w = Widget(c);
  auto record = FindWindowRecord(c.hwnd);
  if (!w || !record) return;
  ++native.syncing;
  gtk_widget_set_sensitive(w, record->enabled);
  gtk_widget_set_visible(w, record->visible);
  const char* text = record->title.c_str();
  switch (c.kind) {
    case ControlKind::PushButton:
    case ControlKind::CheckBox:
      if (g_strcmp0(gtk_button_get_label(GTK_BUTTON(w)), text) != 0) gtk_button_set_label(GTK_BUTTON(w), text);
      if (c.kind == ControlKind::CheckBox) {
        // GTK has no third check value: indeterminate is the "inconsistent" look on a button that
        // is not active.
        gtk_toggle_button_set_inconsistent(GTK_TOGGLE_BUTTON(w), c.check == BST_INDETERMINATE);
        gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(w), c.check == BST_CHECKED);
      }
      break;
    case ControlKind::RadioButton:
      if (g_strcmp0(gtk_button_get_label(GTK_BUTTON(w)), text) != 0) gtk_button_set_label(GTK_BUTTON(w), text);
      // GTK ignores an attempt to switch off the active member of a group, so unchecking works by
      // activating the sentinel. When another button of the group has already been turned on, this
      // one is inactive and nothing is left to do.
      if (c.check == BST_CHECKED)
        gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(w), TRUE);
      else if (gtk_toggle_button_get_active(GTK_TOGGLE_BUTTON(w)))
        gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(native.sentinels[c.group]), TRUE);
      break;
    case ControlKind::GroupBox:
      gtk_frame_set_label(GTK_FRAME(w), *text ? text : nullptr);
      break;
    case ControlKind::Label:
      if (g_strcmp0(gtk_label_get_text(GTK_LABEL(w)), text) != 0) gtk_label_set_text(GTK_LABEL(w), text);
      break;
    case ControlKind::ComboBox: {
      // Controls and bindings share one order, so the control's index in its vector finds its
      // binding. Open appends the binding before it syncs the control for the first time.
      Binding& b = native.bindings[&c - dialog.controls.data()];
      std::vector<std::string> texts;
      for (const auto& item : c.items) texts.push_back(item.first);
      // Refilling drops the widget's selection, so it is done when the texts differ, and the
      // selection is set after it in either case.
      if (texts != b.shownItems) {
        gtk_combo_box_text_remove_all(GTK_COMBO_BOX_TEXT(w));
        for (const std::string& t : texts) gtk_combo_box_text_append_text(GTK_COMBO_BOX_TEXT(w), t.c_str());
        b.shownItems = std::move(texts);
      }
      gtk_combo_box_set_active(GTK_COMBO_BOX(w), c.selection);
      break;
    }
    case ControlKind::Trackbar:
      // Setting everything in one call keeps the position from being clamped to the old range:
      // moving from 0..100 to 0..500 with position 300 gives 300, not 100. An inverted range such
      // as 10..5 becomes 10..10. Page size 0 lets the slider reach the upper end.
      gtk_adjustment_configure(gtk_range_get_adjustment(GTK_RANGE(w)), c.position, c.rangeMin,
                               std::max(c.rangeMin, c.rangeMax), c.lineSize, c.pageSize, 0);
      break;
    case ControlKind::Picture:
      break;
  }
  --native.syncing;
}

// Open leaves the window hidden; it appears here, once its record is visible.
void SyncWindow(DialogState& dialog) {
  GtkDialog& native = Native(dialog);
  auto record = FindWindowRecord(dialog.hwnd);
  if (!record) return;
  gtk_window_set_title(GTK_WINDOW(native.window), record->title.c_str());
  gtk_widget_set_visible(native.window, record->visible);
}

bool Open(DialogState& dialog) {
  if (!StartGtk()) {
    SetLastError(ERROR_REQUIRES_INTERACTIVE_WINDOWSTATION);
    return false;
  }
  auto native = std::make_unique<GtkDialog>();
  native->window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  GtkWindow* window = GTK_WINDOW(native->window);
  gtk_style_context_add_class(gtk_widget_get_style_context(native->window), "velmora-dialog");
  // A window that cannot be resized takes the size its content requests, here that of the
  // GtkFixed.
  gtk_window_set_resizable(window, FALSE);
  gtk_window_set_modal(window, TRUE);
  gtk_window_set_type_hint(window, GDK_WINDOW_TYPE_HINT_DIALOG);
  if (dialog.ownerDialog && dialog.ownerDialog->native) {
    gtk_window_set_transient_for(window, GTK_WINDOW(Native(*dialog.ownerDialog).window));
    gtk_window_set_position(window, GTK_WIN_POS_CENTER_ON_PARENT);
  } else {
    gtk_window_set_position(window, GTK_WIN_POS_CENTER);
  }
  g_signal_connect(native->window, "delete-event", G_CALLBACK(OnDelete), &dialog);
  g_signal_connect(native->window, "key-press-event", G_CALLBACK(OnKeyPressed), &dialog);

  BaseUnits base{};
  int fontHeight = 0;
  // The control rectangles depend on these units, so the font is measured before anything is
  // placed.
  MeasureFont(native->window, &base, &fontHeight);
  GtkWidget* fixed = gtk_fixed_new();
  gtk_widget_set_size_request(fixed, HorizontalPixels(dialog.source->cx, base), VerticalPixels(dialog.source->cy, base));
  gtk_container_add(GTK_CONTAINER(native->window), fixed);
  // Showing the window does not show its children. The container is shown here; each control
  // follows its own record in Sync.
  gtk_widget_show(fixed);

  // Must come before the loop: MakeWidget and Sync reach the GtkDialog through dialog.native.
  dialog.native = native.get();
  // The signal handlers keep the address of each Binding, so the vector must not grow beyond this
  // reservation. For the same reason dialog.controls must not be resized while the dialog is open.
  native->bindings.reserve(dialog.controls.size());
  for (DialogControlState& c : dialog.controls) {
    Binding& b = native->bindings.emplace_back(Binding{&dialog, &c, {}, false});
    const RECT r = ControlPixels(*c.source, c.kind, base, fontHeight);
    const int width = r.right - r.left, height = r.bottom - r.top;
    GtkWidget* w = MakeWidget(dialog, b, width, height);
    // Sync looks the widget up through c.native and does nothing while it is null.
    c.native = w;
    gtk_widget_set_size_request(w, width, height);
    gtk_fixed_put(GTK_FIXED(fixed), w, r.left, r.top);
    Sync(dialog, c);
    int minimum = 0;
    // The minimum includes the size requested above, so it exceeds `height` just when the theme
    // insists on more: a 20-pixel button whose theme needs 34 gets the compact style. Labels and
    // pictures have no compact rules in kStyle.
    gtk_widget_get_preferred_height(w, &minimum, nullptr);
    if (minimum > height && c.kind != ControlKind::Label && c.kind != ControlKind::Picture)
      gtk_style_context_add_class(gtk_widget_get_style_context(w), "compact");
  }
  // From here dialog.native is the sole owner, until Close deletes it.
  native.release();
  return true;
}

// Does no work of its own: its timer makes the blocking wait in Run return, so that posted
// messages, which do not wake GTK's loop, are looked at within about 50 ms.
gboolean Wake(gpointer) { return G_SOURCE_CONTINUE; }

// The modal loop: GTK's events, and the messages posted to this thread's windows.
void Run(DialogState& dialog) {
  const guint tick = g_timeout_add(50, Wake, nullptr);
  while (!dialog.ended) {
    MSG message;
    while (!dialog.ended && PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
      if (message.message == WM_QUIT) {
        // The quit request ends the dialog and stays for the loop outside it.
        PostQuitMessage(static_cast<int>(message.wParam));
        // Leaving both loops at once matters: another PeekMessageA here would take the quit
        // request that was just put back.
        dialog.ended = true;
        break;
      }
      TranslateMessage(&message);
      DispatchMessageA(&message);
    }
    // Handlers and messages can both set `ended`, so it is tested again before a wait that may
    // block.
    if (!dialog.ended) g_main_context_iteration(nullptr, TRUE);
  }
  g_source_remove(tick);
}

void Close(DialogState& dialog) {
  GtkDialog* native = &Native(dialog);
  // The widgets go first, while the bindings their handlers point to still exist. The sentinels
  // were never in the window and are released separately.
  gtk_widget_destroy(native->window);
  for (GtkWidget* sentinel : native->sentinels)
    if (sentinel) g_object_unref(sentinel);
  delete native;
  dialog.native = nullptr;
  // The null pointers turn later Focus, SyncControl and SyncDialog calls into no-ops.
  for (DialogControlState& c : dialog.controls) c.native = nullptr;
  // Let the server take the window down before the caller goes on.
  while (g_main_context_iteration(nullptr, FALSE)) {
  }
  gdk_display_flush(gdk_display_get_default());
}

void Focus(DialogState& dialog, DialogControlState& control) {
  // Both tests are needed: during Open the dialog already has its native part while later controls
  // have no widget yet.
  if (dialog.native && control.native) gtk_widget_grab_focus(Widget(control));
}

void SyncControl(DialogState& dialog, DialogControlState& control) {
  if (dialog.native) Sync(dialog, control);
}

void SyncDialog(DialogState& dialog) {
  if (dialog.native) SyncWindow(dialog);
}

}  // namespace

// The entries are matched by position, so their order must follow the members of DialogBackend.
const DialogBackend kGtkDialogBackend = {"gtk", false, Open, Run, Close, SyncControl, SyncDialog, Focus};

}  // namespace platform::win32
