// The configuration dialog on a private X server, driven through its real GTK widgets:
// clicks, list choices, key presses and slider drags, as a user makes them. The video
// modes and antialiasing levels come from a made-up catalogue.
#include <gtest/gtest.h>
// After gtest: X11's macros (None, Bool) would break its headers.
#include <gtk/gtk.h>
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "app/room_saver.h"
#include "platform/win32/resource_table.h"
#include "settings/config_dialog.h"
#include "tests/d3d/fake_direct3d.h"
#include "tests/platform/win32/child_process.h"

namespace fs = std::filesystem;

namespace {

// Stays empty when no server could be started; the fixture reads that as the signal to skip its
// tests.
std::string g_display;
// Temporary directory that holds the configuration and runtime directories; it stays empty if it
// could not be made.
fs::path g_root;

// One private server and one home for the whole program: GTK reads its settings (no
// animations, so widgets show their state at once) when it starts.
class DialogEnvironment : public ::testing::Environment {
 public:
  // Runs before the first test. The variables are set ahead of any dialog because GTK and the
  // settings code look up their directories and the display through the environment, which child
  // processes inherit too.
  void SetUp() override {
    char root[] = "/tmp/velmora-dialog-XXXXXX";
    // mkdtemp replaces the X characters in place, so root has to be a writable array. On failure
    // g_display is still empty and the dialog tests skip.
    if (!mkdtemp(root)) return;
    g_root = root;
    fs::create_directories(g_root / "config" / "gtk-3.0");
    fs::create_directories(g_root / "run");
    // The XDG convention wants the runtime directory open to its owner alone, while
    // create_directories leaves the mode to the umask.
    chmod((g_root / "run").c_str(), 0700);
    std::ofstream(g_root / "config" / "gtk-3.0" / "settings.ini") << "[Settings]\ngtk-enable-animations=0\n";
    setenv("XDG_CONFIG_HOME", (g_root / "config").c_str(), 1);
    setenv("XDG_RUNTIME_DIR", (g_root / "run").c_str(), 1);
    // A value inherited from the calling shell must not reach the tests.
    unsetenv("VELMORA_DIALOG");
    // The callback is the readiness probe: it reports whether GDK can connect to the display name
    // it is given, and closes that trial connection again.
    g_display = xvfb_.Start([](const std::string& display) {
      GdkDisplay* d = gdk_display_open(display.c_str());
      if (d) gdk_display_close(d);
      return d != nullptr;
    });
    if (!g_display.empty()) setenv("DISPLAY", g_display.c_str(), 1);
  }
  void TearDown() override {
    // Without the check, a failed mkdtemp would lead to remove_all being called with an empty
    // path.
    if (!g_root.empty()) fs::remove_all(g_root);
  }

 private:
  // A member, so the server object lives as long as the environment, which covers all tests of the
  // program.
  win32_test::Xvfb xvfb_;
};
// Registration happens during static initialisation, before the tests run. GoogleTest takes
// ownership of the object, so nothing here deletes it; the variable exists just to run the call.
[[maybe_unused]] auto* const g_env = ::testing::AddGlobalTestEnvironment(new DialogEnvironment);

// A function and not a constant, because g_root gets its value in the environment's SetUp, after
// static initialisation.
fs::path RegistryFile() { return g_root / "config" / "velmora3d" / "user.reg"; }

// Reads the raw bytes, so that two results can be compared exactly. A file that is missing gives
// an empty string.
std::string ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// Replaces the whole file with one key holding the given lines. Each line must end in a newline,
// and dword values are eight hexadecimal digits: 1024 is written as dword:00000400.
void WriteRegistry(const std::string& values) {
  fs::create_directories(RegistryFile().parent_path());
  std::ofstream(RegistryFile(), std::ios::binary)
      << "REGEDIT4\n\n[HKEY_CURRENT_USER\\Software\\KAVRIN Studio\\Velmora 3D Screensaver]\n" << values;
}

D3DDISPLAYMODE Mode(UINT w, UINT h, D3DFORMAT f) { return D3DDISPLAYMODE{w, h, 60, f}; }

// Modes in sorted order: 640x480x32, 800x600x16, 800x600x32, 1024x768x16 (R8G8B8), 1024x768x32.
FakeAdapter Typical() {
  FakeAdapter a;
  a.description = "typical";
  // The position in this list is the index that the tests expect in the dialog's mode list, for
  // example 4 for 1024 x 768 with 32 bits.
  a.modes = {Mode(640, 480, D3DFMT_X8R8G8B8), Mode(800, 600, D3DFMT_R5G6B5), Mode(800, 600, D3DFMT_X8R8G8B8),
             Mode(1024, 768, D3DFMT_R8G8B8), Mode(1024, 768, D3DFMT_X8R8G8B8)};
  a.usableFormats = {D3DFMT_X8R8G8B8, D3DFMT_R5G6B5, D3DFMT_R8G8B8};
  a.depthFormats = {D3DFMT_D24X8};
  // These give the entries "None", "2 samples" and "4 samples". The list index differs from the
  // level: level 4 sits at index 2.
  a.multiSampleTypes = {0, 2, 4};
  return a;
}

// No 800 x 600 x 32: the defaults' mode is not there.
FakeAdapter WithoutDefaultMode() {
  FakeAdapter a = Typical();
  // The 1024 x 768 mode with 32 bits moves to index 2 here, the index that 800 x 600 with 32 bits
  // has in Typical().
  a.modes = {Mode(640, 480, D3DFMT_X8R8G8B8), Mode(800, 600, D3DFMT_R5G6B5), Mode(1024, 768, D3DFMT_X8R8G8B8)};
  return a;
}

// CreateFake is a plain function without a context argument, so the fake it returns has to be
// reachable through a global.
FakeDirect3D* g_fake = nullptr;
IDirect3D8* CreateFake(UINT) { return g_fake; }

// The room saver in configuration mode on a made-up catalogue.
class DialogSaver : public CRoomSaver {
 public:
  explicit DialogSaver(FakeAdapter adapter) : fake({std::move(adapter)}) {
    // Must come before enumeration.Init, which gets its Direct3D object from CreateFake and so
    // from this pointer.
    g_fake = &fake;
    instance = GetModuleHandleA(nullptr);
    mode = Config;
    // Withholds the effects option, so the dialog hides its check box; the clock and volume test
    // checks this.
    sfxOptionShown = 0;
    // Init reports success with 0. The tests that open the dialog need the mode and sample lists
    // this fills.
    canRun = enumeration.Init(CreateFake) == 0;
  }
  FakeDirect3D fake;
};

// The dialog on screen: its window and the widget of each template control.
struct Dialog {
  HWND hwnd = nullptr;
  GtkWidget* window = nullptr;
  const platform::win32::DialogTemplate* source = nullptr;
  // In template order: widgets[i] is the widget of source->controls[i]. The lookup by id depends
  // on the two running in parallel.
  std::vector<GtkWidget*> widgets;

  // Searches the template for the id and returns the widget at the same position; with a repeated
  // id the first one wins. An unknown id is recorded as a test failure and gives null.
  GtkWidget* operator[](int id) const {
    for (size_t i = 0; i < source->controlCount && i < widgets.size(); ++i)
      if (source->controls[i].id == id) return widgets[i];
    ADD_FAILURE() << "no control " << id;
    return nullptr;
  }
  // The click handlers run inside this call, so their effects can be checked on the next line.
  void Click(int id) const { gtk_button_clicked(GTK_BUTTON((*this)[id])); }
  bool Checked(int id) const { return gtk_toggle_button_get_active(GTK_TOGGLE_BUTTON((*this)[id])); }
  bool Sensitive(int id) const { return gtk_widget_get_sensitive((*this)[id]); }
  bool Visible(int id) const { return gtk_widget_get_visible((*this)[id]); }
  std::string Label(int id) const { return gtk_label_get_text(GTK_LABEL((*this)[id])); }
  double Slider(int id) const { return gtk_range_get_value(GTK_RANGE((*this)[id])); }
  int Active(int id) const { return gtk_combo_box_get_active(GTK_COMBO_BOX((*this)[id])); }
  // GTK emits "changed" for a selection set from code as well, so the dialog's handler runs as it
  // does for a user's choice.
  void Pick(int id, int index) const { gtk_combo_box_set_active(GTK_COMBO_BOX((*this)[id]), index); }
  std::vector<std::string> Items(int id) const {
    std::vector<std::string> texts;
    GtkTreeModel* model = gtk_combo_box_get_model(GTK_COMBO_BOX((*this)[id]));
    GtkTreeIter it;
    for (gboolean ok = gtk_tree_model_get_iter_first(model, &it); ok; ok = gtk_tree_model_iter_next(model, &it)) {
      gchar* text = nullptr;
      // Column 0 holds the visible text. The model hands out a copy, which is freed below.
      gtk_tree_model_get(model, &it, 0, &text, -1);
      texts.emplace_back(text ? text : "");
      g_free(text);
    }
    return texts;
  }
  // Asks through the Win32 messages and not through GTK, so it checks the number attached to each
  // entry as the dialog code sees it. An error count of -1 gives an empty result.
  std::vector<LRESULT> ItemData(int id) const {
    std::vector<LRESULT> data;
    const LRESULT count = SendDlgItemMessageA(hwnd, id, CB_GETCOUNT, 0, 0);
    for (LRESULT i = 0; i < count; ++i) data.push_back(SendDlgItemMessageA(hwnd, id, CB_GETITEMDATA, i, 0));
    return data;
  }
  // A key pressed while `focus` has the keyboard focus, through the window as from the server.
  void Key(GtkWidget* focus, guint keyval, GdkModifierType state = static_cast<GdkModifierType>(0)) const {
    // With null the focus stays where it is, which the Tab walk relies on to move on from the
    // control reached last.
    if (focus) gtk_widget_grab_focus(focus);
    GdkDisplay* display = gtk_widget_get_display(window);
    GdkKeymapKey* keys = nullptr;
    gint count = 0;
    // Finds the hardware key codes that produce this key value, so that the event carries a code
    // matching its keyval. Code 0 is used when the keymap has none.
    gdk_keymap_get_entries_for_keyval(gdk_keymap_get_for_display(display), keyval, &keys, &count);
    for (GdkEventType type : {GDK_KEY_PRESS, GDK_KEY_RELEASE}) {
      GdkEvent* event = gdk_event_new(type);
      // gdk_event_free drops a reference to the window, so the event needs one of its own.
      event->key.window = GDK_WINDOW(g_object_ref(gtk_widget_get_window(window)));
      event->key.keyval = keyval;
      event->key.state = state;
      event->key.hardware_keycode = count > 0 ? static_cast<guint16>(keys[0].keycode) : 0;
      event->key.time = GDK_CURRENT_TIME;
      // GTK asks events for their input device, and one built by hand has none until it is set.
      gdk_event_set_device(event, gdk_seat_get_keyboard(gdk_display_get_default_seat(display)));
      // Goes to the top-level window, which handles dialog keys such as Tab and Escape and passes
      // other keys to the focused widget.
      gtk_widget_event(window, event);
      gdk_event_free(event);
    }
    g_free(keys);
  }
  // A drag of the slider's thumb to `value`, ended by letting the button go.
  void Drag(int id, double value) const {
    gboolean handled = FALSE;
    // This is the signal GtkRange emits when the user moves the thumb. The value may lie outside
    // the range: in the gamma test, 260 ends up as 200.
    g_signal_emit_by_name((*this)[id], "change-value", GTK_SCROLL_JUMP, value, &handled);
    GdkEvent* release = gdk_event_new(GDK_BUTTON_RELEASE);
    release->button.window = GDK_WINDOW(g_object_ref(gtk_widget_get_window(window)));
    release->button.button = 1;
    gdk_event_set_device(release, gdk_seat_get_pointer(gdk_display_get_default_seat(gtk_widget_get_display(window))));
    gtk_widget_event((*this)[id], release);
    gdk_event_free(release);
  }
  // Whether the keyboard focus is on the control (or on a part of it, as a list's button).
  bool HasFocus(int id) const {
    GtkWidget* focus = gtk_window_get_focus(GTK_WINDOW(window));
    // A combo box gives the focus to a button inside it, so comparing with the control's own
    // widget would miss it.
    return focus && (focus == (*this)[id] || gtk_widget_is_ancestor(focus, (*this)[id]));
  }
  // The window manager's close box.
  void CloseBox() const {
    // A delete event is what GTK gets when the window manager asks a window to close, so the
    // dialog's own closing code runs.
    GdkEvent* event = gdk_event_new(GDK_DELETE);
    event->any.window = GDK_WINDOW(g_object_ref(gtk_widget_get_window(window)));
    gtk_widget_event(window, event);
    gdk_event_free(event);
  }
};

// Skips hidden windows, so null means that no window with this title is showing. The list is
// freed, but its widgets still belong to GTK.
GtkWidget* ToplevelTitled(const char* title) {
  GtkWidget* found = nullptr;
  GList* all = gtk_window_list_toplevels();
  for (GList* l = all; l; l = l->next)
    if (gtk_widget_get_visible(GTK_WIDGET(l->data)) && g_strcmp0(gtk_window_get_title(GTK_WINDOW(l->data)), title) == 0)
      found = GTK_WIDGET(l->data);
  g_list_free(all);
  return found;
}

// Looks the dialog up on both sides, as a Win32 window and as a GTK window, and pairs its widgets
// with the template. Parts that are not found stay null, which the callers have to check.
Dialog Find(const char* title, int templateId) {
  Dialog d;
  d.hwnd = FindWindowA(nullptr, title);
  d.window = ToplevelTitled(title);
  d.source = platform::win32::FindDialogTemplate(GetModuleHandleA(nullptr), MAKEINTRESOURCEA(templateId));
  if (d.window) {
    // The window's single child is the container that holds the controls; its children are taken
    // in order to match the template.
    GList* children = gtk_container_get_children(GTK_CONTAINER(gtk_bin_get_child(GTK_BIN(d.window))));
    for (GList* l = children; l; l = l->next) d.widgets.push_back(GTK_WIDGET(l->data));
    g_list_free(children);
  }
  return d;
}

// Opens the configuration dialog and calls `drive` with it once it is on screen; `drive`
// ends it. A dialog still open afterwards is a failure, and is closed.
void RunDialog(CSaverApp& saver, const std::function<void(const Dialog&)>& drive) {
  // The idle callback takes one plain pointer and its lambda can capture nothing, so the function
  // travels in this struct. It may live on the stack because ShowConfigDialog does not return
  // before the dialog has ended.
  struct Job {
    const std::function<void(const Dialog&)>* drive;
  } job{&drive};
  // Queued before the dialog opens, since ShowConfigDialog blocks; the callback then runs from the
  // dialog's own event loop.
  g_idle_add(
      [](gpointer data) -> gboolean {
        const Dialog dialog = Find(kConfigDialogTitle, kConfigDialogId);
        if (!dialog.window || !dialog.hwnd || !dialog.source) {
          ADD_FAILURE() << "the configuration dialog is not on screen";
        } else {
          (*static_cast<Job*>(data)->drive)(dialog);
        }
        // An open dialog would keep ShowConfigDialog from returning and hang the program, so it is
        // closed after the failure is recorded.
        if (dialog.hwnd && IsWindowVisible(dialog.hwnd)) {
          ADD_FAILURE() << "the test left the dialog open";
          dialog.CloseBox();
        }
        return G_SOURCE_REMOVE;
      },
      &job);
  saver.ShowConfigDialog();
}

class ConfigDialogTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Skipping in SetUp also keeps the test body from running.
    if (g_display.empty()) GTEST_SKIP() << "Xvfb is not installed";
    // Removes what an earlier test stored, so a test that writes no registry starts from the
    // defaults. A file that does not exist is no error.
    fs::remove(RegistryFile());
  }
};

TEST_F(ConfigDialogTest, ListsComeFromTheCatalogueWithTheStoredChoiceSelected) {
  // Selects 1024 x 768 with 16 bits (0x400, 0x300, 0x10) and 4 samples. Flags are stored as 2 for
  // on and 1 for off, so the desktop settings are off and the mode list is enabled.
  WriteRegistry("\"Width\"=dword:00000400\n\"Height\"=dword:00000300\n\"BitCount\"=dword:00000010\n"
                "\"FSAA\"=dword:00000004\n\"UseDesktopSettings\"=dword:00000001\n");
  DialogSaver saver(Typical());
  ASSERT_TRUE(saver.CanRun());
  RunDialog(saver, [](const Dialog& d) {
    EXPECT_EQ(d.Items(kModeListId), (std::vector<std::string>{"640 x 480 32 bits", "800 x 600 16 bits",
                                                               "800 x 600 32 bits", "1024 x 768 16 bits",
                                                               "1024 x 768 32 bits"}));
    EXPECT_EQ(d.ItemData(kModeListId), (std::vector<LRESULT>{0, 1, 2, 3, 4}));
    EXPECT_EQ(d.Active(kModeListId), 3);  // 1024 x 768 in R8G8B8 counts as 16 bits
    EXPECT_EQ(d.Items(kSampleListId), (std::vector<std::string>{"None", "2 samples", "4 samples"}));
    // The entries carry their index, not the sample count, so the level has to be looked up again
    // when it is stored.
    EXPECT_EQ(d.ItemData(kSampleListId), (std::vector<LRESULT>{0, 1, 2}));
    EXPECT_EQ(d.Active(kSampleListId), 2);
    EXPECT_TRUE(d.Sensitive(kModeListId));
    d.Click(IDCANCEL);
  });
}

TEST_F(ConfigDialogTest, DesktopSettingsGreyTheModeListWhichStillShowsTheMode) {
  // 0x280 x 0x1e0 is 640 x 480, the mode at index 0. UseDesktopSettings is left out, so its
  // default, on, greys the list.
  WriteRegistry("\"Width\"=dword:00000280\n\"Height\"=dword:000001e0\n");
  DialogSaver saver(Typical());
  RunDialog(saver, [](const Dialog& d) {
    EXPECT_TRUE(d.Checked(kUseDesktopId));
    EXPECT_FALSE(d.Sensitive(kModeListId));
    EXPECT_EQ(d.Active(kModeListId), 0);
    d.Click(kUseDesktopId);
    EXPECT_FALSE(d.Checked(kUseDesktopId));
    EXPECT_TRUE(d.Sensitive(kModeListId));
    d.Click(kUseDesktopId);
    EXPECT_FALSE(d.Sensitive(kModeListId));
    d.Click(IDCANCEL);
  });
}

TEST_F(ConfigDialogTest, ClockStyleFollowsShowTimeAndVolumeFollowsMusic) {
  DialogSaver saver(Typical());
  RunDialog(saver, [](const Dialog& d) {
    // The effects option is not offered by this saver.
    EXPECT_FALSE(d.Visible(kSfxId));
    EXPECT_TRUE(d.Checked(kClock24HId));
    EXPECT_FALSE(d.Checked(kClock12HId));
    // One click has to change both buttons of the pair, since they show a single stored flag.
    d.Click(kClock12HId);
    EXPECT_FALSE(d.Checked(kClock24HId));
    EXPECT_TRUE(d.Checked(kClock12HId));

    EXPECT_TRUE(d.Sensitive(kClock24HId) && d.Sensitive(kClock12HId));
    d.Click(kShowTimeId);
    EXPECT_FALSE(d.Sensitive(kClock24HId) || d.Sensitive(kClock12HId));
    d.Click(kShowTimeId);
    EXPECT_TRUE(d.Sensitive(kClock24HId) && d.Sensitive(kClock12HId));

    EXPECT_TRUE(d.Sensitive(kVolumeSliderId) && d.Sensitive(kVolumeLabelId));
    d.Click(kMusicId);
    EXPECT_FALSE(d.Sensitive(kVolumeSliderId) || d.Sensitive(kVolumeLabelId));
    d.Click(kMusicId);
    EXPECT_TRUE(d.Sensitive(kVolumeSliderId) && d.Sensitive(kVolumeLabelId));
    d.Click(IDCANCEL);
  });
}

TEST_F(ConfigDialogTest, EveryWayOfMovingASliderUpdatesTheLabelAndTheStoredValue) {
  DialogSaver saver(Typical());
  RunDialog(saver, [](const Dialog& d) {
    struct Move {
      const char* what;
      std::function<void()> act;
      int gamma;
    };
    // The order matters, as each step starts from the value the one before left: 150, 151, 150,
    // 149, 150, 10, 200, 200. Page Up lowers the value and Page Down raises it, as on a Win32
    // trackbar, and the gamma page step is 1.
    const Move moves[] = {
        {"drag", [&] { d.Drag(kGammaSliderId, 150); }, 150},
        {"Right", [&] { d.Key(d[kGammaSliderId], GDK_KEY_Right); }, 151},
        {"Left", [&] { d.Key(d[kGammaSliderId], GDK_KEY_Left); }, 150},
        {"Page Up", [&] { d.Key(d[kGammaSliderId], GDK_KEY_Page_Up); }, 149},
        {"Page Down", [&] { d.Key(d[kGammaSliderId], GDK_KEY_Page_Down); }, 150},
        {"Home", [&] { d.Key(d[kGammaSliderId], GDK_KEY_Home); }, 10},
        {"End", [&] { d.Key(d[kGammaSliderId], GDK_KEY_End); }, 200},
        {"drag past the end", [&] { d.Drag(kGammaSliderId, 260); }, 200},
    };
    EXPECT_EQ(d.Label(kGammaLabelId), "Gamma Control: 100%");
    for (const Move& m : moves) {
      m.act();
      EXPECT_EQ(d.Slider(kGammaSliderId), m.gamma) << m.what;
      EXPECT_EQ(d.Label(kGammaLabelId), "Gamma Control: " + std::to_string(m.gamma) + "%") << m.what;
    }
    // The volume starts at its default of 100; the two keys together take off 11 and leave 89.
    d.Key(d[kVolumeSliderId], GDK_KEY_Page_Up);
    d.Key(d[kVolumeSliderId], GDK_KEY_Left);
    EXPECT_EQ(d.Slider(kVolumeSliderId), 89);
    d.Click(IDOK);
  });
  // Read after the dialog has ended with OK: 0xc8 is the gamma of 200 and 0x59 the volume of 89.
  const std::string stored = ReadFile(RegistryFile());
  EXPECT_NE(stored.find("\"GmCntrl\"=dword:000000c8"), std::string::npos) << stored;
  EXPECT_NE(stored.find("\"MusicVolume\"=dword:00000059"), std::string::npos) << stored;
}

TEST_F(ConfigDialogTest, OkWritesEveryValueAndReopeningShowsThem) {
  {
    // The inner scope destroys this saver before the next one is made, so the values shown on
    // reopening come from the file and not from memory.
    DialogSaver saver(Typical());
    RunDialog(saver, [](const Dialog& d) {
      d.Click(kShowFpsId);
      d.Click(kExitOnMouseMoveId);
      d.Click(kClock12HId);
      d.Click(kUseDesktopId);
      // Index 4 is 1024 x 768 with 32 bits, stored as 0x400, 0x300 and 0x20. Sample index 1 below
      // is stored as the level, 2.
      d.Pick(kModeListId, 4);
      d.Pick(kSampleListId, 1);
      d.Drag(kGammaSliderId, 120);
      d.Drag(kVolumeSliderId, 40);
      d.Click(IDOK);
    });
  }
  const std::string stored = ReadFile(RegistryFile());
  // Flags that were clicked on read 2 and those clicked off read 1; 0x28 is the volume of 40 and
  // 0x78 the gamma of 120. Values this test leaves alone are expected too, among them SFX, whose
  // check box is hidden.
  for (const char* value :
       {"\"ShowFPS\"=dword:00000002", "\"ExitOnMouseMove\"=dword:00000001", "\"ShowTime\"=dword:00000002",
        "\"Music\"=dword:00000002", "\"SFX\"=dword:00000001", "\"MusicVolume\"=dword:00000028",
        "\"Width\"=dword:00000400", "\"Height\"=dword:00000300", "\"BitCount\"=dword:00000020",
        "\"FSAA\"=dword:00000002", "\"UseDesktopSettings\"=dword:00000001", "\"DigClock_24H\"=dword:00000001",
        "\"GmCntrl\"=dword:00000078", "\"CLAqua\"=dword:00000002", "\"BL\"=dword:00000001"})
    EXPECT_NE(stored.find(value), std::string::npos) << value << "\n" << stored;

  DialogSaver again(Typical());
  RunDialog(again, [](const Dialog& d) {
    EXPECT_TRUE(d.Checked(kShowFpsId));
    EXPECT_FALSE(d.Checked(kExitOnMouseMoveId));
    EXPECT_TRUE(d.Checked(kClock12HId));
    EXPECT_FALSE(d.Checked(kUseDesktopId));
    EXPECT_TRUE(d.Sensitive(kModeListId));
    EXPECT_EQ(d.Active(kModeListId), 4);
    EXPECT_EQ(d.Active(kSampleListId), 1);
    EXPECT_EQ(d.Slider(kGammaSliderId), 120);
    EXPECT_EQ(d.Label(kGammaLabelId), "Gamma Control: 120%");
    EXPECT_EQ(d.Slider(kVolumeSliderId), 40);
    d.Pick(kSampleListId, 0);  // "None"
    d.Click(IDOK);
  });
  // "None" is stored as level 0, unlike a flag that is off, which is stored as 1.
  EXPECT_NE(ReadFile(RegistryFile()).find("\"FSAA\"=dword:00000000"), std::string::npos);
}

TEST_F(ConfigDialogTest, CancelEscapeAndTheCloseBoxWriteNothing) {
  // "Other" is not a setting of the dialog. It is there to show that leaving without OK keeps
  // foreign values as well.
  const std::string values = "\"ShowFPS\"=dword:00000002\n\"GmCntrl\"=dword:00000050\n\"Other\"=\"kept\"\n";
  struct Leave {
    const char* what;
    std::function<void(const Dialog&)> leave;
  };
  const Leave ways[] = {
      {"Cancel", [](const Dialog& d) { d.Click(IDCANCEL); }},
      {"Escape", [](const Dialog& d) { d.Key(nullptr, GDK_KEY_Escape); }},
      {"close box", [](const Dialog& d) { d.CloseBox(); }},
  };
  for (const Leave& way : ways) {
    // Written afresh for each way out, so that a way that did write something cannot spoil the
    // next round.
    WriteRegistry(values);
    const std::string before = ReadFile(RegistryFile());
    DialogSaver saver(Typical());
    RunDialog(saver, [&](const Dialog& d) {
      d.Click(kShowFpsId);
      d.Click(kMusicId);
      d.Drag(kGammaSliderId, 190);
      // Restoring the defaults may change the controls but not the file, so it is undone by
      // leaving the dialog like the other edits.
      d.Click(kRestoreDefaultsId);
      way.leave(d);
    });
    // Compares the complete text, so even a rewrite with equal values in another layout would
    // fail.
    EXPECT_EQ(ReadFile(RegistryFile()), before) << way.what;
  }
}

TEST_F(ConfigDialogTest, RestoreDefaultsShowsTheDefaults) {
  // Starts away from the defaults: frame rate shown, music off, gamma 0x20 (32), own mode of 1024
  // x 768, 4 samples and the 12-hour clock. The checks after the click therefore see real changes.
  WriteRegistry("\"ShowFPS\"=dword:00000002\n\"Music\"=dword:00000001\n\"GmCntrl\"=dword:00000020\n"
                "\"UseDesktopSettings\"=dword:00000001\n\"Width\"=dword:00000400\n\"Height\"=dword:00000300\n"
                "\"FSAA\"=dword:00000004\n\"DigClock_24H\"=dword:00000001\n");
  DialogSaver saver(Typical());
  RunDialog(saver, [](const Dialog& d) {
    EXPECT_EQ(d.Active(kModeListId), 4);
    d.Click(kRestoreDefaultsId);
    EXPECT_FALSE(d.Checked(kShowFpsId));
    EXPECT_TRUE(d.Checked(kMusicId));
    EXPECT_TRUE(d.Sensitive(kVolumeSliderId));
    EXPECT_TRUE(d.Checked(kClock24HId));
    EXPECT_TRUE(d.Checked(kUseDesktopId));
    EXPECT_FALSE(d.Sensitive(kModeListId));
    EXPECT_EQ(d.Active(kModeListId), 2);  // 800 x 600 32 bits
    EXPECT_EQ(d.Active(kSampleListId), 0);
    EXPECT_EQ(d.Label(kGammaLabelId), "Gamma Control: 100%");
    EXPECT_EQ(d.Slider(kVolumeSliderId), 100);
    d.Click(IDOK);
  });
  // OK after the restore stores the defaults: 0x320 is the width of 800 and 0x64 the gamma of 100.
  const std::string stored = ReadFile(RegistryFile());
  EXPECT_NE(stored.find("\"Width\"=dword:00000320"), std::string::npos) << stored;
  EXPECT_NE(stored.find("\"GmCntrl\"=dword:00000064"), std::string::npos) << stored;
}

TEST_F(ConfigDialogTest, RestoreDefaultsWithoutTheDefaultModeKeepsTheSelectedMode) {
  WriteRegistry("\"Width\"=dword:00000400\n\"Height\"=dword:00000300\n\"UseDesktopSettings\"=dword:00000001\n");
  DialogSaver saver(WithoutDefaultMode());
  RunDialog(saver, [](const Dialog& d) {
    EXPECT_EQ(d.Items(kModeListId),
              (std::vector<std::string>{"640 x 480 32 bits", "800 x 600 16 bits", "1024 x 768 32 bits"}));
    EXPECT_EQ(d.Active(kModeListId), 2);
    d.Click(kRestoreDefaultsId);
    // The default of 800 x 600 with 32 bits has no entry to select. The selection stays at index
    // 2, and the 16-bit mode of the same size is not taken in its place.
    EXPECT_EQ(d.Active(kModeListId), 2);
    d.Click(IDOK);
  });
  // What gets stored is the mode still selected, 1024 x 768 with 32 bits, and not the default that
  // could not be shown.
  const std::string stored = ReadFile(RegistryFile());
  EXPECT_NE(stored.find("\"Width\"=dword:00000400"), std::string::npos) << stored;
  EXPECT_NE(stored.find("\"Height\"=dword:00000300"), std::string::npos) << stored;
  EXPECT_NE(stored.find("\"BitCount\"=dword:00000020"), std::string::npos) << stored;
}

TEST_F(ConfigDialogTest, TabWalksTheControlsInTemplateOrderAndEnterIsOk) {
  DialogSaver saver(Typical());
  RunDialog(saver, [](const Dialog& d) {
    // The greyed mode list and the hidden effects box are passed over.
    const int order[] = {kUseDesktopId, kAllMonitorsId, kVolumeSliderId, kMusicId,    kGammaSliderId, kSampleListId,
                         kShowFpsId,    kExitOnMouseMoveId, kShowTimeId, kVisitId,      kAboutId,
                         kRestoreDefaultsId, IDOK,       IDCANCEL,    kUseDesktopId};
    // Starts on the last control, so the first Tab has to wrap round to kUseDesktopId. The clock
    // buttons are not in the list either: Tab goes from kShowTimeId to kVisitId.
    gtk_widget_grab_focus(d[IDCANCEL]);
    for (int id : order) {
      d.Key(nullptr, GDK_KEY_Tab);
      EXPECT_TRUE(d.HasFocus(id)) << "after Tab, control " << id;
    }
    // With Shift held, X reports the Tab key as ISO_Left_Tab. Going back from the first control
    // must wrap to the last one.
    d.Key(nullptr, GDK_KEY_ISO_Left_Tab, GDK_SHIFT_MASK);
    EXPECT_TRUE(d.HasFocus(IDCANCEL));
    // The click turns the flag on. Return on the check box must then act as OK without toggling it
    // again: the stored 2 shows both, as a toggle would have stored 1.
    d.Click(kShowFpsId);
    d.Key(d[kShowFpsId], GDK_KEY_Return);
  });
  EXPECT_NE(ReadFile(RegistryFile()).find("\"ShowFPS\"=dword:00000002"), std::string::npos);
}

TEST_F(ConfigDialogTest, TheAboutBoxOpensOverTheDialogAndClosesWithOk) {
  DialogSaver saver(Typical());
  RunDialog(saver, [](const Dialog& d) {
    // Queued before the click, because the click blocks in the About box's own loop; the callback
    // checks the box from there and closes it.
    g_idle_add(
        [](gpointer config) -> gboolean {
          const Dialog about = Find("About", kAboutDialogId);
          EXPECT_NE(about.window, nullptr);
          if (!about.window) return G_SOURCE_REMOVE;
          EXPECT_EQ(gtk_window_get_transient_for(GTK_WINDOW(about.window)), GTK_WINDOW(config));
          // The picture and the title are found by their position in the template, 1 and 2; at()
          // throws if the box has fewer widgets.
          GtkWidget* logo = about.widgets.at(1);
          GdkPixbuf* picture = gtk_image_get_pixbuf(GTK_IMAGE(logo));
          EXPECT_TRUE(picture && gdk_pixbuf_get_width(picture) == 70 && gdk_pixbuf_get_height(picture) == 70);
          EXPECT_EQ(std::string(gtk_label_get_text(GTK_LABEL(about.widgets.at(2)))), "Velmora 3D Screensaver");
          // Ends the nested loop, so that the click on kAboutId can return.
          about.Click(IDOK);
          return G_SOURCE_REMOVE;
        },
        d.window);
    d.Click(kAboutId);  // returns when the About box has ended
    EXPECT_EQ(ToplevelTitled("About"), nullptr);
    EXPECT_TRUE(gtk_widget_get_visible(d.window));
    d.Click(IDCANCEL);
  });
}

TEST_F(ConfigDialogTest, ASaverStartedWhileTheDialogIsOpenEndsAtOnce) {
  DialogSaver saver(Typical());
  RunDialog(saver, [](const Dialog& d) {
    // Blocks this process, and with it the open dialog, until the child ends. If the child waited
    // for the dialog, timeout would stop it after 20 seconds with a nonzero status and the check
    // would fail.
    const std::string command = std::string("timeout 20 env SDL_VIDEODRIVER=offscreen ") + VELMORA_EXE + " /s";
    EXPECT_EQ(std::system(command.c_str()), 0);
    d.Click(IDCANCEL);
  });
}

// Each row of the settings table is shown by a control of template 2003 of the right kind.
TEST(ConfigDialogTemplate, TheSettingsTableAndTheDialogTemplateAgree) {
  // Uses the plain TEST macro without the fixture: it reads tables only and therefore runs without
  // a display as well.
  const auto* source = platform::win32::FindDialogTemplate(GetModuleHandleA(nullptr), MAKEINTRESOURCEA(kConfigDialogId));
  ASSERT_NE(source, nullptr);
  // Gives null for an id that is not in the template; the two helpers below turn that into false,
  // so a missing control shows up as a failed check.
  auto control = [&](int id) -> const platform::win32::DialogControl* {
    for (size_t i = 0; i < source->controlCount; ++i)
      if (source->controls[i].id == id) return &source->controls[i];
    return nullptr;
  };
  auto isButton = [&](int id, DWORD type) {
    const auto* c = control(id);
    // The low four bits of a button's style hold its type; the other bits are unrelated style
    // flags and are masked off.
    return c && std::string(c->className) == "BUTTON" && (c->style & 0xF) == type;
  };
  auto isClass = [&](int id, const char* className) {
    const auto* c = control(id);
    return c && std::string(c->className) == className;
  };
  for (const SettingRow& row : SettingRows()) {
    const SettingControl* shown = nullptr;
    for (const SettingControl& c : SettingControls())
      if (std::string(c.setting) == row.name) shown = &c;
    // Has to be an ASSERT, since shown is dereferenced right after it.
    ASSERT_NE(shown, nullptr) << row.name << " has no control";
    switch (shown->kind) {
      case SettingControlKind::CheckBox:
        EXPECT_TRUE(isButton(shown->controlId, 0x3)) << row.name;  // BS_AUTOCHECKBOX
        EXPECT_EQ(row.encoding, SettingEncoding::Flag) << row.name;
        break;
      case SettingControlKind::RadioPair:
        // Both buttons must be of type 0x9, BS_AUTORADIOBUTTON; together they show one flag, with
        // offControlId standing for its off state.
        EXPECT_TRUE(isButton(shown->controlId, 0x9) && isButton(shown->offControlId, 0x9)) << row.name;
        EXPECT_EQ(row.encoding, SettingEncoding::Flag) << row.name;
        break;
      case SettingControlKind::Trackbar:
        EXPECT_TRUE(isClass(shown->controlId, "msctls_trackbar32")) << row.name;
        // The range must not be empty and the default has to lie inside it, otherwise the slider
        // could not show the default.
        EXPECT_LT(row.minimum, row.maximum) << row.name;
        EXPECT_TRUE(row.defaultValue >= row.minimum && row.defaultValue <= row.maximum) << row.name;
        break;
      case SettingControlKind::ModeList:
      case SettingControlKind::SampleList:
        EXPECT_TRUE(isClass(shown->controlId, "COMBOBOX")) << row.name;
        // Both bits are compared because 0x2 alone is CBS_DROPDOWN, which would let the user type
        // text that matches no entry.
        EXPECT_EQ(control(shown->controlId)->style & 0x3, 0x3u) << row.name;  // CBS_DROPDOWNLIST
        break;
    }
  }
}

}  // namespace
