// Command-line options, and a script's "# args:" first line read as options
// placed before the command line's.
#include "app/options.hpp"

#include <gmock/gmock.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <unistd.h>

namespace ih::app {
namespace {

namespace fs = std::filesystem;

// Each test gets a scratch folder of script files and a way to run parseOptions on them. The
// folder is named by the process id alone, so tests of one run use the same path in turn, and
// TearDown empties it between them.
class ScriptArgs : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() / ("ih_options_" + std::to_string(::getpid()));
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }
  std::string script(const std::string& text) {
    // The counter gives each script of a test its own file: s0.script, s1.script and so on. The
    // stream is a temporary that closes at the end of its statement, so the text is on disk before
    // the path is handed out.
    std::string path = (dir_ / ("s" + std::to_string(n_++) + ".script")).string();
    std::ofstream(path) << text;
    return path;
  }
  // Parses `args` (after the program name); the exit code, or -1 to go on.
  int parse(std::vector<std::string> args, Options& o) {
    args.insert(args.begin(), "ironhaul");
    // These pointers reach into the strings of `args`, so the program name has to be inserted
    // first: an insert afterwards would move the strings and leave the pointers stale.
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    auto code = parseOptions(static_cast<int>(argv.size()), argv.data(), o);
    return code ? *code : -1;
  }
  fs::path dir_;
  int n_ = 0;
};

TEST_F(ScriptArgs, FirstLineAddsArgumentsAndTheCommandLineWins) {
  struct Case {
    const char* text;
    std::vector<std::string> commandLine;
    std::string scene;
    long long frames;
    bool headless;
  } cases[] = {
      {"# args: --scene GamePlay --frames 5\nwait 1\n", {}, "GamePlay", 5, false},
      {"# args: --scene GamePlay --headless\n", {"--scene", "MainMenu"}, "MainMenu", -1, true},
      {"# args: --scene \"Game Play\"  # why\n", {}, "Game Play", -1, false},
      {"# A comment first: the line below is not read.\n# args: --scene GamePlay\n", {}, "", -1, false},
      {"wait 1\n", {"--frames", "3"}, "", 3, false},
      {"", {}, "", -1, false},
  };
  // In the second row the script's GamePlay comes first and the command line's MainMenu replaces
  // it, while --headless, given only by the script, stays on. A frame count of -1 is what remains
  // when neither side gives --frames.
  for (const Case& c : cases) {
    Options o;
    std::vector<std::string> args = c.commandLine;
    args.push_back("--script");
    args.push_back(script(c.text));
    EXPECT_EQ(parse(args, o), -1) << c.text;
    EXPECT_EQ(o.scene, c.scene) << c.text;
    EXPECT_EQ(o.frames, c.frames) << c.text;
    EXPECT_EQ(o.headless, c.headless) << c.text;
    EXPECT_EQ(o.script, args.back()) << c.text;
  }
}

TEST_F(ScriptArgs, AnUnusableLineStopsWithCodeTwoNamingTheScript) {
  struct Case {
    const char* text;
    const char* message;
  } cases[] = {
      {"# args: --frames -4\n", ":1: # args: "},
      {"# args: --no-such-option\n", ":1: # args: "},
      {"# args: --scene \"open\n", "unclosed quote"},
      {"# args: --script other.script\n", "cannot start another script"},
  };
  for (const Case& c : cases) {
    Options o;
    std::string path = script(c.text);
    ::testing::internal::CaptureStderr();
    int code = parse({"--script", path}, o);
    std::string err = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(code, 2) << c.text;
    EXPECT_THAT(err, ::testing::HasSubstr(path)) << c.text;
    EXPECT_THAT(err, ::testing::HasSubstr(c.message)) << c.text;
  }
}

// Last value wins within one argument list, which is why script arguments placed in front give way
// to the command line.
TEST(Options, RepeatedOptionTakesTheLastValue) {
  std::vector<std::string> args = {"ironhaul", "--scene", "A", "--scene", "B"};
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(a.data());
  Options o;
  EXPECT_FALSE(parseOptions(static_cast<int>(argv.size()), argv.data(), o));
  EXPECT_EQ(o.scene, "B");
}

}  // namespace
}  // namespace ih::app
