// The built library through its exported names, as the saver binds them,
// on SDL's dummy output.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include "platform/audio.h"
#include "tests/platform/audio/test_ogg.h"

namespace {

// Opens the audio library before each test, looks its functions up by name through Bind and calls
// them with the function types of platform/audio.h. What the library keeps between calls, such as
// whether BASS_Init has run, the volume and the streams, makes the order of calls inside a test
// matter. TearDown calls BASS_Free before closing the library, whether or not the test initialised
// it.
class EntryPointsTest : public testing::Test {
 protected:
  void SetUp() override {
    library = dlopen(VELMORA_AUDIO_LIBRARY, RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(library, nullptr) << dlerror();
  }
  void TearDown() override {
    if (library != nullptr) {
      Bind<BassVoidFunction>("BASS_Free")();
      dlclose(library);
    }
  }
  template <typename Function>
  Function Bind(const char* name) {
    void* symbol = dlsym(library, name);
    // EXPECT rather than ASSERT, because gtest's ASSERT macros return without a value and this
    // function has to return one.
    EXPECT_NE(symbol, nullptr) << name;
    return reinterpret_cast<Function>(symbol);
  }

  void* library = nullptr;
};

TEST_F(EntryPointsTest, WithoutAnOutputNothingIsOfferedAndTheVolumeIsUnknown) {
  // BASS_Init has not run in this test, so every call has to report failure through its own return
  // value.
  EXPECT_EQ(Bind<BassGetVolumeFunction>("BASS_GetVolume")(), kAudioNoVolume);
  EXPECT_EQ(Bind<BassSetVolumeFunction>("BASS_SetVolume")(50), 0);
  EXPECT_EQ(Bind<BassVoidFunction>("BASS_Start")(), 0);
  const std::vector<std::uint8_t> ogg = audio_test::SineOgg(0.2);
  EXPECT_EQ(Bind<BassStreamCreateFileFunction>("BASS_StreamCreateFile")(1, ogg.data(), 0, ogg.size(), 0), 0u);
  EXPECT_EQ(Bind<BassVoidFunction>("BASS_Free")(), 0);
}

TEST_F(EntryPointsTest, AStreamFromMemoryReportsItsLengthInBytesAndSeconds) {
  const auto init = Bind<BassInitFunction>("BASS_Init");
  ASSERT_EQ(init(1, 44100, kAudioInitFlags, nullptr, nullptr), 1);
  EXPECT_EQ(init(1, 44100, kAudioInitFlags, nullptr, nullptr), 0);  // once only

  const auto setVolume = Bind<BassSetVolumeFunction>("BASS_SetVolume");
  const auto getVolume = Bind<BassGetVolumeFunction>("BASS_GetVolume");
  EXPECT_EQ(getVolume(), 100u);
  EXPECT_EQ(setVolume(30), 1);
  // One above the top of the range is refused, and the 30 set before must survive it.
  EXPECT_EQ(setVolume(101), 0);
  EXPECT_EQ(getVolume(), 30u);

  const std::vector<std::uint8_t> ogg = audio_test::SineOgg(1.5);
  const auto create = Bind<BassStreamCreateFileFunction>("BASS_StreamCreateFile");
  EXPECT_EQ(create(0, "music.ogg", 0, 0, 0), 0u);  // files by name are not offered
  const AudioHandle stream = create(1, ogg.data(), 0, ogg.size(), 0);
  ASSERT_NE(stream, 0u);
  const std::uint64_t length = Bind<BassChannelBytesFunction>("BASS_StreamGetLength")(stream);
  // 1.5 s at 44100 Hz is 66150 frames, and a frame is 4 bytes: two channels of 16 bits.
  EXPECT_EQ(length, 66150u * 4);
  EXPECT_FLOAT_EQ(Bind<BassBytes2SecondsFunction>("BASS_ChannelBytes2Seconds")(stream, length), 1.5f);
  EXPECT_EQ(Bind<BassChannelBytesFunction>("BASS_ChannelGetPosition")(stream), 0u);
  EXPECT_EQ(Bind<BassStreamPlayFunction>("BASS_StreamPlay")(stream, 1, 0), 1);
  EXPECT_EQ(Bind<BassStreamFreeFunction>("BASS_StreamFree")(stream), 1);
  // The first call ended the handle, so a second one finds no stream and returns 0.
  EXPECT_EQ(Bind<BassStreamFreeFunction>("BASS_StreamFree")(stream), 0);
}

TEST_F(EntryPointsTest, TheNamesNeverCalledTakeNothingAndReturnZero) {
  for (const char* name : {"BASS_ErrorGetCode", "BASS_GetCPU", "BASS_MusicLoad", "BASS_MusicPlay",
                           "BASS_ChannelIsActive", "BASS_ChannelGetInfo", "BASS_ChannelSlideAttributes",
                           "BASS_ChannelIsSliding", "BASS_ChannelGetLevel", "BASS_ChannelSetSync"}) {
    SCOPED_TRACE(name);
    EXPECT_EQ(Bind<BassVoidFunction>(name)(), 0);
  }
}

}  // namespace
