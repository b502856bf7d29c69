// Generated sounds: made only when heard, kept on disk, checked when read back.
#include <gmock/gmock.h>

#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <thread>

#include "platform/audio/audio_source.hpp"
#include "platform/audio/game_clips.hpp"
#include "platform/audio/mixer.hpp"
#include "platform/core/asset_cache.hpp"
#include "support/runtime_fixture.hpp"

namespace ih {
namespace {

namespace fs = std::filesystem;

class ClipCache : public ::testing::Test {
 protected:
  std::string folder;
  void SetUp() override {
    std::string base = (fs::temp_directory_path() / "ih-cache-test-XXXXXX").string();
    ASSERT_TRUE(mkdtemp(base.data()));
    folder = base + "/cache";
  }
  void TearDown() override { fs::remove_all(fs::path(folder).parent_path()); }
  std::string entryOf(const std::string& clip, int rate) const {
    return AssetCache(folder).pathOf(AssetCache::keyOf(gameClipRecipe(clip, rate)));
  }
};

TEST_F(ClipCache, TheSecondRunReadsWhatTheFirstMadeAndGetsTheSameSound) {
  AssetCache cache(folder);
  bool made = false;
  std::optional<AudioClip> first = loadOrSynthesiseGameClip("timeup", 22050, cache, &made);
  ASSERT_TRUE(first);
  EXPECT_TRUE(made);
  EXPECT_TRUE(fs::exists(entryOf("timeup", 22050)));
  std::optional<AudioClip> again = loadOrSynthesiseGameClip("timeup", 22050, cache, &made);
  ASSERT_TRUE(again);
  EXPECT_FALSE(made);
  EXPECT_EQ(again->samples, first->samples);
  EXPECT_EQ(again->loopable, first->loopable);
  // Nothing but the entry is left behind (no temporary files).
  EXPECT_EQ(std::distance(fs::directory_iterator(folder), fs::directory_iterator()), 1);
}

// Damage of every kind is found on reading: the clip is made again, the same
// as ever, and the entry is written anew.
TEST_F(ClipCache, ADamagedEntryIsMadeAgainNeverPlayed) {
  const std::vector<std::pair<const char*, std::function<void(const std::string&)>>> damage{
      {"a flipped byte", [](const std::string& p) {
         std::fstream f(p, std::ios::in | std::ios::out | std::ios::binary);
         f.seekp(static_cast<std::streamoff>(fs::file_size(p) / 2));
         f.put('\x5a');
       }},
      {"cut short", [](const std::string& p) { fs::resize_file(p, fs::file_size(p) - 7); }},
      {"grown", [](const std::string& p) { std::ofstream(p, std::ios::app | std::ios::binary) << "more"; }},
      {"emptied", [](const std::string& p) { std::ofstream(p, std::ios::trunc); }},
      {"another clip's entry", [this](const std::string& p) {
         AssetCache c(folder);
         loadOrSynthesiseGameClip("click", 22050, c);
         fs::copy_file(entryOf("click", 22050), p, fs::copy_options::overwrite_existing);
       }},
  };
  AssetCache cache(folder);
  const AudioClip truth = *synthesiseGameClip("lowtime", 22050);
  for (const auto& [what, harm] : damage) {
    loadOrSynthesiseGameClip("lowtime", 22050, cache);
    harm(entryOf("lowtime", 22050));
    bool made = false;
    std::optional<AudioClip> c = loadOrSynthesiseGameClip("lowtime", 22050, cache, &made);
    ASSERT_TRUE(c) << what;
    EXPECT_TRUE(made) << what;
    EXPECT_EQ(c->samples, truth.samples) << what;
    loadOrSynthesiseGameClip("lowtime", 22050, cache, &made);
    EXPECT_FALSE(made) << what << ": the entry was written anew";
  }
}

TEST_F(ClipCache, TheKeyChangesWithTheRecipe) {
  const std::string base = gameClipRecipe("music_menu", 44100);
  EXPECT_EQ(AssetCache::keyOf(base), AssetCache::keyOf(gameClipRecipe("music_menu", 44100)));
  for (const std::string& other :
       {gameClipRecipe("music_level", 44100), gameClipRecipe("music_menu", 22050), gameClipRecipe("click", 44100)})
    EXPECT_NE(AssetCache::keyOf(other), AssetCache::keyOf(base)) << other;
  // The recipe's revision and the synthesiser's version are part of it.
  EXPECT_THAT(base, ::testing::HasSubstr("revision="));
  EXPECT_THAT(base, ::testing::HasSubstr("synth="));
  std::string bumped = base;
  bumped.back() = static_cast<char>(bumped.back() + 1);
  EXPECT_NE(AssetCache::keyOf(bumped), AssetCache::keyOf(base));
  EXPECT_EQ(gameClipRecipe("nope", 44100), "");
}

TEST_F(ClipCache, WithoutAFolderNothingIsKeptAndEverythingStillPlays) {
  AssetCache none("");
  bool made = false;
  ASSERT_TRUE(loadOrSynthesiseGameClip("click", 22050, none, &made));
  loadOrSynthesiseGameClip("click", 22050, none, &made);
  EXPECT_TRUE(made);
}

TEST(CacheFolder, BesideTheGivenDataFolderElseTheUsersCache) {
  EXPECT_EQ(resolveCacheFolder("/tmp/some data"), "/tmp/some data/cache");
  const char* old = std::getenv("XDG_CACHE_HOME");
  std::string saved = old ? old : "";
  setenv("XDG_CACHE_HOME", "/var/tmp/xdg-cache", 1);
  EXPECT_EQ(resolveCacheFolder(""), "/var/tmp/xdg-cache/ironhaul");
  setenv("XDG_CACHE_HOME", "relative/ignored", 1);
  EXPECT_THAT(resolveCacheFolder(""), ::testing::EndsWith("/.cache/ironhaul"));
  if (old)
    setenv("XDG_CACHE_HOME", saved.c_str(), 1);
  else
    unsetenv("XDG_CACHE_HOME");
}

// The length written beside each recipe is the length it makes: a silent
// mixer ends one-shots by it.
TEST(GameClipShapes, EveryShapeMatchesTheClipItDescribes) {
  for (const std::string& name : gameClipNames()) {
    std::optional<ClipShape> shape = gameClipShape(name, 44100);
    ASSERT_TRUE(shape) << name;
    AudioClip c = *synthesiseGameClip(name, 44100);
    EXPECT_EQ(shape->frames, c.samples.size()) << name;
    EXPECT_EQ(shape->loopable, c.loopable) << name;
  }
  EXPECT_FALSE(gameClipShape("nope", 44100));
}

// Headless: a one-shot plays and ends on time, a loop keeps going, and not a
// single sound is made.
class SilentPlay : public testing::RuntimeTest {
 protected:
  Mixer mixer{false};
  void SetUp() override { rt.addSystem(&mixer); }
  void TearDown() override { rt.removeSystem(&mixer); }
};

TEST_F(SilentPlay, PlayStateFollowsTheClipsLengthWithoutMakingIt) {
  AudioSource *shot = nullptr, *loop = nullptr;
  loadNow("S", [&](Runtime& r) {
    shot = &r.create("Shot").add<AudioSource>();
    shot->setClip("timeup");  // 1.3 s
    loop = &r.create("Loop").add<AudioSource>();
    loop->setClip("music_level");
    loop->setLoop(true);
  });
  shot->play();
  loop->play();
  frames(60);  // 1 s
  EXPECT_TRUE(shot->isPlaying());
  frames(24);  // 1.4 s
  EXPECT_FALSE(shot->isPlaying());
  frames(60 * 32);  // 33.4 s in all: past the end of the half-minute level loop
  EXPECT_TRUE(loop->isPlaying());
  EXPECT_LT(loop->time(), 5.0f);  // wrapped round
  EXPECT_FALSE(mixer.clipReady("timeup"));
  EXPECT_FALSE(mixer.clipReady("music_level"));
  EXPECT_EQ(mixer.synthesisedCount(), 0);
}

// With a device, music is made on the worker; the voice holds at its start
// until it is ready, then runs, and the cache spares the next mixer the work.
TEST_F(ClipCache, MusicIsMadeOffTheFrameAndTheVoiceWaitsForIt) {
  setenv("SDL_AUDIODRIVER", "dummy", 1);
  int synthesised = 0;
  for (int run = 0; run < 2; ++run) {
    Mixer mixer(true, AssetCache(folder));
    if (!mixer.deviceOpen()) GTEST_SKIP() << "SDL could not open even its dummy audio driver here";
    int v = mixer.createVoice();
    auto before = std::chrono::steady_clock::now();
    ASSERT_TRUE(mixer.setClip(v, "music_menu"));
    mixer.setLoop(v, true);
    mixer.play(v);
    EXPECT_LT(std::chrono::steady_clock::now() - before, std::chrono::milliseconds(20)) << "run " << run;
    mixer.finishMaking();
    EXPECT_TRUE(mixer.clipReady("music_menu"));
    double t = 0;
    for (int i = 0; i < 100 && t <= 0; ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
      t = mixer.state(v).time;
    }
    EXPECT_GT(t, 0.0);
    synthesised += mixer.synthesisedCount();
  }
  EXPECT_EQ(synthesised, 1) << "made on the first run, read from the cache on the second";
}

}  // namespace
}  // namespace ih
