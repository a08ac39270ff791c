#include "app/command_line.h"

#include <gtest/gtest.h>

namespace {

struct Case {
  const char* line;
  SaverMode mode;
  intptr_t parent;
};

class ParseCommandLineTest : public testing::TestWithParam<Case> {};

TEST_P(ParseCommandLineTest, GivesModeAndParent) {
  const Case& c = GetParam();
  HWND parent = reinterpret_cast<HWND>(intptr_t{-7});
  EXPECT_EQ(ParseCommandLine(c.line, &parent), c.mode) << c.line;
  EXPECT_EQ(reinterpret_cast<intptr_t>(parent), c.parent) << c.line;
}

INSTANTIATE_TEST_SUITE_P(
    Switches, ParseCommandLineTest,
    testing::Values(
        // No switch at all, or /c with or without a handle: configuration.
        Case{"velmora3d", Config, 0}, Case{"velmora3d ", Config, 0}, Case{"", Config, 0},
        Case{"velmora3d /c", Config, 0}, Case{"velmora3d /c:4321", Config, 4321}, Case{"velmora3d -C 77", Config, 77},
        // Preview with the parent in any of the usual spellings; without a number the parent stays null.
        Case{"velmora3d /p 1234", Preview, 1234}, Case{"velmora3d /p:1234", Preview, 1234},
        Case{"velmora3d -P1234", Preview, 1234}, Case{"velmora3d /p", Preview, 0},
        // Full screen: /s in any case and with either prefix, and any unlisted letter.
        Case{"velmora3d /s", Full, 0}, Case{"velmora3d /S", Full, 0}, Case{"velmora3d -s", Full, 0},
        Case{"velmora3d /x", Full, 0}, Case{"velmora3d /", Full, 0},
        Case{"velmora3d /t", Test, 0}, Case{"velmora3d -T", Test, 0},
        Case{"velmora3d /a 99", ChangePassword, 99}, Case{"velmora3d /A", ChangePassword, 0},
        // The executable's name is skipped, quoted (slashes and blanks inside) or not.
        Case{"\"/opt/my saver/velmora3d\" /t", Test, 0}, Case{"\"/opt/x-y/velmora3d\"", Config, 0},
        Case{"/usr/bin/velmora3d /p 5", Preview, 5}, Case{"\"unterminated /t", Config, 0},
        // Only the first switch counts; text before it is skipped.
        Case{"velmora3d junk /t /s", Test, 0}, Case{"velmora3d /s /t", Full, 0}));

}  // namespace
