// The game as a process: exit codes and the one line it prints for a data
// folder it cannot use, a second game on one folder, and --prefs.
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <gmock/gmock.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <set>
#include <sqlite3.h>

#include "support/child_process.hpp"

namespace ih {
namespace {

namespace fs = std::filesystem;
using ::testing::HasSubstr;
using ::testing::Not;
using testing::ChildOptions;
using testing::ChildRun;
using testing::runChild;

// The conventional uid of "nobody" on Linux, which owns none of the files that a root test run
// creates.
constexpr int kNobody = 65534;

// Gives each test its own temporary folder, removed afterwards, and the helpers for starting the
// game in it. Tests put data folders, scripts and pictures under `dir`, so no run touches a
// player's real progress.
class GameProcess : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "ih_cli_XXXXXX").string();
    // mkdtemp replaces the six X characters in place, so it needs the string's own writable
    // buffer, and `pattern` holds the real path afterwards.
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    dir = pattern;
    // mkdtemp makes the folder for its owner alone. A child running as nobody must still be able
    // to enter it and read from it, while writing stays with the owner.
    fs::permissions(dir, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                             fs::perms::others_read | fs::perms::others_exec);
  }
  void TearDown() override {
    // The error_code overload reports a failed removal here instead of throwing out of TearDown.
    std::error_code ec;
    fs::remove_all(dir, ec);
  }
  static std::vector<std::string> game(std::vector<std::string> args) {
    args.insert(args.begin(), IH_GAME_EXE);
    return args;
  }
  static ChildOptions noDisplay() {
    ChildOptions o;
    // An empty optional means the child runs without the variable. Removing both display variables
    // makes the result the same on a desktop and on a build machine.
    o.env["DISPLAY"] = std::nullopt;
    o.env["WAYLAND_DISPLAY"] = std::nullopt;
    return o;
  }
  static std::string slurp(const std::string& p) {
    // A file that cannot be opened gives an empty string, which pngSize in turn reports as {0, 0}.
    std::ifstream in(p, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
  }
  // Collects names, not contents. Comparing the sets from before and after a run shows a file that
  // was added, removed or renamed.
  std::set<std::string> files(const std::string& folder) const {
    std::set<std::string> names;
    for (auto& e : fs::directory_iterator(folder)) names.insert(e.path().filename().string());
    return names;
  }
  std::string dir;
};

// ---- a data folder that cannot hold progress -----------------------------------------

struct BadFolder {
  // Becomes the last part of the test's name, so it must be unique in the table and made of
  // letters, digits and underscores only, as GoogleTest requires.
  const char* name;
  // Makes the situation; returns the arguments after the game's name.
  std::function<std::vector<std::string>(const std::string& dir, ChildOptions& o)> make;
  const char* says;
};

// An ordinary player may not write where root may: root tests run the game
// as nobody in a folder nobody does not own.
void asPlayer(ChildOptions& o) {
  // Root passes over permission bits, so a read-only mode would not stop a child that kept uid 0.
  if (geteuid() == 0) o.uid = kNobody;
}

const BadFolder kBadFolders[] = {
    {"NamesAFile",
     [](const std::string& d, ChildOptions&) {
       // The temporary stream is destroyed at the end of the statement, so the file is closed and
       // on disk before the game starts.
       std::ofstream(d + "/file") << "x";
       return std::vector<std::string>{"--data-dir", d + "/file"};
     },
     "cannot be created"},
    {"UnderAFile",
     [](const std::string& d, ChildOptions&) {
       std::ofstream(d + "/file") << "x";
       return std::vector<std::string>{"--data-dir", d + "/file/data"};
     },
     "cannot be created"},
    {"PathTooLong",
     [](const std::string& d, ChildOptions&) {
       // A name of 300 characters is over the 255-byte limit that common Linux file systems set
       // for one path component, so the folder cannot be made even though its parent is writable.
       return std::vector<std::string>{"--data-dir", d + "/" + std::string(300, 'n')};
     },
     "cannot be created"},
    {"NoHomeNorXdg",
     [](const std::string&, ChildOptions& o) {
       // No --data-dir is returned either, so the game has nothing left from which to work out a
       // default folder.
       o.env["HOME"] = std::nullopt;
       o.env["XDG_DATA_HOME"] = std::nullopt;
       return std::vector<std::string>{};
     },
     "neither XDG_DATA_HOME nor HOME is set"},
    {"ReadOnlyFolder",
     [](const std::string& d, ChildOptions& o) {
       fs::create_directory(d + "/ro");
       // Mode 0555: the folder can be entered and listed, but nothing can be created in it. Under
       // root it also belongs to root, so the child gets only the bits for others.
       fs::permissions(d + "/ro", fs::perms::owner_read | fs::perms::owner_exec | fs::perms::group_read |
                                      fs::perms::group_exec | fs::perms::others_read | fs::perms::others_exec);
       asPlayer(o);
       return std::vector<std::string>{"--data-dir", d + "/ro"};
     },
     "cannot be written"},
    {"ReadOnlyStoreHeadless",
     [](const std::string& d, ChildOptions& o) {
       fs::create_directory(d + "/data");
       { std::ofstream(d + "/data/settings.db"); }
       // Only the store gets mode 0444. The folder stays writable, so the message has to be about
       // the store and not the "cannot be written" of the case before.
       fs::permissions(d + "/data/settings.db",
                       fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
       // Only root may give files away. In an ordinary run the folder and the store both belong to
       // the current user, and the file mode alone is enough.
       if (geteuid() == 0) {
         // The folder is the player's, the store is not theirs to write.
         EXPECT_EQ(chown((d + "/data").c_str(), kNobody, kNobody), 0);
         o.uid = kNobody;
       }
       return std::vector<std::string>{"--data-dir", d + "/data"};
     },
     "is read-only"},
};

class BadDataFolder : public GameProcess, public ::testing::WithParamInterface<BadFolder> {};

TEST_P(BadDataFolder, SaysSoInOneLineAndExitsTwo) {
  ChildOptions o = noDisplay();
  // `make` must run before the child starts, because it prepares the folder and may also change
  // `o`, removing variables or setting the uid.
  std::vector<std::string> args = GetParam().make(dir, o);
  // One frame of the Empty scene bounds the run, so a game that wrongly accepts the folder ends
  // and fails the exit code check instead of running on.
  for (const char* a : {"--headless", "--scene", "Empty", "--frames", "1"}) args.push_back(a);
  ChildRun r = runChild(game(args), o);
  EXPECT_EQ(r.code, 2) << r.err;
  ASSERT_EQ(r.errLines().size(), 1u) << r.err;
  EXPECT_THAT(r.err, HasSubstr("ironhaul: "));
  EXPECT_THAT(r.err, HasSubstr(GetParam().says));
}

INSTANTIATE_TEST_SUITE_P(Folders, BadDataFolder, ::testing::ValuesIn(kBadFolders),
                         [](const auto& info) { return std::string(info.param.name); });

// The counterpart to the failures above: SetUp does not create `d`, so the game has to make the
// folder and its store itself and still print nothing.
TEST_F(GameProcess, AUsableFolderRunsQuietly) {
  ChildRun r = runChild(game({"--headless", "--scene", "Empty", "--frames", "1", "--data-dir", dir + "/d"}),
                        noDisplay());
  EXPECT_EQ(r.code, 0) << r.err;
  EXPECT_EQ(r.err, "");
  EXPECT_TRUE(fs::exists(dir + "/d/settings.db"));
}

// ---- one game per data folder ----------------------------------------------------------

TEST_F(GameProcess, ASecondGameOnTheSameFolderSaysSoAndLeavesTheFirstOnesLogAndProgress) {
  std::string data = dir + "/data";
  std::string script = dir + "/hold.script";
  // The script saves a value that can be checked later, then keeps the game alive until a file
  // named "release" appears in its data folder, so the test decides when the first game ends.
  std::ofstream(script) << "set int \"Level Completed\" 5\n"
                           "wait frames 2\n"
                           "wait until file release 1 go within 500000\n"
                           "quit\n";
  testing::Child first(game({"--headless", "--scene", "Empty", "--data-dir", data, "--script", script}), noDisplay());
  // Wait until the first game holds the folder.
  bool held = false;
  // Polls up to 2000 times with 5 ms pauses, so a game that never takes the lock fails the test
  // after about ten seconds.
  for (int i = 0; i < 2000 && !held; ++i) {
    // Without O_CREAT the open fails until the game has made its lock file, so the test never
    // creates that file itself. O_CLOEXEC keeps the descriptor out of child processes.
    int fd = ::open((data + "/ironhaul.lock").c_str(), O_RDWR | O_CLOEXEC);
    if (fd >= 0) {
      // A refused non-blocking lock means the game holds the file. If the test gets the lock, the
      // game has not taken it yet, and the test must give it back at once or it would itself be
      // the other user of the folder.
      held = flock(fd, LOCK_EX | LOCK_NB) != 0;
      if (!held) flock(fd, LOCK_UN);
      ::close(fd);
    }
    if (!held) usleep(5000);
  }
  ASSERT_TRUE(held) << "the first game never took the folder";
  usleep(200 * 1000);  // its first frames write "Level Completed"
  // Taken once the first game is only waiting, so the comparison below fails if the second game
  // truncates the log or adds a line to it.
  std::string logBefore = slurp(data + "/log.txt");

  ChildRun second = runChild(game({"--headless", "--scene", "Empty", "--frames", "1", "--data-dir", data}),
                             noDisplay());
  EXPECT_EQ(second.code, 2);
  ASSERT_EQ(second.errLines().size(), 1u) << second.err;
  EXPECT_THAT(second.err, HasSubstr("another ironhaul is already using the data folder " + data));
  EXPECT_EQ(slurp(data + "/log.txt"), logBefore);

  // Ends the first script's wait. Its next line is quit, so wait() returns with exit code 0.
  std::ofstream(data + "/release") << "go\n";
  ChildRun r = first.wait();
  EXPECT_EQ(r.code, 0) << r.err;
  // Read after both games have ended: the 5 shows that the first game's progress was saved and
  // that the refused one did not replace it.
  ChildRun prefs = runChild(game({"--prefs", "--data-dir", data}), noDisplay());
  EXPECT_THAT(prefs.out, HasSubstr("Level Completed\tint\t5\n"));
  // Once the first has gone, the folder is free again.
  EXPECT_EQ(runChild(game({"--headless", "--scene", "Empty", "--frames", "1", "--data-dir", data}), noDisplay()).code,
            0);
}

// ---- --prefs only reads ----------------------------------------------------------------

TEST_F(GameProcess, PrefsOnAMistypedFolderMakesNothing) {
  ChildRun r = runChild(game({"--prefs", "--data-dir", dir + "/typo"}), noDisplay());
  // A missing folder is treated as a bad argument and gives 2, while the damaged store in the next
  // test gives 1.
  EXPECT_EQ(r.code, 2);
  ASSERT_EQ(r.errLines().size(), 1u) << r.err;
  EXPECT_THAT(r.err, HasSubstr("does not exist"));
  EXPECT_FALSE(fs::exists(dir + "/typo"));
}

TEST_F(GameProcess, PrefsOnADamagedStoreSaysSoAndLeavesItWhereItIs) {
  // 4096 repeated bytes do not begin with the header SQLite expects, so the file exists and has a
  // plausible size but is no database.
  std::ofstream(dir + "/settings.db", std::ios::binary) << std::string(4096, '\x5a');
  auto before = files(dir);
  ChildRun r = runChild(game({"--prefs", "--data-dir", dir}), noDisplay());
  EXPECT_EQ(r.code, 1);
  ASSERT_EQ(r.errLines().size(), 1u) << r.err;
  EXPECT_THAT(r.err, HasSubstr("saved settings cannot be read"));
  // Equal names mean that the damaged store was not moved aside or deleted, and that no lock, log
  // or journal file was left beside it.
  EXPECT_EQ(files(dir), before);
}

TEST_F(GameProcess, PrefsEscapesKeysAndLeavesTheFolderAsItWas) {
  {
    sqlite3* db = nullptr;
    // The store is built through SQLite directly, so the test controls the exact key text and does
    // not depend on the game's own writing code.
    ASSERT_EQ(sqlite3_open((dir + "/settings.db").c_str(), &db), SQLITE_OK);
    // char(9) is a tab and char(10) a newline. The listing uses these two characters to separate
    // columns and rows, so a raw one inside a key would split its row.
    sqlite3_exec(db,
                 "CREATE TABLE saved_settings(key TEXT PRIMARY KEY NOT NULL, type TEXT NOT NULL, value);"
                 "INSERT INTO saved_settings VALUES('Level Completed', 'int', 5);"
                 "INSERT INTO saved_settings VALUES('tab' || char(9) || 'and' || char(10) || 'newline', 'int', 1);",
                 nullptr, nullptr, nullptr);
    // Closed before the names are collected, so the first set holds the store as it is at rest.
    sqlite3_close(db);
  }
  auto before = files(dir);
  ChildRun r = runChild(game({"--prefs", "--data-dir", dir}), noDisplay());
  EXPECT_EQ(r.code, 0) << r.err;
  // The C++ escapes \\t and \\n stand for a backslash and a letter in the output, while the single
  // \t and \n are the real separators.
  EXPECT_EQ(r.out, "Level Completed\tint\t5\ntab\\tand\\nnewline\tint\t1\n");
  EXPECT_EQ(files(dir), before);
}

// ---- bad arguments -----------------------------------------------------------------------

struct BadArguments {
  const char* name;
  std::vector<std::string> args;
  const char* says;
};

// SizeBeyondAnInt uses 4294967360, which is 2^32 + 64. Cut to 32 bits it would become 64, the
// smallest side allowed, so a parser that wraps would accept it. It must be refused as text, with
// the same message as trailing junk or a minus sign.
const BadArguments kBadArguments[] = {
    {"SizeTooLarge", {"--headless", "--size", "99999x99999"}, "--size: each side must be between 64 and 16384"},
    {"SizeWithTrailingText", {"--headless", "--size", "1280x720junk"}, "--size: expected WxH"},
    {"SizeBeyondAnInt", {"--headless", "--size", "4294967360x720"}, "--size: expected WxH"},
    {"SizeNegative", {"--headless", "--size", "-800x600"}, "--size: expected WxH"},
    {"UnknownScene", {"--headless", "--scene", "Nope", "--frames", "1"}, "--scene Nope: no such scene"},
    {"NoDisplayNoHeadless", {"--frames", "1"}, "no display found"},
    {"MissingScript", {"--headless", "--script", "/nonexistent/x.script"}, "--script"},
};

class BadArgument : public GameProcess, public ::testing::WithParamInterface<BadArguments> {};

TEST_P(BadArgument, IsOneLineAndExitTwo) {
  std::vector<std::string> args = GetParam().args;
  args.push_back("--data-dir");
  args.push_back(dir + "/data");
  ChildOptions o = noDisplay();
  // An inherited SDL_VIDEODRIVER could name a driver that needs no display, and the "no display
  // found" case would then not be reached.
  o.env["SDL_VIDEODRIVER"] = std::nullopt;
  ChildRun r = runChild(game(args), o);
  EXPECT_EQ(r.code, 2) << r.err;
  ASSERT_EQ(r.errLines().size(), 1u) << r.err;
  EXPECT_THAT(r.err, HasSubstr(GetParam().says));
  EXPECT_FALSE(fs::exists(dir + "/f.png"));
}

INSTANTIATE_TEST_SUITE_P(Arguments, BadArgument, ::testing::ValuesIn(kBadArguments),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(GameProcess, AScriptThatCannotBeReadIsOneLineAndExitTwo) {
  std::string script = dir + "/secret.script";
  std::ofstream(script) << "quit\n";
  // An ordinary user is kept out by mode 0000 even from their own file. Under root the child runs
  // as nobody, and owner-only access is enough to shut it out.
  fs::permissions(script, geteuid() == 0 ? fs::perms::owner_read | fs::perms::owner_write : fs::perms::none);
  ChildOptions o = noDisplay();
  asPlayer(o);
  ChildRun r = runChild(game({"--headless", "--script", script, "--data-dir", dir + "/data"}), o);
  EXPECT_EQ(r.code, 2) << r.err;
  ASSERT_EQ(r.errLines().size(), 1u) << r.err;
  // Under root the child could not create the data folder either, since `dir` is writable only by
  // its owner. The single line about the script therefore also fixes which problem is reported
  // first.
  EXPECT_THAT(r.err, HasSubstr("--script " + script + " cannot be read: Permission denied"));
}

// The width and height a PNG's header gives, or {0, 0}.
std::pair<int, int> pngSize(const std::string& bytes) {
  // 24 bytes reach to the end of the height: 8 of signature, 4 of chunk length, 4 of "IHDR", then
  // 4 each for width and height. Shorter input is refused before anything is indexed.
  if (bytes.size() < 24 || bytes.compare(0, 8, "\x89PNG\r\n\x1a\n") != 0 || bytes.compare(12, 4, "IHDR") != 0) return {0, 0};
  auto be = [&bytes](size_t at) {
    int v = 0;
    // PNG numbers are big-endian: 00 00 01 40 becomes 1 << 8 | 0x40 = 320. Without the cast, a
    // byte such as 0xB4 in the height 180 could be sign-extended and turn the result negative.
    for (size_t i = 0; i < 4; ++i) v = v << 8 | static_cast<unsigned char>(bytes[at + i]);
    return v;
  };
  return {be(16), be(20)};
}

TEST_F(GameProcess, AHeadlessScreenshotNeedsNoDisplay) {
  ChildOptions o = noDisplay();
  o.env["SDL_VIDEODRIVER"] = std::nullopt;
  const std::string png = dir + "/menu.png";
  ChildRun r = runChild(game({"--headless", "--scene", "MainMenu", "--frames", "3", "--size", "320x180",
                              "--screenshot", png, "--data-dir", dir + "/data"}),
                        o);
  EXPECT_EQ(r.code, 0) << r.err;
  EXPECT_EQ(pngSize(slurp(png)), std::make_pair(320, 180));
  // No sound device is even tried, as in every headless run.
  EXPECT_THAT(slurp(dir + "/data/log.txt"), Not(HasSubstr("sound device")));
}

TEST_F(GameProcess, AHeadlessScriptTakesItsPicturesWithoutADisplay) {
  std::string script = dir + "/a.script";
  // Two pictures with a frame between them show that off-screen drawing goes on working after the
  // first one is taken.
  std::ofstream(script) << "wait frames 2\nscreenshot " << dir << "/one.png\nwait frames 1\nscreenshot " << dir
                        << "/two.png\nquit\n";
  ChildOptions o = noDisplay();
  o.env["SDL_VIDEODRIVER"] = std::nullopt;
  ChildRun r =
      runChild(game({"--headless", "--scene", "Empty", "--size", "200x100", "--script", script, "--data-dir", dir + "/data"}), o);
  EXPECT_EQ(r.code, 0) << r.err;
  EXPECT_EQ(pngSize(slurp(dir + "/one.png")), std::make_pair(200, 100));
  EXPECT_EQ(pngSize(slurp(dir + "/two.png")), std::make_pair(200, 100));
}

TEST_F(GameProcess, AHeadlessScreenshotWithoutAnyGlContextIsOneLineAndExitTwo) {
  ChildOptions o = noDisplay();
  o.env["SDL_VIDEODRIVER"] = std::nullopt;
  // Points SDL at an EGL library that does not exist, so making a context fails on a machine with
  // working graphics too.
  o.env["SDL_VIDEO_EGL_DRIVER"] = dir + "/no-such-libEGL.so";
  ChildRun r = runChild(game({"--headless", "--scene", "Empty", "--frames", "1", "--screenshot", dir + "/f.png",
                              "--data-dir", dir + "/data"}),
                        o);
  EXPECT_EQ(r.code, 2) << r.err;
  ASSERT_EQ(r.errLines().size(), 1u) << r.err;
  EXPECT_THAT(r.err, HasSubstr("no off-screen GL context could be made"));
  EXPECT_FALSE(fs::exists(dir + "/f.png"));
}

TEST_F(GameProcess, AScriptWithoutADisplayRunsHeadless) {
  std::string script = dir + "/a.script";
  // Exit code 0 covers the expectation as well as the run. --headless is left out on purpose: a
  // script does without a display, whereas the same lack is an error for the plain run in
  // NoDisplayNoHeadless.
  std::ofstream(script) << "wait frames 2\nexpect scene Empty\nquit\n";
  ChildOptions o = noDisplay();
  o.env["SDL_VIDEODRIVER"] = std::nullopt;
  ChildRun r = runChild(game({"--scene", "Empty", "--script", script, "--data-dir", dir + "/data"}), o);
  EXPECT_EQ(r.code, 0) << r.err;
}

// True once the process has handlers for SIGINT and SIGTERM (its SigCgt mask
// in /proc), within ten seconds.
bool catchesStopSignals(int pid) {
  // Signal n is bit n - 1 of the mask: SIGINT (2) gives 0x2 and SIGTERM (15) gives 0x4000, so both
  // bits of 0x4002 must be set.
  const unsigned long long want = (1ull << (SIGINT - 1)) | (1ull << (SIGTERM - 1));
  for (int i = 0; i < 2000; ++i) {
    // Opened again on each pass to get the current state. If the process has gone, the stream
    // yields no lines and the function ends in false.
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    for (std::string line; std::getline(status, line);)
      if (line.rfind("SigCgt:", 0) == 0 && (std::stoull(line.substr(7), nullptr, 16) & want) == want) return true;
    usleep(5 * 1000);
  }
  return false;
}

TEST_F(GameProcess, AScriptStoppedBySigintOrSigtermSaysWhereAndExitsNonZero) {
  std::string script = dir + "/long.script";
  std::ofstream(script) << "wait frames 2\nwait 900000\nquit\n";
  for (int sig : {SIGINT, SIGTERM}) {
    testing::Child c(game({"--headless", "--scene", "Empty", "--script", script, "--data-dir", dir + "/data"}),
                     noDisplay());
    // A loaded machine can take longer than any fixed pause to start the game:
    // wait until it catches both signals, then give it its two frames.
    ASSERT_TRUE(catchesStopSignals(c.pid())) << "the game never set up its signal handlers";
    usleep(300 * 1000);
    c.signal(sig);
    ChildRun r = c.wait();
    // The game catches the signal and exits by itself with the shell's convention: 130 for SIGINT
    // and 143 for SIGTERM.
    EXPECT_EQ(r.code, 128 + sig) << r.err;
    EXPECT_EQ(r.err, script + ":2: interrupted by " + (sig == SIGINT ? "SIGINT" : "SIGTERM") +
                         " before the script ended\n");
  }
}

// ---- the window library ---------------------------------------------------------------

// The run as before, with its /proc/self/maps at exit in `maps`.
struct MappedRun {
  ChildRun run;
  std::string maps;
};

MappedRun runMapped(const std::vector<std::string>& argv, ChildOptions o, const std::string& dir) {
  const std::string mapsFile = dir + "/maps.txt";
  std::error_code ec;
  // Clears the result of an earlier run, so a probe that writes nothing gives an empty string and
  // not old maps.
  fs::remove(mapsFile, ec);
  o.env["LD_PRELOAD"] = IH_MAPS_AT_EXIT_LIB;
  o.env["IH_MAPS_AT_EXIT"] = mapsFile;
  // A sanitized game wants its runtime first; the probe is plain C and safe after it.
  const char* asan = std::getenv("ASAN_OPTIONS");
  // Added after the inherited options, which are separated by colons. It turns off
  // AddressSanitizer's check that its runtime is loaded first, a check the preloaded probe would
  // fail.
  o.env["ASAN_OPTIONS"] = std::string(asan ? asan : "") + ":verify_asan_link_order=0";
  MappedRun r{runChild(argv, o), ""};
  std::ifstream in(mapsFile);
  std::stringstream ss;
  ss << in.rdbuf();
  r.maps = ss.str();
  return r;
}

struct HeadlessRun {
  const char* name;
  // An "@script" entry is a placeholder that the test replaces with its script's path, since the
  // temporary folder is not yet known when this table is built.
  std::vector<std::string> args;  // --data-dir is added
};

const HeadlessRun kHeadlessRuns[] = {
    {"Script", {"--headless", "--scene", "MainMenu", "--script", "@script"}},
    {"ScriptWithoutADisplay", {"--scene", "MainMenu", "--script", "@script"}},
    {"Autopilot", {"--play"}},
    {"Check", {"--check"}},
    {"Classes", {"--classes"}},
};

class HeadlessRunMaps : public GameProcess, public ::testing::WithParamInterface<HeadlessRun> {};

// What a headless run never calls it does not map either: not the window
// library, nor the display and sound libraries that come with it.
TEST_P(HeadlessRunMaps, NoWindowLibrary) {
  std::string script = dir + "/a.script";
  std::ofstream(script) << "wait frames 3\nexpect scene MainMenu\nquit\n";
  std::vector<std::string> args;
  for (const std::string& a : GetParam().args) args.push_back(a == "@script" ? script : a);
  args.push_back("--data-dir");
  args.push_back(dir + "/data");
  ChildOptions o = noDisplay();
  o.env["SDL_VIDEODRIVER"] = std::nullopt;
  MappedRun r = runMapped(game(args), o, dir);
  EXPECT_EQ(r.run.code, 0) << r.run.err;
  // Has to come before the checks for absent libraries: with empty maps they would all pass and
  // prove nothing.
  ASSERT_THAT(r.maps, HasSubstr("libc.so")) << "the probe wrote no maps";
  EXPECT_THAT(r.maps, Not(HasSubstr("libSDL2")));
  EXPECT_THAT(r.maps, Not(HasSubstr("libX11")));
  EXPECT_THAT(r.maps, Not(HasSubstr("libasound")));
}

INSTANTIATE_TEST_SUITE_P(Runs, HeadlessRunMaps, ::testing::ValuesIn(kHeadlessRuns),
                         [](const auto& info) { return std::string(info.param.name); });

// The opposite case to NoWindowLibrary: a run that does draw must show SDL in its maps, which also
// proves that the probe can see the library when it is loaded.
TEST_F(GameProcess, AnOffScreenScreenshotOpensTheWindowLibrary) {
  ChildOptions o = noDisplay();
  o.env["SDL_VIDEODRIVER"] = std::nullopt;
  MappedRun r = runMapped(game({"--headless", "--scene", "Empty", "--frames", "1", "--size", "128x64", "--screenshot",
                                dir + "/f.png", "--data-dir", dir + "/data"}),
                          o, dir);
  EXPECT_EQ(r.run.code, 0) << r.run.err;
  EXPECT_THAT(r.maps, HasSubstr("libSDL2-2.0.so.0"));
  EXPECT_EQ(pngSize(slurp(dir + "/f.png")), std::make_pair(128, 64));
}

// A library by the right name that lacks the calls (here: the probe itself,
// renamed) is a run without a window, said in one line, not a crash.
TEST_F(GameProcess, AWindowLibraryWithoutItsCallsIsOneLineAndExitTwo) {
  fs::create_directories(dir + "/lib");
  fs::copy_file(IH_MAPS_AT_EXIT_LIB, dir + "/lib/libSDL2-2.0.so.0");
  ChildOptions o = noDisplay();
  o.env["SDL_VIDEODRIVER"] = std::nullopt;
  o.env["LD_LIBRARY_PATH"] = dir + "/lib";
  ChildRun r = runChild(game({"--headless", "--scene", "Empty", "--frames", "1", "--screenshot", dir + "/f.png",
                              "--data-dir", dir + "/data"}),
                        o);
  EXPECT_EQ(r.code, 2) << r.err;
  ASSERT_EQ(r.errLines().size(), 1u) << r.err;
  EXPECT_THAT(r.err, HasSubstr("no off-screen GL context could be made"));
  // The text stops at "SDL_" so that the test does not depend on which call is looked up first.
  EXPECT_THAT(slurp(dir + "/data/log.txt"), HasSubstr("window library: libSDL2-2.0.so.0 has no SDL_"));
  EXPECT_FALSE(fs::exists(dir + "/f.png"));
}

// ---- links --------------------------------------------------------------------------------

TEST_F(GameProcess, AHeadlessRunRecordsALinkAndStartsNoOpener) {
  // An opener on the PATH that leaves a mark if it is ever started.
  fs::create_directories(dir + "/bin");
  // The mark lies outside bin and holds the arguments, so a failure can print the address that was
  // opened.
  std::ofstream(dir + "/bin/xdg-open") << "#!/bin/sh\necho \"$@\" > " << dir << "/opened\n";
  fs::permissions(dir + "/bin/xdg-open", fs::perms::owner_all);
  std::string script = dir + "/rate.script";
  std::ofstream(script) << "wait frames 2\nclick MainMenu/Rate\nwait frames 2\n"
                           "expect log ever \"link recorded, not opened (headless run): https://*\"\n";
  ChildOptions o = noDisplay();
  // The folder with the stub goes first so that it hides a real xdg-open, and the rest of the path
  // is kept for other commands.
  o.env["PATH"] = dir + "/bin:" + std::string(std::getenv("PATH") ? std::getenv("PATH") : "/usr/bin:/bin");
  ChildRun r = runChild(game({"--headless", "--scene", "MainMenu", "--script", script, "--data-dir", dir + "/data"}), o);
  EXPECT_EQ(r.code, 0) << r.err;
  // An opener would be a separate process that may outlive the game, so it gets 100 ms to leave
  // its mark before its absence is checked.
  usleep(100 * 1000);
  EXPECT_FALSE(fs::exists(dir + "/opened")) << slurp(dir + "/opened");
}

// ---- bad data ----------------------------------------------------------------------------

TEST_F(GameProcess, ANumberBeyondADoubleInTheSettingsFileIsOneLineNamingTheFieldAndTheFolder) {
  fs::create_directories(dir + "/assets");
  // The largest double is about 1.8e308, so 1e400 is valid JSON text with no finite value. The
  // other field is well formed, which leaves only one thing to report.
  std::ofstream(dir + "/assets/settings.json") << R"({"firstScene": "Boot", "ads": {"fillRate": 1e400}})";
  ChildOptions o = noDisplay();
  o.env["IRONHAUL_ASSETS"] = dir + "/assets";
  ChildRun r = runChild(game({"--headless", "--frames", "1", "--data-dir", dir + "/data"}), o);
  EXPECT_EQ(r.code, 1);
  // Exit by a signal is ruled out separately, so an uncaught exception that aborts the game cannot
  // pass for a reported error.
  EXPECT_EQ(r.signal, 0);
  EXPECT_EQ(r.err, "ironhaul: " + dir + "/assets/settings.json: field \"ads.fillRate\": number out of range: 1e400\n");
}

TEST_F(GameProcess, ABrokenPrefabOfALaterSceneEndsAHeadlessRunWithItsMessage) {
  // A full copy keeps the real assets untouched and leaves the prefab overwritten next as the only
  // difference.
  fs::copy(IH_DEFAULT_ASSET_DIR, dir + "/assets", fs::copy_options::recursive);
  std::ofstream(dir + "/assets/prefabs/frontend/Background.json")
      << R"({"name": "Background", "components": [{"class": "Image", "fields": {"color": "blue-ish"}}]})";
  ChildOptions o = noDisplay();
  o.env["IRONHAUL_ASSETS"] = dir + "/assets";
  // No --scene is given, so the game has to reach MainMenu by itself, and the 60 seconds bound the
  // run if it never fails.
  ChildRun r = runChild(game({"--headless", "--seconds", "60", "--data-dir", dir + "/data"}), o);
  EXPECT_EQ(r.code, 1);
  EXPECT_EQ(r.err,
            "ironhaul: scene \"MainMenu\" could not be loaded: prefabs/frontend/Background.json: object "
            "\"Background\": field \"Image.color\": wrong type: found a string\n");
}

TEST_F(GameProcess, ALevelPrefabThatDoesNotLoadEndsAHeadlessRunWithItsMessage) {
  fs::copy(IH_DEFAULT_ASSET_DIR, dir + "/assets", fs::copy_options::recursive);
  std::ofstream(dir + "/assets/prefabs/levels/Career1.json") << R"({"name": "Career 1", "children": [{"name": "X", "position": "up"}]})";
  std::string script = dir + "/level1.script";
  // Modes 1 is the career mode, and with level 1 it selects the prefab broken above.
  std::ofstream(script) << "set int Modes 1\nset int \"Level Number\" 1\nwait frames 5\n";
  ChildOptions o = noDisplay();
  o.env["IRONHAUL_ASSETS"] = dir + "/assets";
  ChildRun r = runChild(game({"--headless", "--scene", "GamePlay", "--script", script, "--data-dir", dir + "/data"}), o);
  EXPECT_EQ(r.code, 1);
  // The expected path runs from the scene's own objects down into the prefab, so the message
  // locates the bad object in both.
  EXPECT_THAT(r.err, HasSubstr("ironhaul: scene \"GamePlay\" could not be loaded: prefabs/levels/Career1.json: object "
                               "\"Levels/Level 1/Career 1/X\": field \"position\""));
}

}  // namespace
}  // namespace ih
