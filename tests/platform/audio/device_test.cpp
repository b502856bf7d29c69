// The mixer on a real SDL audio device: the device thread pulls the mix and
// moves the voices on by itself. SDL's "dummy" driver stands in for a sound
// card, so this runs on machines without one.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <thread>

#include "platform/audio/audio_source.hpp"
#include "platform/audio/mixer.hpp"
#include "platform/core/log.hpp"
#include "support/runtime_fixture.hpp"

namespace ih {
namespace {

namespace fs = std::filesystem;

// The voice's time once the device has moved it past `from` (or `from`).
double timeAfterPulls(const Mixer& mixer, int voice, double from) {
  double t = from;
  for (int i = 0; i < 100 && t <= from; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    t = mixer.state(voice).time;
  }
  return t;
}

TEST(AudioDevice, TheDeviceThreadMovesVoicesOnWithoutAnyFrame) {
  setenv("SDL_AUDIODRIVER", "dummy", 1);
  Mixer mixer(true);
  if (!mixer.deviceOpen()) GTEST_SKIP() << "SDL could not open even its dummy audio driver here";
  int v = mixer.createVoice();
  ASSERT_TRUE(mixer.setClip(v, "music_menu"));
  mixer.setLoop(v, true);
  mixer.play(v);
  EXPECT_GT(timeAfterPulls(mixer, v, 0), 0.0);
  mixer.pause(v);
  std::this_thread::sleep_for(std::chrono::milliseconds(60));  // let a pull in flight finish
  double held = mixer.state(v).time;
  std::this_thread::sleep_for(std::chrono::milliseconds(150));
  EXPECT_DOUBLE_EQ(mixer.state(v).time, held) << "a paused voice stays where it is";
}

// A device opened in the background: the scene plays sounds before it is
// open, and they are heard once it is.
class BackgroundDevice : public testing::RuntimeTest {
 protected:
  std::string folder;
  void SetUp() override {
    std::string base = (fs::temp_directory_path() / "ih-device-test-XXXXXX").string();
    ASSERT_TRUE(mkdtemp(base.data()));
    folder = base;
  }
  void TearDown() override {
    unsetenv("SDL_AUDIODRIVER");
    fs::remove_all(folder);
  }
};

TEST_F(BackgroundDevice, SoundsStartedBeforeTheDeviceOpenedAreMadeAndPlayedOnceItHas) {
  setenv("SDL_AUDIODRIVER", "dummy", 1);
  Mixer mixer(SoundDevice::OpenInBackground, AssetCache(folder));
  rt.addSystem(&mixer);
  AudioSource *shot = nullptr, *music = nullptr;
  loadNow("S", [&](Runtime& r) {
    shot = &r.create("Shot").add<AudioSource>();
    shot->setClip("timeup");
    music = &r.create("Music").add<AudioSource>();
    music->setClip("music_menu");
    music->setLoop(true);
  });
  shot->play();
  music->play();
  EXPECT_FALSE(mixer.deviceOpen()) << "no frame has taken the device over yet";
  EXPECT_FALSE(mixer.clipReady("timeup")) << "a silent mixer makes nothing";
  mixer.waitForDevice();
  EXPECT_FALSE(mixer.devicePending());
  if (!mixer.deviceOpen()) {
    rt.removeSystem(&mixer);
    GTEST_SKIP() << "SDL could not open even its dummy audio driver here";
  }
  EXPECT_TRUE(mixer.clipReady("timeup")) << "a short clip is made as the device is taken over";
  mixer.finishMaking();
  EXPECT_TRUE(mixer.clipReady("music_menu")) << "the music is made on the worker";
  EXPECT_TRUE(music->isPlaying());
  int voice = -1;
  for (int id = 1; id < 10 && voice < 0; ++id)
    if (mixer.state(id).clip == "music_menu") voice = id;
  ASSERT_GE(voice, 0);
  double at = mixer.state(voice).time;
  EXPECT_GT(timeAfterPulls(mixer, voice, at), at) << "the device moves the music on";
  rt.removeSystem(&mixer);
}

// No driver at all: the game goes on silently, sounds keep their timing and
// nothing is synthesised.
TEST_F(BackgroundDevice, WhenNoDeviceOpensTheMixerStaysSilentAndKeepsTime) {
  setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
  LogCapture log;
  Mixer mixer(SoundDevice::OpenInBackground, AssetCache(folder));
  rt.addSystem(&mixer);
  AudioSource* shot = nullptr;
  loadNow("S", [&](Runtime& r) {
    shot = &r.create("Shot").add<AudioSource>();
    shot->setClip("timeup");  // 1.3 s
  });
  shot->play();
  mixer.waitForDevice();
  EXPECT_FALSE(mixer.deviceOpen());
  EXPECT_FALSE(mixer.devicePending());
  frames(60);
  EXPECT_TRUE(shot->isPlaying());
  frames(24);
  EXPECT_FALSE(shot->isPlaying()) << "ended on time, by its length";
  EXPECT_EQ(mixer.synthesisedCount(), 0);
  EXPECT_FALSE(mixer.clipReady("timeup"));
  EXPECT_EQ(log.size(), 1u);
  EXPECT_NE(log.lastText().find("audio: no sound device"), std::string::npos) << log.lastText();
  rt.removeSystem(&mixer);
}

// A run that ends before its device opened closes it; the next one gets it.
TEST_F(BackgroundDevice, AMixerGoneBeforeItsDeviceOpenedLeavesTheNextOneAWorkingDevice) {
  setenv("SDL_AUDIODRIVER", "dummy", 1);
  { Mixer early(SoundDevice::OpenInBackground); }
  Mixer mixer(SoundDevice::OpenInBackground);
  mixer.waitForDevice();
  if (!mixer.deviceOpen()) GTEST_SKIP() << "SDL could not open even its dummy audio driver here";
  int v = mixer.createVoice();
  ASSERT_TRUE(mixer.setClip(v, "timeup"));
  mixer.play(v);
  EXPECT_GT(timeAfterPulls(mixer, v, 0), 0.0);
}

}  // namespace
}  // namespace ih
