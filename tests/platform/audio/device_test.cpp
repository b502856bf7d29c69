// The mixer on a real SDL audio device: the device thread pulls the mix and
// moves the voices on by itself. SDL's "dummy" driver stands in for a sound
// card, so this runs on machines without one.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <thread>

#include "platform/audio/mixer.hpp"

namespace ih {
namespace {

TEST(AudioDevice, TheDeviceThreadMovesVoicesOnWithoutAnyFrame) {
  setenv("SDL_AUDIODRIVER", "dummy", 1);
  Mixer mixer(true);
  if (!mixer.deviceOpen()) GTEST_SKIP() << "SDL could not open even its dummy audio driver here";
  int v = mixer.createVoice();
  ASSERT_TRUE(mixer.setClip(v, "music_menu"));
  mixer.setLoop(v, true);
  mixer.play(v);
  double t = 0;
  for (int i = 0; i < 100 && t <= 0; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    t = mixer.state(v).time;
  }
  EXPECT_GT(t, 0.0);
  mixer.pause(v);
  std::this_thread::sleep_for(std::chrono::milliseconds(60));  // let a pull in flight finish
  double held = mixer.state(v).time;
  std::this_thread::sleep_for(std::chrono::milliseconds(150));
  EXPECT_DOUBLE_EQ(mixer.state(v).time, held) << "a paused voice stays where it is";
}

}  // namespace
}  // namespace ih
