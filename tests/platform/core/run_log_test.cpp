// The run's log file: the previous run's is kept, and no program the game
// starts (a link opener) inherits it.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/core/data_folder.hpp"
#include "platform/core/log.hpp"
#include "support/open_files.hpp"

namespace ih {
namespace {

namespace fs = std::filesystem;

class RunLog : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp writes the folder's final name over the X characters, so it needs a modifiable
    // buffer of our own.
    std::string pattern = (fs::temp_directory_path() / "ih_log_XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    dir = pattern;
  }
  void TearDown() override {
    // The log sink is global and would keep the file open beyond this test, so it is closed before
    // its folder goes.
    logsink::closeFile();
    std::error_code ec;
    fs::remove_all(dir, ec);
  }
  static std::string read(const std::string& p) {
    std::ifstream in(p);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
  }
  std::string dir;
};

TEST_F(RunLog, ThePreviousRunsLogIsKeptAsLogOne) {
  // One older log is kept. The third opening moves "second run" to log.1.txt in place of "first
  // run", which is gone.
  for (const char* run : {"first run", "second run", "third run"}) {
    ASSERT_TRUE(openRunLog(dir));
    debugLog(run);
    logsink::closeFile();
  }
  EXPECT_EQ(read(dir + "/log.txt"), "third run\n");
  EXPECT_EQ(read(dir + "/log.1.txt"), "second run\n");
}

TEST_F(RunLog, IsNotInheritedByProgramsTheGameStarts) {
  ASSERT_TRUE(openRunLog(dir));
  debugLog("a line");
  auto open = testing::descriptorsOf(dir + "/log.txt");
  // Must hold before open[0] is read.
  ASSERT_EQ(open.size(), 1u);
  EXPECT_TRUE(open[0].closeOnExec);
}

}  // namespace
}  // namespace ih
