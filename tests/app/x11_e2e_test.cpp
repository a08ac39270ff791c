// The real executable under a virtual X display: its windows as other
// programs see them, the input rules, the single-instance rule and the
// preview child. Skipped when Xvfb or xdotool is missing.
#include <gtest/gtest.h>

#include <stb_image.h>

#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "tests/app/process_helpers.h"

// After the test framework: Xlib's None and Status macros would rename its names.
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include "tests/platform/win32/xrandr_monitors.h"

namespace {

using e2e::Quote;
using e2e::Sandbox;

const std::string kExe = VELMORA_EXE;
const std::string kPreviewBitmap = VELMORA_PREVIEW_BITMAP;

struct Image {
  int width = 0;
  int height = 0;
  std::vector<unsigned char> rgb;
};

bool LoadImage(const std::filesystem::path& path, Image* image) {
  int channels = 0;
  unsigned char* data = stbi_load(path.c_str(), &image->width, &image->height, &channels, 3);
  if (data == nullptr) return false;
  image->rgb.assign(data, data + static_cast<size_t>(image->width) * image->height * 3);
  stbi_image_free(data);
  return true;
}

// Mean absolute channel difference between a region of the screen and the same region of a picture.
double MeanDifference(const Image& screen, const Image& picture, int x0, int y0, int w, int h) {
  double sum = 0;
  for (int y = y0; y < y0 + h; ++y)
    for (int x = x0; x < x0 + w; ++x)
      for (int c = 0; c < 3; ++c)
        sum += std::abs(screen.rgb[(static_cast<size_t>(y) * screen.width + x) * 3 + c] -
                        picture.rgb[(static_cast<size_t>(y) * picture.width + x) * 3 + c]);
  return sum / (3.0 * w * h);
}

double MeanLevel(const Image& image, int x0, int y0, int w, int h) {
  double sum = 0;
  for (int y = y0; y < y0 + h; ++y)
    for (int x = x0; x < x0 + w; ++x)
      for (int c = 0; c < 3; ++c) sum += image.rgb[(static_cast<size_t>(y) * image.width + x) * 3 + c];
  return sum / (3.0 * w * h);
}

// Mean level of a square of an X window's pixels, -1 when it cannot be read (yet).
double WindowLevel(Display* x, Window window, int left, int top, int size) {
  XWindowAttributes wa;
  if (!XGetWindowAttributes(x, window, &wa) || wa.width < left + size || wa.height < top + size) return -1;
  XImage* image = XGetImage(x, window, left, top, static_cast<unsigned>(size), static_cast<unsigned>(size),
                            AllPlanes, ZPixmap);
  if (!image) return -1;
  double sum = 0;
  for (int py = 0; py < size; ++py)
    for (int px = 0; px < size; ++px) {
      const unsigned long p = XGetPixel(image, px, py);
      sum += ((p >> 16) & 0xFF) + ((p >> 8) & 0xFF) + (p & 0xFF);
    }
  XDestroyImage(image);
  return sum / (3.0 * size * size);
}

// The pixels of a window's top left 64 x 64 corner, to tell one frame from the next; empty
// when they cannot be read.
std::string Picture(Display* x, Window window) {
  XImage* image = XGetImage(x, window, 0, 0, 64, 64, AllPlanes, ZPixmap);
  if (!image) return "";
  std::string pixels;
  for (int py = 0; py < 64; ++py)
    for (int px = 0; px < 64; ++px) pixels += std::to_string(XGetPixel(image, px, py)) + ",";
  XDestroyImage(image);
  return pixels;
}

// The room: dark stone and gold, never the host window's white nor unpainted black.
bool ShowsRoom(double level) { return level > 8.0 && level < 200.0; }

class X11Test : public testing::Test {
 protected:
  X11Test() : box(testing::UnitTest::GetInstance()->current_test_info()->name()) {}

  void SetUp() override {
    if (box.Run("command -v Xvfb && command -v xdotool && command -v xwininfo").status != 0)
      GTEST_SKIP() << "Xvfb, xdotool or xwininfo is not installed (tools/install-deps.sh installs them)";
    display = StartXvfb("-screen 0 1280x1024x24", "xvfb");
    ASSERT_FALSE(display.empty());
  }

  void TearDown() override {
    for (long pid : started) box.Stop(pid);
    for (long pid : servers) box.Stop(pid);
  }

  // A virtual X server of the test's own with the given screens and switches; its display
  // name (":N"), or empty when it did not start.
  std::string StartXvfb(const std::string& arguments, const std::string& name) {
    // -displayfd picks a free display and writes its number once the server is ready.
    const long pid = box.Start("Xvfb -displayfd 1 " + arguments + " -nolisten tcp -noreset 2>" +
                                   Quote((box.Dir() / (name + ".err")).string()),
                               name);
    if (pid <= 0) return "";
    servers.push_back(pid);
    if (!Sandbox::WaitFor([&] { return box.Log(name).find('\n') != std::string::npos; })) {
      ADD_FAILURE() << "Xvfb did not start: " << e2e::ReadText(box.Dir() / (name + ".err"));
      return "";
    }
    return ":" + box.Log(name).substr(0, box.Log(name).find('\n'));
  }

  long StartSaver(const std::string& arguments, const std::string& name) {
    const long pid = box.Start(box.Env(display) + " " + Quote(kExe) + " " + arguments, name);
    started.push_back(pid);
    return pid;
  }

  // Runs an X tool against the virtual display.
  e2e::Result X(const std::string& command) { return box.Run("export DISPLAY=" + display + "; " + command); }

  // The ids of windows whose WM_CLASS is the saver's class.
  std::vector<std::string> SaverWindows() {
    std::vector<std::string> ids;
    const std::string out = X("xdotool search --class '^XW D3D SS$'").output;
    size_t start = 0;
    while (start < out.size()) {
      const size_t end = out.find('\n', start);
      const std::string line = out.substr(start, end - start);
      if (!line.empty() && line.find_first_not_of("0123456789") == std::string::npos) ids.push_back(line);
      if (end == std::string::npos) break;
      start = end + 1;
    }
    return ids;
  }

  // The first saver window once it is on screen (input reaches mapped windows only).
  std::string WaitForSaverWindow() {
    std::string id;
    Sandbox::WaitFor([&] {
      const auto ids = SaverWindows();
      if (ids.empty()) return false;
      id = ids.front();
      return X("xwininfo -id " + id).output.find("IsViewable") != std::string::npos;
    });
    return id;
  }

  bool Exited(long pid) {
    return Sandbox::WaitFor([&] { return !box.Alive(pid); });
  }

  void WriteRegistry(const std::string& values) {
    std::filesystem::create_directories(box.Dir() / "config" / "velmora3d");
    std::ofstream(box.Dir() / "config" / "velmora3d" / "user.reg")
        << "REGEDIT4\n\n[HKEY_CURRENT_USER\\Software\\KAVRIN Studio\\Velmora 3D Screensaver]\n"
        << values << "\n";
  }

  Sandbox box;
  std::string display;
  std::vector<long> servers;
  std::vector<long> started;
};

TEST_F(X11Test, TestWindowIsVisibleToOtherProgramsAndIgnoresKeys) {
  const long saver = StartSaver("/t", "saver");
  const std::string window = WaitForSaverWindow();
  ASSERT_FALSE(window.empty()) << box.Log("saver");
  EXPECT_EQ(X("xdotool getwindowname " + window).output, "D3D SS\n");
  EXPECT_NE(X("xprop -id " + window + " WM_CLASS").output.find("\"XW D3D SS\""), std::string::npos);
  const std::string geometry = X("xwininfo -id " + window).output;
  EXPECT_NE(geometry.find("Width: 600"), std::string::npos) << geometry;
  EXPECT_NE(geometry.find("Height: 400"), std::string::npos) << geometry;

  X("xdotool key --window " + window + " a space Escape");
  X("xdotool click --window " + window + " 1");
  X("sleep 1");
  EXPECT_TRUE(box.Alive(saver)) << "a key or click ended the test window\n" << box.Log("saver");
}

TEST_F(X11Test, KeyEndsTheFullScreenSaver) {
  const long saver = StartSaver("/s", "saver");
  const std::string window = WaitForSaverWindow();
  ASSERT_FALSE(window.empty()) << box.Log("saver");
  X("sleep 0.5");
  X("xdotool key --window " + window + " a");
  EXPECT_TRUE(Exited(saver)) << box.Log("saver");
  EXPECT_TRUE(SaverWindows().empty());
}

TEST_F(X11Test, FullScreenCoversEveryMonitorWithATopMostPopup) {
  // Xvfb shows one monitor; the display layer takes a list of two side by side instead.
  const long twoMonitors =
      box.Start(box.Env(display) + " VELMORA_TEST_DISPLAYS='0,0,640x512;640,0,640x512' " + Quote(kExe) + " /s",
                "two");
  started.push_back(twoMonitors);
  std::vector<std::string> windows;
  ASSERT_TRUE(Sandbox::WaitFor([&] {
    windows = SaverWindows();
    return windows.size() == 2;
  })) << box.Log("two");
  std::string geometries;
  for (const std::string& w : windows) {
    const std::string info = X("xwininfo -id " + w).output;
    EXPECT_NE(info.find("Width: 640"), std::string::npos) << info;
    EXPECT_NE(info.find("Height: 512"), std::string::npos) << info;
    geometries += X("xdotool getwindowgeometry " + w).output;
    EXPECT_NE(X("xprop -id " + w + " _NET_WM_STATE").output.find("_NET_WM_STATE_ABOVE"), std::string::npos);
  }
  EXPECT_NE(geometries.find("Position: 0,0"), std::string::npos) << geometries;
  EXPECT_NE(geometries.find("Position: 640,0"), std::string::npos) << geometries;
  X("xdotool key --window " + windows.front() + " a");
  EXPECT_TRUE(Exited(twoMonitors)) << box.Log("two");
}

TEST_F(X11Test, AllMonitorsDrawsTheRoomOnEachHeadOfOneScreen) {
  if (box.Run("command -v import").status != 0) GTEST_SKIP() << "import (imagemagick) is not installed";
  // One X screen over two heads: SDL sees one display, the display layer one per head.
  ASSERT_TRUE(win32_test::DivideIntoTwoMonitors(display, 1280, 1024));
  WriteRegistry("\"AllMonitors\"=dword:00000002");
  const long saver = StartSaver("/s", "saver");
  std::vector<std::string> windows;
  ASSERT_TRUE(Sandbox::WaitFor([&] {
    windows = SaverWindows();
    return windows.size() == 2;
  })) << box.Log("saver");
  std::string geometries;
  for (const std::string& w : windows) {
    const std::string geometry = X("xdotool getwindowgeometry " + w).output;
    EXPECT_NE(geometry.find("Geometry: 640x1024"), std::string::npos) << geometry;
    geometries += geometry;
  }
  EXPECT_NE(geometries.find("Position: 0,0"), std::string::npos) << geometries;
  EXPECT_NE(geometries.find("Position: 640,0"), std::string::npos) << geometries;

  // Both halves of the screen show the lit room (black is 0; the room is far brighter).
  const auto shot = box.Dir() / "root.png";
  double left = 0, right = 0;
  Sandbox::WaitFor([&] {
    Image screen;
    if (X("import -window root " + Quote(shot.string())).status != 0 || !LoadImage(shot, &screen) ||
        screen.width != 1280 || screen.height != 1024)
      return false;
    left = MeanLevel(screen, 0, 0, 640, 1024);
    right = MeanLevel(screen, 640, 0, 640, 1024);
    return left > 20 && right > 20;
  });
  EXPECT_GT(left, 20) << "the left head is dark";
  EXPECT_GT(right, 20) << "the right head is dark";
  X("xdotool key --window " + windows.front() + " a");
  EXPECT_TRUE(Exited(saver)) << box.Log("saver");
}

// Two X screens: SDL opens windows on its own screen only, so the one on the other screen is
// an X window made there. Each screen shows the lit room; a key ends the run with status 0.
TEST_F(X11Test, AllMonitorsDrawsTheRoomOnEachXScreen) {
  if (box.Run("command -v import").status != 0) GTEST_SKIP() << "import (imagemagick) is not installed";
  display = StartXvfb("-screen 0 640x480x24 -screen 1 640x480x24", "xvfb2");
  ASSERT_FALSE(display.empty());
  WriteRegistry("\"AllMonitors\"=dword:00000002");
  const long saver = box.Start(
      "sh -c " + Quote(box.Env(display) + " " + Quote(kExe) + " /s; echo status=$?"), "saver");
  started.push_back(saver);

  // Black is 0; the room is far brighter.
  auto level = [&](int screen) {
    const auto shot = box.Dir() / ("screen" + std::to_string(screen) + ".png");
    Image image;
    if (X("import -display " + display + "." + std::to_string(screen) + " -window root " + Quote(shot.string()))
                .status != 0 ||
        !LoadImage(shot, &image) || image.width != 640 || image.height != 480)
      return 0.0;
    return MeanLevel(image, 0, 0, 640, 480);
  };
  double first = 0, second = 0;
  Sandbox::WaitFor([&] {
    first = level(0);
    second = level(1);
    return first > 20 && second > 20;
  });
  EXPECT_GT(first, 20) << "screen 0 is dark\n" << box.Log("saver");
  EXPECT_GT(second, 20) << "screen 1 is dark\n" << box.Log("saver");
  const std::vector<std::string> windows = SaverWindows();
  ASSERT_FALSE(windows.empty()) << box.Log("saver");
  X("xdotool key --window " + windows.front() + " a");
  EXPECT_TRUE(Exited(saver)) << box.Log("saver");
  EXPECT_NE(box.Log("saver").find("status=0"), std::string::npos) << box.Log("saver");
}

TEST_F(X11Test, SecondInstanceEndsSilently) {
  const long first = StartSaver("/t", "first");
  ASSERT_FALSE(WaitForSaverWindow().empty()) << box.Log("first");
  const auto second = box.Run(box.Env(display) + " " + Quote(kExe) + " /s");
  EXPECT_EQ(second.status, 0);
  EXPECT_EQ(second.output, "");
  EXPECT_EQ(SaverWindows().size(), 1u);
  EXPECT_TRUE(box.Alive(first));
}

TEST_F(X11Test, OpenConfigurationDialogKeepsTheSaverFromStarting) {
  const long dialog = box.Start("env DISPLAY=" + display +
                                    " xmessage -title 'Velmora 3D Screensaver Configuration' -name config open",
                                "dialog");
  started.push_back(dialog);
  ASSERT_TRUE(Sandbox::WaitFor([&] {
    return X("xdotool search --name '^Velmora 3D Screensaver Configuration$'").status == 0;
  }));
  const auto saver = box.Run(box.Env(display) + " " + Quote(kExe) + " /t");
  EXPECT_EQ(saver.status, 0);
  EXPECT_EQ(saver.output, "");
  EXPECT_TRUE(SaverWindows().empty());
}

// The moves are sent once the saver draws frames, and their effect is read once it has drawn
// frames after them: the loop takes every waiting message before each frame, so the test
// holds however fast or slow the frames come (a frame cap, a loaded machine).
TEST_F(X11Test, MouseMovesEndTheRunUnlessSwitchedOff) {
  Display* x = XOpenDisplay(display.c_str());
  ASSERT_TRUE(x) << "cannot open " << display;
  for (const bool exitOnMove : {false, true}) {
    WriteRegistry(exitOnMove ? "\"ExitOnMouseMove\"=dword:00000002" : "\"ExitOnMouseMove\"=dword:00000001");
    const long saver = StartSaver("/t", exitOnMove ? "saver_on" : "saver_off");
    const std::string window = WaitForSaverWindow();
    ASSERT_FALSE(window.empty());
    const Window id = std::stoul(window);
    // Waits for two new pictures in the window: two frames presented since the call.
    auto framesDrawn = [&](int limitMs) {
      for (int frame = 0; frame < 2; ++frame) {
        const std::string before = Picture(x, id);
        if (!Sandbox::WaitFor([&] { return Picture(x, id) != before; }, limitMs)) return false;
      }
      return true;
    };
    ASSERT_TRUE(framesDrawn(60000)) << "the saver draws no frames: " << box.Log(exitOnMove ? "saver_on" : "saver_off");
    // Moves to distinct points inside the window, more than the 30 the saver allows. The
    // exact count (the 31st message ends the run) is checked on the message queue itself;
    // here the moves go through X, which adds crossing motion of its own.
    std::string script;
    for (int i = 0; i < 50; ++i)
      script += "xdotool mousemove --window " + window + " " + std::to_string(10 + i * 11) + " " +
                std::to_string(20 + i % 30 * 12) + "; ";
    X(script);
    if (exitOnMove) {
      EXPECT_TRUE(Sandbox::WaitFor([&] { return !box.Alive(saver); }, 60000)) << "50 mouse moves did not end the run";
    } else {
      EXPECT_TRUE(framesDrawn(60000)) << "the saver stopped drawing";
      EXPECT_TRUE(box.Alive(saver)) << "mouse moves ended the run with ExitOnMouseMove off";
      box.Stop(saver);
      ASSERT_TRUE(Exited(saver));
      // A killed saver cannot withdraw its window record; the next start must not see it.
      box.Run("rm -f " + Quote((box.Dir() / "run").string()) + "/velmora3d/*");
    }
  }
  XCloseDisplay(x);
}

TEST_F(X11Test, PreviewShowsItsPictureInAChildOfTheGivenWindow) {
  if (box.Run("command -v import").status != 0) GTEST_SKIP() << "import (imagemagick) is not installed";
  Image picture;
  ASSERT_TRUE(LoadImage(kPreviewBitmap, &picture)) << kPreviewBitmap;
  const long host = box.Start("env DISPLAY=" + display + " xmessage -title host -geometry 300x200 " +
                                  "'                                                       '",
                              "host");
  started.push_back(host);
  std::string hostId;
  ASSERT_TRUE(Sandbox::WaitFor([&] {
    const auto r = X("xdotool search --name '^host$'");
    hostId = r.output.substr(0, r.output.find('\n'));
    return r.status == 0 && !hostId.empty();
  }));
  const long preview = StartSaver("/p " + hostId, "preview");

  // The child carries the saver's title and covers the host's client area.
  std::string child;
  ASSERT_TRUE(Sandbox::WaitFor([&] {
    const std::string tree = X("xwininfo -children -id " + hostId).output;
    const size_t at = tree.find("\"D3D SS\"");
    if (at == std::string::npos) return false;
    const size_t start = tree.rfind("0x", at);
    child = tree.substr(start, tree.find(' ', start) - start);
    return true;
  })) << box.Log("preview");
  const std::string info = X("xwininfo -id " + child).output;
  EXPECT_NE(info.find("Width: 300"), std::string::npos) << info;
  EXPECT_NE(info.find("Height: 200"), std::string::npos) << info;

  // The still picture at (0, 0) in its own size; the rest of the child stays black.
  const auto shot = box.Dir() / "child.png";
  double pictureError = 1e9;
  double outsideLevel = 1e9;
  Sandbox::WaitFor([&] {
    Image screen;
    if (X("import -window " + child + " " + Quote(shot.string())).status != 0 || !LoadImage(shot, &screen) ||
        screen.width < picture.width + 20 || screen.height < picture.height)
      return false;
    pictureError = MeanDifference(screen, picture, 2, 2, picture.width - 4, picture.height - 4);
    outsideLevel = MeanLevel(screen, picture.width + 4, 0, screen.width - picture.width - 4, screen.height);
    return pictureError < 4.0 && outsideLevel < 1.0;
  });
  EXPECT_LT(pictureError, 4.0) << "the child does not show the preview bitmap";
  EXPECT_LT(outsideLevel, 1.0) << "the child is not black beside the picture";
  EXPECT_TRUE(box.Alive(preview));

  // The host closes its window, and the preview child with it: the saver ends.
  box.Stop(host);
  EXPECT_TRUE(Sandbox::WaitFor([&] { return !box.Alive(preview); }, 5000)) << box.Log("preview");
}

// A bare X window of the test's own, as a screen-saver host hands its savers: no children
// that would paint over the saver's drawing.
class HostWindow {
 public:
  // On the display's default screen, or on the given one.
  explicit HostWindow(const std::string& display, int screen = -1) : x(XOpenDisplay(display.c_str())) {
    if (!x) return;
    if (screen < 0) screen = DefaultScreen(x);
    id = XCreateSimpleWindow(x, RootWindow(x, screen), 0, 0, 320, 200, 0, 0, WhitePixel(x, screen));
    XStoreName(x, id, "host");
    XMapWindow(x, id);
    XSync(x, False);
  }
  ~HostWindow() {
    if (x) XCloseDisplay(x);
  }
  // As xscreensaver does on unblanking, right after it sent its saver SIGTERM.
  void Destroy() {
    XDestroyWindow(x, id);
    XSync(x, False);
  }
  void Resize(int width, int height) {
    XResizeWindow(x, id, static_cast<unsigned>(width), static_cast<unsigned>(height));
    XSync(x, False);
  }
  // Mean level of a square of the window's pixels, -1 when it cannot be read (yet).
  double Level(int left, int top, int size) { return WindowLevel(x, id, left, top, size); }
  std::string Name() {
    char* name = nullptr;
    std::string result;
    if (XFetchName(x, id, &name) && name) result = name;
    if (name) XFree(name);
    return result;
  }

  Display* x = nullptr;
  Window id = 0;
};

// As an xscreensaver hack the saver draws into the window it is given, at that window's
// size and following its resizes; it leaves the window's name alone, counts as no saver
// window for the one-saver rule, and a SIGTERM ends it with status 0.
TEST_F(X11Test, HackDrawsIntoTheGivenWindowAndFollowsItsSize) {
  HostWindow host(display);
  ASSERT_TRUE(host.x) << "cannot open " << display;
  const std::string hostId = std::to_string(host.id);
  // Switches as xscreensaver's settings pane gives them for its preview: the window wins over -root.
  StartSaver("-root -fps --window-id " + hostId, "hack");
  // A second one beside it, as a host runs one per monitor: it is not kept from starting.
  const long second = StartSaver("-window-id " + hostId, "hack2");

  // The white host window turns into the room: dark stone, never pure white, in the corner
  // furthest from the origin, at the first size and after the host enlarged its window.
  auto roomInCorner = [&](int width, int height) {
    const double level = host.Level(width - 60, height - 120, 50);
    return level > 8.0 && level < 200.0;
  };
  EXPECT_TRUE(Sandbox::WaitFor([&] { return roomInCorner(320, 200); })) << box.Log("hack");
  host.Resize(560, 420);
  EXPECT_TRUE(Sandbox::WaitFor([&] { return roomInCorner(560, 420); })) << box.Log("hack");
  EXPECT_EQ(host.Name(), "host");
  EXPECT_TRUE(SaverWindows().empty()) << "a hack announced a saver window";
  EXPECT_TRUE(box.Alive(second)) << box.Log("hack2");

  // XSCREENSAVER_WINDOW names the window for -root; SIGTERM ends the run cleanly.
  const auto run = box.Run(box.Env(display) + " XSCREENSAVER_WINDOW=" + hostId + " " + Quote(kExe) +
                           " -root & p=$!; sleep 3; kill -TERM $p; wait $p; echo status=$?");
  EXPECT_NE(run.output.find("status=0"), std::string::npos) << run.output;
}

TEST_F(X11Test, HackSwitchesAreChecked) {
  const struct {
    const char* arguments;
    int status;
  } cases[] = {
      {"-fps", 2},                        // no window to draw into
      {"-window-id nonsense", 2},         // not a window id
      {"-window-id 1 -window-id 2", 2},   // two windows
      {"-window-id 0x7ffffff1", 1},       // no such window on the display
      {"-root -window-id 0x7ffffff1", 1}, // the window given wins over -root, and is not there
      {"-root /s", 2},                    // a saver switch besides the host's
      {"-root --size 64x64", 2},          // the host decides the size
      {"-root --bench 2", 2},             // a headless run is no hack
      {"-root -delay soon", 2},           // not microseconds
  };
  for (const auto& c : cases) {
    const auto run = box.Run(box.Env(display) + " " + Quote(kExe) + " " + c.arguments);
    EXPECT_EQ(run.status, c.status) << c.arguments << ": " << run.output;
  }
}

// xscreensaver starts one hack per monitor, all in the same second and so with the same
// clock seed: each window's hack still flies a first track of its own. The same seed stands
// in for the same second; the same window with that seed flies the same track again.
TEST_F(X11Test, HacksStartedTogetherFlyDifferentFirstTracks) {
  HostWindow left(display);
  HostWindow right(display);
  ASSERT_TRUE(left.x && right.x) << "cannot open " << display;
  // The first track of each run, read from its trace (written a line a frame).
  auto firstTracks = [&](const std::vector<std::pair<HostWindow*, std::string>>& runs) {
    std::vector<long> pids;
    for (const auto& [window, name] : runs)
      pids.push_back(StartSaver("-window-id " + std::to_string(window->id) + " --seed 41 --trace " +
                                    Quote((box.Dir() / (name + ".jsonl")).string()),
                                name));
    std::vector<std::string> tracks;
    for (size_t i = 0; i < runs.size(); ++i) {
      std::string trace;
      Sandbox::WaitFor([&] {
        trace = e2e::ReadText(box.Dir() / (runs[i].second + ".jsonl"));
        return trace.find('\n') != std::string::npos;
      });
      const size_t at = trace.find("\"track\": ");
      tracks.push_back(at == std::string::npos ? "none" : trace.substr(at, trace.find(',', at) - at));
    }
    for (size_t i = 0; i < runs.size(); ++i) {
      box.Run("kill -TERM " + std::to_string(pids[i]));
      EXPECT_TRUE(Exited(pids[i])) << runs[i].second;
    }
    return tracks;
  };
  const std::vector<std::string> together = firstTracks({{&left, "left"}, {&right, "right"}});
  ASSERT_EQ(together.size(), 2u);
  EXPECT_NE(together[0], "none") << box.Log("left");
  EXPECT_NE(together[0], together[1]) << "two windows, one first track";
  EXPECT_EQ(firstTracks({{&left, "left_again"}}), std::vector<std::string>{together[0]})
      << "one window and seed, two first tracks";
}

// Where nothing can draw (a display without GLX), a hack and the headless runs say so on
// standard error and end with status 1 at once: no box that nobody could answer.
TEST_F(X11Test, RunsThatCannotDrawEndWithStatusOneAndNoBox) {
  const std::string noGl = StartXvfb("-screen 0 800x600x24 -extension GLX", "xvfb_nogl");
  ASSERT_FALSE(noGl.empty());
  const std::string frames = Quote((box.Dir() / "frames").string());
  const std::vector<std::string> runs = {"-root", "-root -fps", "/t --capture " + frames + " --frames 2", "/t --bench 1"};
  for (const std::string& arguments : runs) {
    const auto run = box.Run(box.Env(noGl) + " timeout 60 " + Quote(kExe) + " " + arguments);
    EXPECT_EQ(run.status, 1) << arguments << ": " << run.output;
    EXPECT_NE(run.output.find("Could not find any compatible Direct3D devices"), std::string::npos)
        << arguments << ": " << run.output;
    EXPECT_NE(box.Run("export DISPLAY=" + noGl + "; xdotool search --name 'Error'").status, 0)
        << arguments << " left a box";
  }
}

// The ordinary runs show their error in a box, as on Windows; a SIGTERM still ends the run
// while the box waits for an answer, and takes the box with it.
TEST_F(X11Test, EndSignalEndsTheRunWhileAMessageBoxIsUp) {
  const std::string noGl = StartXvfb("-screen 0 800x600x24 -extension GLX", "xvfb_nogl");
  ASSERT_FALSE(noGl.empty());
  auto boxes = [&] { return box.Run("export DISPLAY=" + noGl + "; xdotool search --name '^Error!$'").status == 0; };
  for (const char* mode : {"/t", "/s"}) {
    const long saver = box.Start(box.Env(noGl) + " " + Quote(kExe) + " " + mode, "boxed");
    started.push_back(saver);
    ASSERT_TRUE(Sandbox::WaitFor(boxes)) << mode << " showed no box: " << box.Log("boxed");
    box.Run("kill -TERM " + std::to_string(saver));
    EXPECT_TRUE(Sandbox::WaitFor([&] { return !box.Alive(saver); }, 5000)) << mode << " outlived SIGTERM";
    EXPECT_FALSE(boxes()) << mode << " left its box behind";
  }
}

// xscreensaver unblanks by sending SIGTERM and destroying the window at once; the frame
// under way then calls the dead window. Whichever comes first, and with no SIGTERM at all,
// the hack ends quietly with status 0: no X error printed, no status 1 from Xlib.
TEST_F(X11Test, HackWhoseWindowIsDestroyedEndsQuietly) {
  for (const bool signalToo : {true, false, true, false, true}) {
    HostWindow host(display);
    ASSERT_TRUE(host.x) << "cannot open " << display;
    const std::string name = signalToo ? "unblank" : "destroyed";
    const auto pidFile = box.Dir() / (name + ".pid");
    const auto statusFile = box.Dir() / (name + ".status");
    std::filesystem::remove(statusFile);
    // The shell waits for the hack and keeps its status; the hack alone gets the signal.
    started.push_back(box.Start("sh -c " + Quote(box.Env(display) + " XSCREENSAVER_WINDOW=" + std::to_string(host.id) +
                                                 " " + Quote(kExe) + " -root & echo $! >" +
                                                 Quote(pidFile.string()) + "; wait $!; echo $? >" +
                                                 Quote(statusFile.string())),
                                name));
    ASSERT_TRUE(Sandbox::WaitFor([&] { return ShowsRoom(host.Level(100, 60, 50)); })) << box.Log(name);
    if (signalToo) box.Run("kill -TERM $(cat " + Quote(pidFile.string()) + ")");
    host.Destroy();
    ASSERT_TRUE(Sandbox::WaitFor([&] { return std::filesystem::exists(statusFile); })) << name << " went on";
    EXPECT_EQ(e2e::ReadText(statusFile), "0\n") << name << ": " << box.Log(name);
    EXPECT_EQ(box.Log(name).find("X Error"), std::string::npos) << box.Log(name);
    EXPECT_EQ(box.Log(name).find("X error"), std::string::npos) << box.Log(name);
  }
}

// On a display with two X screens a hack draws on whichever screen its window is on: the
// root of screen 1 under DISPLAY=:N.1, and a window on screen 1 handed over under :N.
TEST_F(X11Test, HacksDrawOnEveryXScreen) {
  const std::string two = StartXvfb("-screen 0 800x600x24 -screen 1 640x480x24", "xvfb_two");
  ASSERT_FALSE(two.empty());
  Display* x = XOpenDisplay(two.c_str());
  ASSERT_TRUE(x) << "cannot open " << two;
  ASSERT_EQ(ScreenCount(x), 2);
  HostWindow onSecond(two, 1);
  started.push_back(box.Start(box.Env(two + ".1") + " " + Quote(kExe) + " -root", "root1"));
  started.push_back(box.Start(box.Env(two) + " " + Quote(kExe) + " -window-id " + std::to_string(onSecond.id),
                              "window1"));
  EXPECT_TRUE(Sandbox::WaitFor([&] { return ShowsRoom(WindowLevel(x, RootWindow(x, 1), 400, 300, 50)); }))
      << box.Log("root1");
  EXPECT_TRUE(Sandbox::WaitFor([&] { return ShowsRoom(onSecond.Level(100, 60, 50)); })) << box.Log("window1");
  for (const char* log : {"root1", "window1"}) {
    EXPECT_EQ(box.Log(log).find("no OpenGL context"), std::string::npos) << box.Log(log);
    EXPECT_EQ(box.Log(log).find("Could not find"), std::string::npos) << box.Log(log);
  }
  XCloseDisplay(x);
}

}  // namespace
