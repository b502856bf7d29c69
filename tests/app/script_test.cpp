// Automation scripts: parsing, waits, expectations and the failure message.
#include "app/script.hpp"

#include <gmock/gmock.h>

#include <map>

#include "support/runtime_fixture.hpp"

namespace ih::app {
namespace {

using ::testing::HasSubstr;

TEST(ScriptParse, QuotesKeepSpacesAndCommentsAreDropped) {
  std::vector<ScriptCommand> cmds;
  ASSERT_FALSE(parseScript("# header\n\nset int \"Level Number\" 3  # trailing\nexpect text A/B \"00:00:00\"\n", cmds));
  ASSERT_EQ(cmds.size(), 2u);
  EXPECT_EQ(cmds[0].line, 3);
  EXPECT_THAT(cmds[0].words, ::testing::ElementsAre("set", "int", "Level Number", "3"));
  EXPECT_THAT(cmds[1].words, ::testing::ElementsAre("expect", "text", "A/B", "00:00:00"));
  // A quote left open is a parse error and does not run on into the next line.
  EXPECT_THAT(*parseScript("wait 1\nclick \"open\n", cmds), HasSubstr("line 2"));
}

// The pattern has to cover the whole text, so "Level" does not match "Level Number". A star may
// stand for nothing at all, which is why two of them match an empty text, while a question mark
// stands for one character.
TEST(ScriptParse, Wildcards) {
  struct Case {
    const char* pattern;
    const char* text;
    bool match;
  } cases[] = {{"Level*", "Level Number 3", true}, {"*3", "Level Number 3", true}, {"L?vel", "Level", true},
               {"Level", "Level Number", false},   {"*Number*", "Level", false},     {"**", "", true}};
  for (auto& c : cases) EXPECT_EQ(wildcardMatch(c.pattern, c.text), c.match) << c.pattern << " / " << c.text;
}

// Saved settings in a map: enough to see the runner's own logic.
class ScriptRun : public testing::RuntimeTest {
 protected:
  std::map<std::string, int> ints;
  std::map<std::string, float> floats;
  // Frame count at which "Level Number" was first found set; -1 means not seen yet.
  long long firstFrameSawLevel = -1;

  // Only the settings hooks are filled in. The last script test depends on the autopilot hook
  // being left out.
  ScriptHooks hooks() {
    ScriptHooks h;
    h.setInt = [this](const std::string& k, int v) { ints[k] = v; };
    h.setFloat = [this](const std::string& k, float v) { floats[k] = v; };
    // A setting that was never written reads as 0, and looking it up does not add it to the map.
    h.getInt = [this](const std::string& k) { return ints.count(k) ? ints[k] : 0; };
    h.getFloat = [this](const std::string& k) { return floats.count(k) ? floats[k] : 0.0f; };
    return h;
  }
  // Runs the script to its end; returns the frames run.
  int run(const std::string& text, ScriptRunner** out = nullptr) {
    std::vector<ScriptCommand> cmds;
    EXPECT_FALSE(parseScript(text, cmds));
    runner = std::make_unique<ScriptRunner>(rt, hooks(), cmds, kDt);
    if (out) *out = runner.get();
    int n = 0;
    while (runner->beforeFrame() && n < 100000) {
      // Sits between beforeFrame() and the frame itself, so 0 means that the setting was written
      // before the first frame ran.
      if (firstFrameSawLevel < 0 && ints.count("Level Number")) firstFrameSawLevel = rt.time().frameCount;
      rt.frame(kDt);
      // Gives the log tests lines at known times: "Frame 30", "Frame 60" and so on, each written
      // after its frame, where the next beforeFrame() can find it.
      if (rt.time().frameCount % 30 == 0) debugLog(joinNumber("Frame ", static_cast<int>(rt.time().frameCount)));
      ++n;
    }
    return n;
  }
  std::unique_ptr<ScriptRunner> runner;
};

TEST_F(ScriptRun, SettingsBeforeTheFirstWaitAreInPlaceForTheFirstFrame) {
  loadNow("S", [](Runtime&) {});
  int n = run("set int \"Level Number\" 4\nwait 1\nexpect int \"Level Number\" 4\n");
  EXPECT_FALSE(runner->failed()) << runner->failure();
  EXPECT_EQ(firstFrameSawLevel, 0);
  EXPECT_EQ(n, 60);
}

TEST_F(ScriptRun, LogExpectationsSinceTheLastOneOrEver) {
  loadNow("S", [](Runtime&) {});
  // The first second logs Frame 30 and Frame 60. Matching Frame 60 moves the mark past both, so
  // "ever" still finds Frame 30 while "nolog", which looks only after the mark, does not. The next
  // 30 frames log Frame 90 for the final line.
  run("wait 1\nexpect log \"Frame 60\"\nexpect log ever \"Frame 30\"\nexpect nolog \"Frame 30\"\n"
      "wait frames 30\nexpect log Frame*\n");
  EXPECT_FALSE(runner->failed()) << runner->failure();
  // A line matched once is not seen again "since the last expectation".
  run("wait 1\nexpect log Frame*\nexpect log Frame*\n");
  EXPECT_TRUE(runner->failed());
  EXPECT_THAT(runner->failure(), HasSubstr("line 3"));
}

TEST_F(ScriptRun, AWrongExpectationNamesTheLineAndWhatWasSeen) {
  loadNow("Here", [](Runtime&) {});
  int n = run("wait frames 2\nexpect scene There\nwait 10\n");
  EXPECT_TRUE(runner->failed());
  EXPECT_EQ(n, 2);
  EXPECT_EQ(runner->failure(), "line 2: expect scene There: saw scene \"Here\"");
}

TEST_F(ScriptRun, WaitUntilStopsWaitingWhenTrueAndFailsAfterItsTime) {
  loadNow("S", [](Runtime&) {});
  // Five seconds would allow 300 frames; the wait ends as soon as the line appears, after 90.
  int n = run("wait until log \"Frame 90\" within 5\n");
  EXPECT_FALSE(runner->failed()) << runner->failure();
  EXPECT_EQ(n, 90);
  // "Never" is not set and reads as 0, which the message reports. Half a second gives up after 30
  // frames.
  n = run("wait until int Never 1 within 0.5\n");
  EXPECT_TRUE(runner->failed());
  EXPECT_THAT(runner->failure(), HasSubstr("not seen in time; saw 0"));
  EXPECT_EQ(n, 30);
}

// Both counters count frames, so a tap that lasted too long or a hold released late would show up
// as a larger number.
struct KeyWatcher : Behaviour {
  IH_COMPONENT(KeyWatcher)
  int pressedFrames = 0, heldFrames = 0;
  void onFrame() override {
    pressedFrames += input().pressed(Key::Escape) ? 1 : 0;
    heldFrames += input().held(Key::Up) ? 1 : 0;
  }
};

TEST_F(ScriptRun, KeyTapsAreOneFrameAndHoldsLastTheirTime) {
  KeyWatcher* w = nullptr;
  loadNow("S", [&](Runtime& r) { w = &r.create("W").add<KeyWatcher>(); });
  // The waits after each command leave room for a key that stays down too long to be counted: the
  // tap must stay at 1 and the half second at 30.
  run("key Escape\nwait frames 5\nhold Up 0.5\nwait frames 10\n");
  EXPECT_FALSE(runner->failed()) << runner->failure();
  EXPECT_EQ(w->pressedFrames, 1);
  EXPECT_EQ(w->heldFrames, 30);
}

TEST_F(ScriptRun, UnknownCommandsAndMissingHooksFailClearly) {
  loadNow("S", [](Runtime&) {});
  run("jump high\n");
  // A failure quotes the command as written, between its line number and the reason.
  EXPECT_EQ(runner->failure(), "line 1: jump high: unknown command");
  run("click Nowhere/Button\n");
  EXPECT_THAT(runner->failure(), HasSubstr("no object at this path"));
  run("autopilot on\n");
  EXPECT_THAT(runner->failure(), HasSubstr("no autopilot"));
}

}  // namespace
}  // namespace ih::app

#include "app/options.hpp"

namespace ih::app {
namespace {

// The result tells the caller what to do: no value means carry on, 0 means stop with success, as
// for --version, and 2 means that the arguments were wrong.
TEST(CommandLine, BadArgumentsGiveExitCodeTwoAndGoodOnesParse) {
  struct Case {
    std::vector<std::string> args;
    std::optional<int> exit;
  } cases[] = {
      {{"--headless", "--frames", "10", "--fixed-dt", "0.02"}, std::nullopt},
      {{"--frames", "-3"}, 2},
      {{"--frames", "x"}, 2},
      {{"--fixed-dt", "2"}, 2},
      {{"--size", "12"}, 2},
      {{"--max-fps", "-1"}, 2},
      {{"--max-fps", "fast"}, 2},
      {{"--max-fps", "0"}, std::nullopt},
      {{"--render-scale", "0.1"}, 2},
      {{"--render-scale", "1.5"}, 2},
      {{"--render-scale", "half"}, 2},
      {{"--render-scale", "0.25"}, std::nullopt},
      {{"--bogus"}, 2},
      {{"--version"}, 0},
  };
  for (auto& c : cases) {
    // The parser takes argv as main() gets it, program name first and as writable strings, hence
    // the cast. The other pointers lead into the case's own strings, which outlive the call.
    std::vector<char*> argv{const_cast<char*>("ironhaul")};
    for (auto& a : c.args) argv.push_back(a.data());
    Options o;
    EXPECT_EQ(parseOptions(static_cast<int>(argv.size()), argv.data(), o), c.exit) << c.args[0];
  }
  // Unset values lie outside what the command line accepts: -1 is refused for --max-fps and 0 is
  // allowed, so a negative maxFps can only mean that nothing was asked.
  Options o;
  EXPECT_LT(o.maxFps, 0) << "the display's rate unless asked";
  EXPECT_LE(o.renderScale, 0) << "the GPU's scale unless asked";
  std::vector<std::string> args{"ironhaul", "--size", "800x600", "--scene", "GamePlay", "--max-fps", "30",
                                "--render-scale", "0.75"};
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(a.data());
  ASSERT_EQ(parseOptions(static_cast<int>(argv.size()), argv.data(), o), std::nullopt);
  EXPECT_EQ(o.width, 800);
  EXPECT_EQ(o.height, 600);
  EXPECT_EQ(o.scene, "GamePlay");
  EXPECT_EQ(o.maxFps, 30);
  EXPECT_FLOAT_EQ(o.renderScale, 0.75f);
}

}  // namespace
}  // namespace ih::app
