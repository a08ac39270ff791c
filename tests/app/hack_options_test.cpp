// The switches a screen-saver host passes, as xscreensaver and its settings pane pass them.
#include "app/harness/hack_options.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

namespace {

// Splits at whitespace only, with no quoting, so an argument that itself holds a blank can't be
// written in the tables. An empty line gives an empty vector, which lets a rest of "" mean that no
// argument is left over.
std::vector<std::string> Words(const std::string& line) {
  std::istringstream in(line);
  std::vector<std::string> words;
  for (std::string word; in >> word;) words.push_back(word);
  return words;
}

TEST(HackOptionsTest, WindowFrameRateMusicAndDelay) {
  const struct {
    const char* arguments;
    // Null and "" both count as no window, as the "--root -fps" row shows; text that isn't a
    // number is an error, covered in the next test.
    const char* environment;  // XSCREENSAVER_WINDOW, or null
    // Expected true only when neither the switch nor the environment names a window: "-root" with
    // 0x400007 gives false and that window.
    bool root;
    unsigned long window;
    bool fps;
    // 16667 is what remains without -delay. Both ends of the range appear here, 0 and 1000000;
    // 1000001 is refused below.
    int delay;
    // What must still be in args afterwards: the parser takes out the switches it knows and leaves
    // the others in order.
    const char* rest;
  } cases[] = {
      {"-root", nullptr, true, 0, false, 16667, ""},
      {"-root", "0x400007", false, 0x400007, false, 16667, ""},
      {"--root -fps", "", true, 0, true, 16667, ""},
      {"-window-id 0x401B35", nullptr, false, 0x401B35, false, 16667, ""},
      {"--window-id 4199733", "0x999", false, 4199733, false, 16667, ""},
      // The settings pane's preview: the window given wins over -root and the environment.
      {"-root -fps --window-id 0x401B35", nullptr, false, 0x401B35, true, 16667, ""},
      {"-window-id 0x401B35 -root", "0x400007", false, 0x401B35, false, 16667, ""},
      {"-root -delay 20000", nullptr, true, 0, false, 20000, ""},
      {"-root --delay 0", nullptr, true, 0, false, 0, ""},
      {"-root -delay 1000000 --seed 3", nullptr, true, 0, false, 1000000, "--seed 3"},
      {"/s", nullptr, false, 0, false, 16667, "/s"},
  };
  for (const auto& c : cases) {
    std::vector<std::string> args = Words(c.arguments);
    HackOptions options;
    std::string error;
    ASSERT_TRUE(ParseHackOptions(args, c.environment, &options, &error)) << c.arguments << ": " << error;
    // Searching for "-root" also finds "--root", so one test covers both spellings. Only the "/s"
    // row has neither switch and expects enabled to be false.
    const bool windowSwitch = std::string(c.arguments).find("-root") != std::string::npos ||
                              std::string(c.arguments).find("-window-id") != std::string::npos;
    EXPECT_EQ(options.enabled, windowSwitch) << c.arguments;
    EXPECT_EQ(options.root, c.root) << c.arguments;
    EXPECT_EQ(options.window, c.window) << c.arguments;
    EXPECT_EQ(options.showFps, c.fps) << c.arguments;
    EXPECT_EQ(options.delayMicroseconds, c.delay) << c.arguments;
    EXPECT_EQ(args, Words(c.rest)) << c.arguments;
  }
}

TEST(HackOptionsTest, MalformedSwitchesSayWhy) {
  const struct {
    const char* arguments;
    const char* environment;
    // A fragment looked for anywhere in the message, so the wording around it may change.
    const char* error;
  } cases[] = {
      {"-fps", nullptr, "go with -root or -window-id"},
      {"-delay 100", nullptr, "go with -root or -window-id"},
      {"-window-id", nullptr, "needs an X window id"},
      {"-window-id nonsense", nullptr, "needs an X window id"},
      {"-window-id 0", nullptr, "needs an X window id"},
      {"-window-id -fps", nullptr, "needs an X window id"},
      {"-window-id 0x100000000", nullptr, "needs an X window id"},
      {"-window-id 1 -window-id 2", nullptr, "given twice"},
      {"-root -root", nullptr, "given twice"},
      {"-root -delay", nullptr, "-delay needs"},
      {"-root -delay -5", nullptr, "-delay needs"},
      {"-root -delay 1000001", nullptr, "-delay needs"},
      {"-root -delay 20ms", nullptr, "-delay needs"},
      {"-root", "nonsense", "XSCREENSAVER_WINDOW is not an X window id"},
  };
  for (const auto& c : cases) {
    std::vector<std::string> args = Words(c.arguments);
    HackOptions options;
    std::string error;
    // Unlike the ASSERT above, a failure here lets the remaining rows run.
    EXPECT_FALSE(ParseHackOptions(args, c.environment, &options, &error)) << c.arguments;
    EXPECT_NE(error.find(c.error), std::string::npos) << c.arguments << ": " << error;
  }
}

}  // namespace
