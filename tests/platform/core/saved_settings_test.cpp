/*
 * Checks that saved settings keep exact keys, types and values, first in memory and then through
 * the SQLite file behind a store. A write shows at once in the store that took it and reaches the
 * file at the end of a frame or when the store closes; the file tests read it back through a
 * second store, another process or SQLite itself. Opening a store also makes it the current one,
 * so tests that open a peer hand that role back. The rest covers damaged files, refused writes and
 * the folder that holds the settings and the log.
 */
#include "platform/core/settings_store.hpp"

#include <gtest/gtest.h>
#include <sqlite3.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "platform/core/data_folder.hpp"
#include "platform/core/log.hpp"
#include "platform/core/runtime.hpp"
#include "store_fixture.hpp"

// POSIX leaves it to the program to declare this; the spawned children are given the same
// environment.
extern char** environ;

namespace ih {
namespace {

namespace fs = std::filesystem;

using TempFolder = testing::StoreFolder;

// ---- the four operations --------------------------------------------------------

TEST(SavedSettingsMemory, AbsentKeysReadZeroAndWritesShowAtOnce) {
  auto s = SavedSettings::inMemory();
  EXPECT_EQ(s->getInt("Coins"), 0);
  EXPECT_EQ(s->getFloat("Sound Value"), 0.0f);
  s->setInt("Coins", 250);
  EXPECT_EQ(s->getInt("Coins"), 250);
  s->setInt("Coins", INT_MIN);
  EXPECT_EQ(s->getInt("Coins"), INT_MIN);
  s->setFloat("Sound Value", 1.0f);
  EXPECT_EQ(s->getFloat("Sound Value"), 1.0f);
  // A store without a file still counts its writes as uncommitted.
  EXPECT_TRUE(s->dirty());
}

TEST(SavedSettingsMemory, KeysAreComparedExactly) {
  auto s = SavedSettings::inMemory();
  const char* keys[] = {"Level Number", "level number", "LevelNumber", "Level Number ", "Level_Number", ""};
  // The keys get 1 to 6, and all are written before the first is read back. If two were taken for
  // the same key, the later write would show under the earlier one and the number of entries would
  // fall short.
  int v = 1;
  for (const char* k : keys) s->setInt(k, v++);
  v = 1;
  for (const char* k : keys) EXPECT_EQ(s->getInt(k), v++) << '"' << k << '"';
  EXPECT_EQ(s->entries().size(), std::size(keys));
}

TEST(SavedSettingsMemory, IntsAndFloatsAreKeptApart) {
  auto s = SavedSettings::inMemory();
  s->setInt("Modes", 2);
  EXPECT_EQ(s->getFloat("Modes"), 0.0f);  // never reinterpreted
  s->setFloat("Music Value", 1.0f);
  EXPECT_EQ(s->getInt("Music Value"), 0);

  // Starts after the mismatched reads above. The single line counted at the end comes from the
  // write, so reading under the wrong type stays silent.
  LogCapture log;
  s->setFloat("Modes", 0.5f);  // the other type replaces the value, with one warning
  EXPECT_EQ(s->getFloat("Modes"), 0.5f);
  EXPECT_EQ(s->getInt("Modes"), 0);
  EXPECT_TRUE(log.contains("saved setting \"Modes\" changed from int to float"));
  EXPECT_EQ(log.lines().size(), 1u);
}

TEST(SavedSettingsMemory, CurrentIsTheLatestAliveStore) {
  auto a = SavedSettings::inMemory();
  EXPECT_EQ(&SavedSettings::current(), a.get());
  {
    auto b = SavedSettings::inMemory();
    EXPECT_EQ(&SavedSettings::current(), b.get());
    a->makeCurrent();
    EXPECT_EQ(&SavedSettings::current(), a.get());
    // Makes b current again just before it closes, so that its end has to hand the role back to a.
    b->makeCurrent();
  }
  EXPECT_EQ(&SavedSettings::current(), a.get());
  a.reset();
  // With none open, a fallback store still answers.
  SavedSettings::current().setInt("x", 3);
  EXPECT_EQ(SavedSettings::current().getInt("x"), 3);
}

// Sorting goes by character code, which puts "a" after "TimerValue", as capitals come before small
// letters. Floats print as the shortest text that still means the same value: 0.1f gives 0.1, not
// 0.100000001.
TEST(SavedSettingsMemory, PrintsEveryKeySortedWithTypeAndShortestNumber) {
  auto s = SavedSettings::inMemory();
  s->setFloat("Sound Value", 1.0f);
  s->setInt("Level Number", 3);
  s->setFloat("TimerValue", 90.5f);
  s->setFloat("a", 0.1f);
  s->setInt("Coins", -20);
  std::string text = testing::printedSettings(*s);
  EXPECT_EQ(text,
            "Coins\tint\t-20\n"
            "Level Number\tint\t3\n"
            "Sound Value\tfloat\t1\n"
            "TimerValue\tfloat\t90.5\n"
            "a\tfloat\t0.1\n");
}

// ---- the file ---------------------------------------------------------------------

using SavedSettingsFile = TempFolder;

TEST_F(SavedSettingsFile, ValuesSurviveCloseAndReopen) {
  // A key with a quote and SQL text in it has to be stored and found as plain data.
  const std::string nasty = "x'); DROP TABLE saved_settings; --";
  {
    auto s = SavedSettings::open(path);
    ASSERT_TRUE(s->persistent());
    s->setInt("Level Completed", 4);
    s->setInt("level completed", 9);
    s->setFloat("TimerValue", 0.1f);
    // Smaller than the smallest normal float, about 1.18e-38, so it would be lost if tiny values
    // were flushed to zero on the way.
    s->setFloat("tiny", 1e-38f);
    s->setFloat("nan", std::nanf(""));
    s->setInt(nasty, INT_MAX);
  }
  auto s = SavedSettings::open(path);
  EXPECT_EQ(s->getInt("Level Completed"), 4);
  EXPECT_EQ(s->getInt("level completed"), 9);
  EXPECT_EQ(s->getFloat("TimerValue"), 0.1f);  // bit-exact float round trip
  EXPECT_EQ(s->getFloat("tiny"), 1e-38f);
  // NaN is not equal even to itself, so it cannot be compared as the others are.
  EXPECT_TRUE(std::isnan(s->getFloat("nan")));
  EXPECT_EQ(s->getInt(nasty), INT_MAX);
  // The type is saved with the value: after reopening, a float still reads as 0 when asked for as
  // an int.
  EXPECT_EQ(s->getInt("TimerValue"), 0);
  EXPECT_EQ(s->entries().size(), 6u);
}

TEST_F(SavedSettingsFile, CommitsAtTheEndOfEachFrameThatWrote) {
  Runtime rt;
  auto s = SavedSettings::open(path);
  // As a system of the runtime, the store hears when a frame ends and commits then.
  rt.addSystem(s.get());
  struct Writer : Behaviour {
    const char* className() const override { return "Writer"; }
    std::string peerPath;
    int seenByPeerDuringFrame = -1;
    void onFrame() override {
      // The value -1 means not yet run, so the write and the look through the peer happen in the
      // first frame alone.
      if (seenByPeerDuringFrame >= 0) return;
      SavedSettings::current().setInt("Modes", 1);
      // Another reader of the file does not see the write before the frame ends.
      SavedSettings* mine = &SavedSettings::current();
      // Opening the peer makes it the current store. The writer's own store is remembered
      // beforehand and made current again afterwards, or later writes would miss it.
      auto peer = SavedSettings::open(peerPath);
      seenByPeerDuringFrame = peer->getInt("Modes");
      peer.reset();
      mine->makeCurrent();
    }
  };
  auto& w = rt.create("W").add<Writer>();
  w.peerPath = path;
  rt.frame(1.0 / 60);
  // A 0 says that the step ran and the peer found no value; -1 would say that the step did not
  // run.
  EXPECT_EQ(w.seenByPeerDuringFrame, 0);
  EXPECT_FALSE(s->dirty());
  auto peer = SavedSettings::open(path);
  EXPECT_EQ(peer->getInt("Modes"), 1);
  // The store is declared after the runtime and so is destroyed first; the runtime must not keep
  // its address.
  rt.removeSystem(s.get());
}

TEST_F(SavedSettingsFile, KeptAcrossTwoProcesses) {
  pid_t pid;
  // The child program writes the values checked below, so both have to agree on them. The list
  // ends with a null pointer, as posix_spawn requires.
  const char* argv[] = {IH_STORE_CHILD, "write", path.c_str(), nullptr};
  ASSERT_EQ(posix_spawn(&pid, IH_STORE_CHILD, nullptr, nullptr, const_cast<char**>(argv), environ), 0);
  int status = 0;
  ASSERT_EQ(waitpid(pid, &status, 0), pid);
  // Waiting for a clean exit makes sure the child has finished with the file before it is opened
  // here.
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);

  auto s = SavedSettings::open(path);
  EXPECT_EQ(s->getInt("Level Number"), 7);
  EXPECT_EQ(s->getInt("level number"), -3);
  EXPECT_EQ(s->getFloat("Sound Value"), 0.25f);
  EXPECT_EQ(s->getFloat("TimerValue"), 1234.5678f);
}

TEST_F(SavedSettingsFile, KillDuringABurstKeepsEveryCompletedFrame) {
  int pipeFds[2];
  ASSERT_EQ(pipe(pipeFds), 0);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // The child's standard output becomes the pipe, which carries a "committed N" line for the
  // frames it has finished.
  posix_spawn_file_actions_adddup2(&actions, pipeFds[1], STDOUT_FILENO);
  posix_spawn_file_actions_addclose(&actions, pipeFds[0]);
  pid_t pid;
  const char* argv[] = {IH_STORE_CHILD, "frames", path.c_str(), nullptr};
  ASSERT_EQ(posix_spawn(&pid, IH_STORE_CHILD, &actions, nullptr, const_cast<char**>(argv), environ), 0);
  posix_spawn_file_actions_destroy(&actions);
  // As long as this process held a write end, the reads below would not reach end of file after
  // the child's death and would block.
  close(pipeFds[1]);

  // Let it commit a few hundred frames, then kill it mid-burst.
  FILE* out = fdopen(pipeFds[0], "r");
  ASSERT_NE(out, nullptr);
  int last = -1, n = 0;
  char line[64];
  while (last < 300 && std::fgets(line, sizeof line, out))
    if (std::sscanf(line, "committed %d", &n) == 1) last = n;
  ASSERT_GE(last, 300) << "the child stopped early";
  ASSERT_EQ(kill(pid, SIGKILL), 0);
  int status = 0;
  ASSERT_EQ(waitpid(pid, &status, 0), pid);
  ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);
  // Lines printed before the kill may still be in the pipe. They must be counted too, or last
  // would be too low and the upper bound below would fail.
  while (std::fgets(line, sizeof line, out))
    if (std::sscanf(line, "committed %d", &n) == 1) last = n;
  std::fclose(out);

  LogCapture log;
  auto s = SavedSettings::open(path);
  // The message is built only when the check fails, so front() is not called on an empty list.
  EXPECT_TRUE(log.lines().empty()) << "the file should not be damaged: " << log.texts().front();
  int counter = s->getInt("counter");
  // Every frame reported as ended is there; at most the one in flight may also be.
  EXPECT_GE(counter, last);
  // The kill can fall between a commit and its printed line: with "committed 312" as the last
  // line, the file may hold 312 or 313.
  EXPECT_LE(counter, last + 1);
  for (int i = 0; i <= counter; ++i) ASSERT_EQ(s->getInt("k" + std::to_string(i)), i) << "frame " << i;
  // A frame is all or nothing.
  EXPECT_EQ(s->getInt("k" + std::to_string(counter + 1)), 0);
  // The pad keys must all carry the number of the last frame; a mixture would mean that part of a
  // frame was written.
  for (int j = 0; j < 8; ++j) EXPECT_EQ(s->getInt("pad" + std::to_string(j)), counter);
}

struct DamagedCase {
  const char* name;
  void (*make)(const std::string& path);
  // Whether the file moved aside must match the damaged one byte for byte.
  bool keepsBytes;
};

void garbageBytes(const std::string& path) {
  std::ofstream out(path, std::ios::binary);
  // A fixed formula, so each run damages the file in the same way.
  for (int i = 0; i < 4096; ++i) out.put(static_cast<char>((i * 7919 + 13) & 0xff));
}

void truncatedStore(const std::string& path) {
  {
    auto s = SavedSettings::open(path);
    // Enough keys that half the file cannot hold them. The store is closed before the cut, so
    // nothing writes the missing part back.
    for (int i = 0; i < 2000; ++i) s->setInt("key number " + std::to_string(i), i);
  }
  std::filesystem::resize_file(path, std::filesystem::file_size(path) / 2);
}

// Valid for SQLite itself, so the damage shows only when the table's columns are looked at.
void foreignTable(const std::string& path) {
  // A database whose table of that name has other columns.
  sqlite3* db = nullptr;
  sqlite3_open(path.c_str(), &db);
  sqlite3_exec(db, "CREATE TABLE saved_settings(name TEXT, amount INTEGER)", nullptr, nullptr, nullptr);
  sqlite3_close(db);
}

// A real store whose key index has lost one key: the table row is there but
// the index no longer points at it, so a write of that key would add a row.
void brokenKeyIndex(const std::string& path) {
  {
    auto s = SavedSettings::open(path);
    s->setInt("Coins", 5);
    s->setInt("Level Number", 3);
    s->setInt("Modes", 1);
  }  // closing the last connection folds the log into the file
  sqlite3* db = nullptr;
  sqlite3_open(path.c_str(), &db);
  sqlite3_stmt* q = nullptr;
  sqlite3_prepare_v2(db,
                     "SELECT rootpage, (SELECT page_size FROM pragma_page_size) FROM sqlite_master "
                     "WHERE type = 'index' AND tbl_name = 'saved_settings'",
                     -1, &q, nullptr);
  ASSERT_EQ(sqlite3_step(q), SQLITE_ROW);
  long long page = sqlite3_column_int64(q, 0), pageSize = sqlite3_column_int64(q, 1);
  sqlite3_finalize(q);
  sqlite3_close(db);
  // Opened for both reading and writing, which changes bytes in place and does not empty the file.
  std::fstream f(path, std::ios::in | std::ios::out | std::ios::binary);
  std::string bytes(static_cast<size_t>(pageSize), '\0');
  // SQLite numbers pages from 1, so page 3 of 4096 bytes begins at 8192. Three short keys fit in
  // the root page, so the key is found there.
  f.seekg((page - 1) * pageSize);
  f.read(bytes.data(), pageSize);
  size_t at = bytes.find("Modes");
  ASSERT_NE(at, std::string::npos);
  // Offset 4 is the final "s" of "Modes". The new letter keeps the length and the sort order, so
  // the page is still well formed and just the lookup of that key fails.
  f.seekp((page - 1) * pageSize + static_cast<long long>(at) + 4);
  f.put('t');  // the index now holds "Modet"
}

void directoryInTheWay(const std::string& path) { std::filesystem::create_directory(path); }

class DamagedFile : public TempFolder, public ::testing::WithParamInterface<DamagedCase> {};

TEST_P(DamagedFile, IsMovedAsideAndAFreshStoreBegins) {
  GetParam().make(path);
  // Read before the store opens the path and moves the file; a directory has no bytes to compare.
  std::string before = fs::is_regular_file(path) ? readFile(path) : "";
  // Begins after the damage is done, so anything logged by the stores opened to prepare the file
  // is left out.
  LogCapture log;
  {
    auto s = SavedSettings::open(path);
    ASSERT_EQ(log.lines().size(), 1u);
    EXPECT_EQ(log.lines()[0].level, LogLevel::Warning);
    const std::string aside = path + ".damaged-1";
    // A result of 0 means that the text begins with this sentence, not merely that it contains it.
    EXPECT_EQ(log.lines()[0].text.find("saved settings file " + path + " is damaged or unreadable"), 0u)
        << log.lines()[0].text;
    EXPECT_NE(log.lines()[0].text.find("moved it to " + aside), std::string::npos) << log.lines()[0].text;
    ASSERT_TRUE(fs::exists(aside));
    // Opening a database rewrites its header, so only non-databases keep every byte.
    if (GetParam().keepsBytes) {
      EXPECT_TRUE(readFile(aside) == before) << "the damaged file was not kept as it was";
    }
    EXPECT_TRUE(s->persistent());
    EXPECT_TRUE(s->entries().empty());
    s->setInt("First Time Play", 1);
  }
  // The fresh store must be a sound file as well: it opens again with its value, and the count of
  // one line below shows no second warning.
  auto again = SavedSettings::open(path);
  EXPECT_EQ(again->getInt("First Time Play"), 1);
  EXPECT_EQ(log.lines().size(), 1u);
}

INSTANTIATE_TEST_SUITE_P(Files, DamagedFile,
                         ::testing::Values(DamagedCase{"GarbageBytes", garbageBytes, true},
                                           DamagedCase{"TruncatedStore", truncatedStore, false},
                                           DamagedCase{"ForeignTable", foreignTable, false},
                                           DamagedCase{"BrokenKeyIndex", brokenKeyIndex, false},
                                           DamagedCase{"DirectoryInTheWay", directoryInTheWay, false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(SavedSettingsFile, AWriteAfterABrokenKeyIndexLeavesOneRowForTheKey) {
  brokenKeyIndex(path);
  {
    auto s = SavedSettings::open(path);
    s->setInt("Modes", 2);
  }
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
  sqlite3_stmt* q = nullptr;
  // NOT INDEXED makes SQLite scan the table itself. A count through the key index could miss the
  // very row this test is looking for.
  sqlite3_prepare_v2(db, "SELECT count(*) FROM saved_settings NOT INDEXED WHERE key = 'Modes'", -1, &q, nullptr);
  ASSERT_EQ(sqlite3_step(q), SQLITE_ROW);
  EXPECT_EQ(sqlite3_column_int(q, 0), 1);
  sqlite3_finalize(q);
  sqlite3_close(db);
  EXPECT_EQ(SavedSettings::open(path)->getInt("Modes"), 2);
}

// Another connection makes the file refuse every write of the store (as a
// full disk or a locked file would), without touching the store itself.
class RefusingFile : public TempFolder {
 protected:
  // The trigger is stored in the database file, so it also stops inserts made by the store's own
  // connection, until it is dropped.
  void refuseWrites(bool on) {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
    const char* sql = on ? "CREATE TRIGGER refuse BEFORE INSERT ON saved_settings "
                           "BEGIN SELECT RAISE(ABORT, 'writes refused'); END"
                         : "DROP TRIGGER refuse";
    EXPECT_EQ(sqlite3_exec(db, sql, nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
    sqlite3_close(db);
  }
  int refusals(const LogCapture& log) const {
    return log.count("saved settings not written to " + path + ": writes refused");
  }
};

TEST_F(RefusingFile, ARefusedCommitIsLoggedOnceKeepsTheWritesAndTheNextGoodCommitSavesThem) {
  Runtime rt;
  auto s = SavedSettings::open(path);
  ASSERT_TRUE(s->persistent());
  rt.addSystem(s.get());
  struct Writer : Behaviour {
    const char* className() const override { return "Writer"; }
    int n = 0;
    void onFrame() override { SavedSettings::current().setInt("counter", ++n); }
  };
  Writer& w = rt.create("W").add<Writer>();
  rt.frame(1.0 / 60);
  refuseWrites(true);
  LogCapture log;
  // Five refused commits in a row give a single line in the log.
  for (int i = 0; i < 5; ++i) rt.frame(1.0 / 60);
  EXPECT_EQ(refusals(log), 1);
  EXPECT_EQ(log.lines().size(), 1u);
  EXPECT_EQ(log.lines()[0].level, LogLevel::Error);
  EXPECT_TRUE(s->dirty());
  // One good frame and five refused ones make 6. The next frame writes 7, and that is what the
  // file holds once writes are allowed again.
  EXPECT_EQ(s->getInt("counter"), 6);  // reads keep coming from memory

  refuseWrites(false);
  rt.frame(1.0 / 60);
  EXPECT_FALSE(s->dirty());
  EXPECT_EQ(SavedSettings::open(path)->getInt("counter"), 7);
  // Opening the second store took over the role of current; the Writer's next frames must go to s
  // again.
  s->makeCurrent();

  // Refused again after a good commit: logged again, once.
  refuseWrites(true);
  // Three more refusals add one line, making two in total: the good commit in between ended the
  // silence.
  for (int i = 0; i < 3; ++i) rt.frame(1.0 / 60);
  EXPECT_EQ(refusals(log), 2);
  refuseWrites(false);
  rt.destroy(w);
  // Runs with writes allowed, so the last refused values are saved and the Writer's removal is
  // carried out before the store leaves the runtime.
  rt.frame(1.0 / 60);
  rt.removeSystem(s.get());
}

TEST_F(SavedSettingsFile, SecondDamageGetsItsOwnSuffix) {
  writeFile(path, "first garbage, not a database at all................................................");
  SavedSettings::open(path).reset();
  // The path is free again because the first file was moved aside; the second finds suffix 1 taken
  // and gets 2.
  writeFile(path, "second garbage, not a database either..............................................");
  SavedSettings::open(path).reset();
  EXPECT_EQ(readFile(path + ".damaged-1").substr(0, 5), "first");
  EXPECT_EQ(readFile(path + ".damaged-2").substr(0, 6), "second");
}

TEST_F(SavedSettingsFile, UnwritableFolderFallsBackToMemory) {
  LogCapture log;
  auto s = SavedSettings::open(dir + "/no/such/folder/settings.db");
  EXPECT_FALSE(s->persistent());
  s->setInt("Coins", 5);
  EXPECT_EQ(s->getInt("Coins"), 5);
  // Succeeds although there is no file to write, so callers need not treat a memory store
  // differently.
  EXPECT_TRUE(s->commit());
  ASSERT_EQ(log.lines().size(), 1u);
  EXPECT_EQ(log.lines()[0].level, LogLevel::Error);
}

// ---- the data folder and the log file ---------------------------------------------

class EnvGuard {
 public:
  // Remembers whether the variable was set at all, since one set to nothing and one not set must
  // be restored differently. The name is kept as a pointer and must outlive the guard.
  explicit EnvGuard(const char* name) : name_(name) {
    if (const char* v = std::getenv(name)) saved_ = v, had_ = true;
  }
  ~EnvGuard() { had_ ? setenv(name_, saved_.c_str(), 1) : unsetenv(name_); }

 private:
  const char* name_;
  std::string saved_;
  bool had_ = false;
};

using DataFolder = TempFolder;

TEST_F(DataFolder, OverrideThenXdgThenHome) {
  // Taken before the first change, so the real values return even if a check ends the test early.
  EnvGuard xdg("XDG_DATA_HOME"), home("HOME");
  setenv("XDG_DATA_HOME", (dir + "/xdg").c_str(), 1);
  setenv("HOME", (dir + "/home").c_str(), 1);
  EXPECT_EQ(resolveDataFolder(dir + "/given/deep"), dir + "/given/deep");
  EXPECT_EQ(resolveDataFolder(""), dir + "/xdg/ironhaul");
  // A relative path in this variable is ignored, as the XDG rules ask, and the choice falls to
  // HOME.
  setenv("XDG_DATA_HOME", "relative/ignored", 1);
  EXPECT_EQ(resolveDataFolder(""), dir + "/home/.local/share/ironhaul");
  unsetenv("XDG_DATA_HOME");
  EXPECT_EQ(resolveDataFolder(""), dir + "/home/.local/share/ironhaul");
  // Resolving also creates the folder, with the missing ones above it.
  for (const char* made : {"/given/deep", "/xdg/ironhaul", "/home/.local/share/ironhaul"})
    EXPECT_TRUE(fs::is_directory(dir + made)) << made;
}

TEST_F(DataFolder, FolderThatCannotBeMadeGivesEmptyAndAMemoryStore) {
  writeFile(dir + "/file", "x");
  LogCapture log;
  // A plain file stands where a folder would be needed, so the subfolder cannot be made.
  std::string folder = resolveDataFolder(dir + "/file/sub");
  EXPECT_EQ(folder, "");
  EXPECT_EQ(log.lines().size(), 1u);
  // With no folder the game still gets a working store, though nothing is kept, and no log file is
  // opened.
  auto s = openSavedSettings(folder);
  EXPECT_FALSE(s->persistent());
  EXPECT_FALSE(openRunLog(folder));
}

TEST_F(DataFolder, StoreAndLogLiveInTheFolderAndTheLogIsNewEachRun) {
  {
    auto s = openSavedSettings(dir);
    s->setInt("Coins", 1);
  }
  EXPECT_TRUE(fs::exists(dir + "/settings.db"));
  ASSERT_TRUE(openRunLog(dir));
  debugLog("first run");
  logsink::closeFile();
  ASSERT_TRUE(openRunLog(dir));
  debugLog("Level Number 3");
  errorLog("bad");
  logsink::closeFile();
  // The first run's line is absent from the new log, and errorLog puts "error: " before its text.
  EXPECT_EQ(readFile(dir + "/log.txt"), "Level Number 3\nerror: bad\n");
}

}  // namespace
}  // namespace ih
