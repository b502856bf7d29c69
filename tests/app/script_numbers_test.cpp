// Numbers in automation scripts: out of range is an error naming the line,
// never a wrapped value, a wait that does not wait or an overflowed count.
#include <gmock/gmock.h>

#include <map>

#include "app/script.hpp"
#include "support/runtime_fixture.hpp"

namespace ih::app {
namespace {

using ::testing::HasSubstr;

// Plain maps take the place of saved settings, so a test can see exactly what a script wrote. The
// runner stays in a member after run() so that its failure can still be read.
class ScriptNumbers : public testing::RuntimeTest {
 protected:
  std::map<std::string, int> ints;
  std::map<std::string, float> floats;

  // Runs the script to its end; returns the frames run.
  int run(const std::string& text) {
    std::vector<ScriptCommand> cmds;
    EXPECT_FALSE(parseScript(text, cmds));
    ScriptHooks h;
    h.setInt = [this](const std::string& k, int v) { ints[k] = v; };
    h.setFloat = [this](const std::string& k, float v) { floats[k] = v; };
    // Looks before reading, because operator[] would insert a missing key, and the range test
    // checks that the map stayed empty.
    h.getInt = [this](const std::string& k) { return ints.count(k) ? ints[k] : 0; };
    h.getFloat = [this](const std::string& k) { return floats.count(k) ? floats[k] : 0.0f; };
    h.dataFileLines = [](const std::string&) { return std::vector<std::string>{"one"}; };
    runner = std::make_unique<ScriptRunner>(rt, h, cmds, kDt);
    int n = 0;
    // A huge wait accepted by mistake would stop here after 100000 frames without a failure, and
    // the test would then report it.
    while (runner->beforeFrame() && n < 100000) {
      rt.frame(kDt);
      ++n;
    }
    return n;
  }
  std::unique_ptr<ScriptRunner> runner;
};

// The values sit just past a limit or far beyond it: -2147483649 is one below the smallest int,
// 1e39 is more than a float can hold, and 18446744073709551616 is 2 to the power 64, which would
// wrap to 0 in a 64-bit count.
TEST_F(ScriptNumbers, OutOfRangeNumbersFailNamingTheLine) {
  struct Case {
    const char* line;
    const char* message;
  } cases[] = {
      {"set int K 3e9", "line 2: set int K 3e9: expected an integer from -2147483648 to 2147483647"},
      {"set int K -2147483649", "line 2: set int K -2147483649: expected an integer from -2147483648 to 2147483647"},
      {"set float K 1e39", "line 2: set float K 1e39: expected a number a float can hold"},
      {"expect int K 3e9", "line 2: expect int K 3e9: expected an integer from -2147483648 to 2147483647"},
      {"wait frames 1e300", "line 2: wait frames 1e300: expected a frame count from 1 to 100000000"},
      {"wait frames 2.5", "line 2: wait frames 2.5: expected a frame count from 1 to 100000000"},
      {"wait 1e20", "line 2: wait 1e20: expected seconds from 0 to 1000000"},
      {"wait until int K 1 within 1e20", "expected seconds after within, more than 0 and at most 1000000"},
      {"hold Up 1e20", "line 2: hold Up 1e20: expected seconds, more than 0 and at most 1000000"},
      {"expect file log.txt 1e30 one", "expected a line number from 1 to 1000000000"},
      {"expect file log.txt 18446744073709551616 one", "expected a line number from 1 to 1000000000"},
  };
  loadNow("S", [](Runtime&) {});
  for (const Case& c : cases) {
    // Cleared per case so that a value written by one line is not blamed on the next.
    ints.clear();
    run(std::string("wait frames 1\n") + c.line + "\n");
    ASSERT_TRUE(runner->failed()) << c.line;
    EXPECT_THAT(runner->failure(), HasSubstr(c.message)) << c.line;
    EXPECT_TRUE(ints.empty()) << c.line << ": nothing was written";
  }
}

TEST_F(ScriptNumbers, TheEdgesOfEachRangeStillWork) {
  loadNow("S", [](Runtime&) {});
  // 3.4e38 lies just under the largest float, about 3.403e38. Only the wait uses frames; setting
  // and expecting take none, hence the count of 3.
  int frames = run("set int Low -2147483648\nset int High 2147483647\nset float Big 3.4e38\n"
                   "expect int Low -2147483648\nexpect int High 2147483647\n"
                   "wait frames 3\nexpect file log.txt 1 one\n");
  EXPECT_FALSE(runner->failed()) << runner->failure();
  EXPECT_EQ(ints["Low"], -2147483648);
  EXPECT_EQ(ints["High"], 2147483647);
  EXPECT_EQ(frames, 3);
}

TEST(ScriptParse, LinesAfterQuitAreReportedAsNeverRun) {
  std::vector<ScriptCommand> cmds;
  auto err = parseScript("wait 1\nquit\n# a comment is fine\n\nexpect scene MainMenu\n", cmds);
  ASSERT_TRUE(err);
  EXPECT_EQ(*err, "line 5: never run: the script quits at line 2");
  cmds.clear();
  EXPECT_FALSE(parseScript("wait 1\nquit\n# only comments after it\n", cmds));
}

}  // namespace
}  // namespace ih::app
