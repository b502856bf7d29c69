// Audio sources through the real frame loop, checked at the mixer.
#include <gmock/gmock.h>

#include <algorithm>
#include <cmath>
#include <set>

#include "platform/audio/audio_classes.hpp"
#include "platform/audio/audio_source.hpp"
#include "platform/audio/game_clips.hpp"
#include "platform/audio/mixer.hpp"
#include "platform/core/log.hpp"
#include "platform/data/class_description.hpp"
#include "support/runtime_fixture.hpp"

namespace ih {
namespace {

// A steady tone, so mixed output can be compared by level.
AudioClip tone(const std::string& name, double seconds, bool loopable = false) {
  AudioClip c;
  c.name = name;
  c.sampleRate = Mixer::kSampleRate;
  // The fraction of a sample is dropped, so the length is never longer than asked.
  c.samples.resize(static_cast<size_t>(seconds * c.sampleRate));
  // One second holds 441 whole cycles, so a looped one-second tone meets its own start smoothly.
  // The peak is 0.5, which gives an rms of about 0.35.
  for (size_t i = 0; i < c.samples.size(); ++i)
    c.samples[i] = 0.5f * static_cast<float>(std::sin(6.283185307 * 441.0 * i / c.sampleRate));
  c.loopable = loopable;
  return c;
}

// The level of a steady tone by root mean square: it grows in step with volume, so halving the
// volume halves the result. An empty buffer counts as silence instead of dividing by zero.
float rms(const std::vector<float>& s) {
  double sum = 0;
  for (float x : s) sum += double(x) * x;
  return s.empty() ? 0.0f : static_cast<float>(std::sqrt(sum / s.size()));
}

// Puts one source on an object called Speaker, with a mixer that has no device. No device thread
// pulls sound, so a voice moves on just when a test runs frames() or mixFrames(), which makes the
// times below exact enough to compare.
class Audio : public testing::RuntimeTest {
 protected:
  Mixer mixer{false};
  AudioSource* src = nullptr;
  SceneObject* obj = nullptr;

  void SetUp() override {
    mixer.addClip(tone("tone", 1.0));
    rt.addSystem(&mixer);
    loadNow("S", [&](Runtime& r) {
      obj = &r.create("Speaker");
      src = &obj->add<AudioSource>();
      src->setClip("tone");
    });
  }
  void TearDown() override {
    // The listener volume is shared by the whole process, so a test that lowers it would quieten
    // the ones after it.
    AudioListenerVolume::set(1);
    // The mixer belongs to this fixture and is destroyed before the base class's runtime, which
    // must not be left holding a pointer to it.
    rt.removeSystem(&mixer);
  }
  std::vector<float> mixFrames(int frames) {
    // Two floats a frame, one for each channel.
    std::vector<float> out(2 * static_cast<size_t>(frames));
    mixer.mix(out.data(), frames);
    return out;
  }
};

TEST_F(Audio, VolumePitchAndLoopReachTheMixerAtOnce) {
  src->play();
  src->setVolume(0.25f);
  src->setPitch(1.5f);
  src->setLoop(true);
  VoiceState v = mixer.state(src->voice());
  EXPECT_EQ(v.clip, "tone");
  EXPECT_TRUE(v.playing);
  EXPECT_FLOAT_EQ(v.volume, 0.25f);
  EXPECT_FLOAT_EQ(v.pitch, 1.5f);
  EXPECT_TRUE(v.loop);
}

TEST_F(Audio, SettingsMadeBeforeTheFirstPlayAreCarriedToTheNewVoice) {
  src->setVolume(0.3f);
  src->setPitch(0.5f);
  src->play();
  VoiceState v = mixer.state(src->voice());
  EXPECT_FLOAT_EQ(v.volume, 0.3f);
  EXPECT_FLOAT_EQ(v.pitch, 0.5f);
}

TEST_F(Audio, VolumeAndListenerVolumeScaleWhatIsMixed) {
  src->setLoop(true);
  src->play();
  float full = rms(mixFrames(4410));
  ASSERT_GT(full, 0.2f);
  src->setVolume(0.5f);
  EXPECT_NEAR(rms(mixFrames(4410)), full * 0.5f, full * 0.02f);
  AudioListenerVolume::set(0.5f);
  // The two volumes multiply: 0.5 for the source times 0.5 for the listener leaves a quarter of
  // the full level.
  EXPECT_NEAR(rms(mixFrames(4410)), full * 0.25f, full * 0.02f);
  src->setVolume(0);
  EXPECT_EQ(rms(mixFrames(4410)), 0.0f);
}

TEST_F(Audio, PauseSilencesAndHoldsThePlacePlayRestarts) {
  src->play();
  frames(15, 0.02);  // 0.3 s
  ASSERT_NEAR(src->time(), 0.3f, 1e-3f);
  src->pause();
  EXPECT_TRUE(mixer.state(src->voice()).paused);
  EXPECT_FALSE(src->isPlaying());
  frames(10, 0.02);
  EXPECT_NEAR(src->time(), 0.3f, 1e-3f);
  EXPECT_EQ(rms(mixFrames(2000)), 0.0f);
  src->unpause();
  EXPECT_TRUE(src->isPlaying());
  frames(5, 0.02);
  // Five frames add 0.1 s to the held 0.3 s. Had the ten paused frames counted, this would be 0.6.
  EXPECT_NEAR(src->time(), 0.4f, 1e-3f);
  // Unlike unpause(), play() on a running source goes back to the start.
  src->play();
  EXPECT_NEAR(src->time(), 0.0f, 1e-6f);
}

TEST_F(Audio, PitchSetsHowFastTheClipRunsInFramesAndInTheMix) {
  src->setPitch(2);
  src->play();
  frames(10, 0.02);
  // Ten frames of 0.02 s make 0.2 s, and pitch 2 covers 0.4 s of the clip in that time.
  EXPECT_NEAR(src->time(), 0.4f, 1e-3f);
  // Back to zero, so that the next time read comes from mixing alone.
  src->play();
  mixFrames(Mixer::kSampleRate / 10);  // 0.1 s of output at twice the speed
  EXPECT_NEAR(src->time(), 0.2f, 1e-3f);
}

// One case: whether the source loops and how long it runs, then the play state and clip time
// expected afterwards.
struct EndCase {
  const char* name;
  bool loop;
  double seconds;
  bool playing;
  double time;
};
class AudioEnds : public Audio, public ::testing::WithParamInterface<EndCase> {};

TEST_P(AudioEnds, OneShotsEndAndLoopsWrapOnTheSilentDevice) {
  const EndCase& c = GetParam();
  src->setLoop(c.loop);
  src->play();
  // Rounded, because a quotient a hair under a whole number would lose a frame if cut off: 1.02 s
  // must give 51 frames, not 50.
  frames(static_cast<int>(std::lround(c.seconds / 0.02)), 0.02);
  EXPECT_EQ(src->isPlaying(), c.playing);
  EXPECT_NEAR(src->time(), c.time, 1e-3);
}

// The tone lasts 1 s, so 2.6 s of looping wraps twice and stands at 0.6. A one-shot that has ended
// reports time 0.
INSTANTIATE_TEST_SUITE_P(Cases, AudioEnds,
                         ::testing::Values(EndCase{"OneShotMidway", false, 0.5, true, 0.5},
                                           EndCase{"OneShotJustPastItsEnd", false, 1.02, false, 0.0},
                                           EndCase{"LoopWraps", true, 1.3, true, 0.3},
                                           EndCase{"LoopWrapsTwice", true, 2.6, true, 0.6}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(Audio, PlayOnShowPlaysEachTimeTheObjectIsShownAndHidingStops) {
  src->setPlayOnShow(true);
  // The object is already active after loading, so it is hidden first to make the next call a real
  // showing.
  obj->setActive(false);
  obj->setActive(true);
  EXPECT_TRUE(src->isPlaying());
  obj->setActive(false);
  EXPECT_FALSE(mixer.state(src->voice()).playing);
  obj->setActive(true);
  EXPECT_TRUE(src->isPlaying());
  EXPECT_EQ(src->playCount(), 2);
}

TEST_F(Audio, DestroyingTheSourceReleasesItsVoice) {
  src->play();
  ASSERT_EQ(mixer.voiceCount(), 1);
  rt.destroy(*obj);
  // The voice is counted after one more frame, so the release need not happen inside destroy()
  // itself.
  frames(1);
  EXPECT_EQ(mixer.voiceCount(), 0);
}

TEST_F(Audio, AnUnknownClipWarnsOnceAndStaysSilent) {
  LogCapture log;
  src->setClip("no such clip");
  src->play();
  src->play();
  EXPECT_EQ(log.count("audio: no clip named \"no such clip\" (on Speaker)"), 1);
  EXPECT_FALSE(mixer.state(src->voice()).playing);
  EXPECT_EQ(rms(mixFrames(100)), 0.0f);
}

// No mixer is added to this runtime, so there is no voice to ask and the play state has to come
// from the source.
TEST(AudioWithoutMixer, SourceKeepsItsOwnPlayState) {
  Runtime rt;
  SceneObject& o = rt.create("Speaker");
  auto& s = o.add<AudioSource>();
  s.setClip("click");
  s.play();
  EXPECT_TRUE(s.isPlaying());
  s.pause();
  EXPECT_FALSE(s.isPlaying());
  EXPECT_TRUE(s.isPaused());
  s.unpause();
  s.stop();
  EXPECT_FALSE(s.isPlaying());
}

TEST(AudioClasses, SceneFilesCanFillEveryFieldAndBindTheMethods) {
  ClassRegistry reg;
  registerAudioClasses(reg);
  const ClassInfo* info = reg.find("AudioSource");
  ASSERT_NE(info, nullptr);
  // Names match exactly, case included: fields begin in lower case, methods in upper case.
  for (const char* f : {"clip", "volume", "pitch", "loop", "playOnShow"}) EXPECT_TRUE(info->fields.count(f)) << f;
  for (const char* m : {"Play", "Pause", "UnPause", "Stop"}) EXPECT_TRUE(info->methods.count(m)) << m;
}

// Every clip the game names is made, is audible without clipping, and the
// loops are marked as loops.
TEST(GameClips, EveryClipIsMadeAudibleAndInRange) {
  const std::set<std::string> loops{"engine", "rotor", "siren", "music_menu", "music_level"};
  std::vector<std::string> expected{"click",   "typing",        "engine",      "rotor", "collision",  "damage",     "lowtime",
                                    "timeup", "levelcomplete", "levelfailed", "siren", "music_menu", "music_level"};
  // Compared in any order, but a missing or an extra clip fails. A new clip must be added to this
  // list, and to the loops above if it is loopable.
  EXPECT_THAT(gameClipNames(), ::testing::UnorderedElementsAreArray(expected));
  for (const std::string& name : expected) {
    std::optional<AudioClip> c = synthesiseGameClip(name, 22050);
    ASSERT_TRUE(c) << name;
    EXPECT_EQ(c->name, name);
    EXPECT_EQ(c->loopable, loops.count(name) == 1) << name;
    float peak = 0;
    bool finite = true;
    for (float s : c->samples) {
      // Checked apart from the peak because std::max keeps the old peak when the sample is NaN, so
      // the range checks alone would miss it.
      finite = finite && std::isfinite(s);
      peak = std::max(peak, std::fabs(s));
    }
    EXPECT_TRUE(finite) << name;
    EXPECT_GT(peak, 0.3f) << name;
    EXPECT_LE(peak, 1.0f) << name;
    EXPECT_GT(c->seconds(), 0.02) << name;
    // Names starting with "music" may last up to 40 s, all others less than 2.5 s.
    EXPECT_LT(c->seconds(), name.rfind("music", 0) == 0 ? 40.0 : 2.5) << name;
    EXPECT_GT(rms(c->samples), 0.02f) << name;
  }
  EXPECT_FALSE(synthesiseGameClip("nope", 22050));
}

// A loop whose end does not meet its start clicks once a loop: the jump from
// the last sample to the first must be no bigger than the clip's usual step.
TEST(GameClips, LoopsRunFromTheirEndIntoTheirStartWithoutAJump) {
  for (const char* name : {"engine", "rotor", "siren", "music_menu", "music_level"}) {
    AudioClip c = *synthesiseGameClip(name, 44100);
    std::vector<float> steps;
    for (size_t i = 1; i < c.samples.size(); ++i) steps.push_back(std::fabs(c.samples[i] - c.samples[i - 1]));
    std::sort(steps.begin(), steps.end());
    // The 99th percentile, not the largest step, so a few sharp jumps inside a clip cannot excuse
    // an equally sharp one at the seam. With 1000 steps this is the entry at index 990.
    float usual = steps[steps.size() * 99 / 100];  // 99th percentile
    EXPECT_LE(std::fabs(c.samples.front() - c.samples.back()), usual) << name;
  }
}

}  // namespace
}  // namespace ih
