// The real executable in configuration mode on the scripted dialog back end: what each
// way of leaving the dialog leaves in the settings file.
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "tests/app/process_helpers.h"

namespace {

using e2e::Quote;
using e2e::ReadText;
using e2e::Sandbox;

const std::string kExe = VELMORA_EXE;

constexpr char kStored[] =
    "REGEDIT4\n"
    "\n"
    "[HKEY_CURRENT_USER\\Software\\KAVRIN Studio\\Velmora 3D Screensaver]\n"
    "\"ShowFPS\"=dword:00000002\n"
    "\"GmCntrl\"=dword:00000078\n"
    "\"Music\"=dword:00000001\n"
    "\"Path\"=\"/opt/velmora\"\n";

class ConfigTest : public ::testing::Test {
 protected:
  ConfigTest() : box("config_script") {
    std::filesystem::create_directories(File().parent_path());
    std::ofstream(File()) << kStored;
  }
  std::filesystem::path File() const { return box.Dir() / "config" / "velmora3d" / "user.reg"; }
  e2e::Result Configure(const std::string& script) {
    return box.Run(box.Env() + " SDL_VIDEODRIVER=offscreen VELMORA_DIALOG=script VELMORA_DIALOG_SCRIPT=" +
                   Quote(script) + " " + Quote(kExe));
  }
  Sandbox box;
};

bool Has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

TEST_F(ConfigTest, EscapeCancelAndTheCloseBoxLeaveTheFileByteForByte) {
  for (const char* leave : {"escape", "click 2", "close"}) {
    const auto result = Configure(std::string("click 1044; slide 1046 150; click 1063; ") + leave);
    EXPECT_EQ(result.status, 0) << leave << "\n" << result.output;
    EXPECT_EQ(ReadText(File()), kStored) << leave;
  }
}

TEST_F(ConfigTest, OkStoresWhatTheDialogShowsIncludingKeyboardSliderMoves) {
  const auto result = Configure("show; click 1044; key 1046 Right; key 1046 Right; key 1020 Home; show; click 1");
  ASSERT_EQ(result.status, 0) << result.output;
  // Opening shows the stored values; the keys move the sliders and the gamma label with them.
  EXPECT_TRUE(Has(result.output, "1106 label enabled=1 visible=1 text=\"Gamma Control: 120%\"")) << result.output;
  // With the music off (and the effects option hidden) the volume slider is greyed: its key does nothing.
  EXPECT_TRUE(Has(result.output, "1020 trackbar enabled=0 visible=1")) << result.output;
  EXPECT_TRUE(Has(result.output, "1022 checkbox enabled=1 visible=0")) << result.output;
  EXPECT_TRUE(Has(result.output, "dialog script: key 1020: the control is greyed or hidden")) << result.output;
  EXPECT_TRUE(Has(result.output, "1106 label enabled=1 visible=1 text=\"Gamma Control: 122%\"")) << result.output;
  const std::string stored = ReadText(File());
  for (const char* value :
       {"\"ShowFPS\"=dword:00000001", "\"GmCntrl\"=dword:0000007a", "\"Music\"=dword:00000001",
        "\"MusicVolume\"=dword:00000064", "\"ShowTime\"=dword:00000002", "\"DigClock_24H\"=dword:00000002",
        "\"ExitOnMouseMove\"=dword:00000002", "\"SFX\"=dword:00000001", "\"UseDesktopSettings\"=dword:00000002",
        "\"Width\"=dword:", "\"Height\"=dword:", "\"BitCount\"=dword:", "\"FSAA\"=dword:00000000",
        "\"CLAqua\"=dword:00000002", "\"BL\"=dword:00000001", "\"Path\"=\"/opt/velmora\""})
    EXPECT_TRUE(Has(stored, value)) << value << "\n" << stored;
}

TEST_F(ConfigTest, RestoreDefaultsThenOkStoresTheDefaults) {
  const auto result = Configure("click 1063; click 1");
  ASSERT_EQ(result.status, 0) << result.output;
  const std::string stored = ReadText(File());
  for (const char* value : {"\"ShowFPS\"=dword:00000001", "\"GmCntrl\"=dword:00000064", "\"Music\"=dword:00000002",
                            "\"MusicVolume\"=dword:00000064"})
    EXPECT_TRUE(Has(stored, value)) << value << "\n" << stored;
}

TEST_F(ConfigTest, TheAboutBoxOpensOverTheDialogAndItsOkReturnsToIt) {
  const auto result = Configure("click 1062; show; enter; show; click 2");
  ASSERT_EQ(result.status, 0) << result.output;
  // The About box has no control with an id but OK, so its listing is one line.
  EXPECT_EQ(result.output.rfind("1 button enabled=1 visible=1 text=\"OK\"\n", 0), 0u) << result.output;
  EXPECT_TRUE(Has(result.output, "1011 combo")) << result.output;
  EXPECT_EQ(ReadText(File()), kStored);
}

}  // namespace
