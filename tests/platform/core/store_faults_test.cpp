// The store under faults that are not damage (a full disk), damage that
// only shows late (a wrong header byte, another table layout, a file broken
// while the game runs), another text encoding, and the read-only view.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>

#include "platform/core/log.hpp"
#include "platform/core/settings_store.hpp"
#include "store_fixture.hpp"
#include "support/child_process.hpp"

namespace ih {
namespace {

namespace fs = std::filesystem;

// Public members let the damage makers below, which are plain functions, build a store through a
// reference to the running test.
class StoreFaults : public testing::StoreFolder {
 public:
  // A store as the game leaves it: a few values, closed cleanly.
  void savedProgress() {
    // There is no commit here: the values reach the file when `s` goes out of scope, and the tests
    // that call this read them back from a new store.
    auto s = SavedSettings::open(path);
    s->setInt("Level Completed", 5);
    s->setFloat("Sound Value", 0.25f);
  }
  // Works through a connection of its own, so it can write layouts and damage that SavedSettings
  // is not asked for. A failed ASSERT leaves only this helper, and the calling test goes on.
  void sql(const std::string& statements) {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
    char* msg = nullptr;
    EXPECT_EQ(sqlite3_exec(db, statements.c_str(), nullptr, nullptr, &msg), SQLITE_OK) << (msg ? msg : "");
    // The message is allocated by SQLite and must go back through its own free, which accepts the
    // null left by a successful run.
    sqlite3_free(msg);
    sqlite3_close(db);
  }
  // Compares names, not contents: a file made, removed or renamed shows up, a rewritten one does
  // not.
  std::set<std::string> files() const {
    std::set<std::string> names;
    for (auto& e : fs::directory_iterator(dir)) names.insert(e.path().filename().string());
    return names;
  }
};

// ---- a full disk is not damage ---------------------------------------------------

TEST_F(StoreFaults, AFullDiskAtStartKeepsTheFileRunsOnWhatItReadAndSavesOnceThereIsRoom) {
  savedProgress();
  testing::ChildRun r = testing::runChild({IH_STORE_CHILD, "fulldisk", path});
  ASSERT_EQ(r.code, 0) << r.err;
  EXPECT_NE(r.out.find("read Level Completed 5\n"), std::string::npos) << r.out;
  // One search string spanning four lines also pins their order: the refusal comes first, then the
  // save, and only then is the problem cleared.
  EXPECT_NE(r.out.find("problem said\ncommit while full refused\ncommit with room saved\nproblem none\n"),
            std::string::npos)
      << r.out;
  // Said once, as a problem of saving, never as damage.
  EXPECT_NE(r.err.find("progress cannot be saved"), std::string::npos) << r.err;
  EXPECT_EQ(r.err.find("damaged"), std::string::npos) << r.err;
  EXPECT_FALSE(fs::exists(path + ".damaged-1"));
  auto s = SavedSettings::open(path);
  EXPECT_EQ(s->getInt("Level Completed"), 5);
  EXPECT_EQ(s->getFloat("Sound Value"), 0.25f);
  // savedProgress writes no coins, so the 9 can only have come from the child's commit once there
  // was room.
  EXPECT_EQ(s->getInt("Coins"), 9);
}

// ---- damage the first look does not see --------------------------------------------

struct LateDamage {
  const char* name;
  void (*make)(StoreFaults& t);
};

// Opening for both reading and writing keeps the rest of the file, but needs it to exist, hence
// the save first. Only byte 18 changes; the read version in byte 19 stays valid, so the values can
// still be rescued.
void headerWriteVersion(StoreFaults& t) {
  t.savedProgress();
  std::fstream f(t.path, std::ios::in | std::ios::out | std::ios::binary);
  f.seekp(18);
  f.put(static_cast<char>(7));  // a write version no program knows: the file reads, but refuses writes
}

// The extra column has no default, so an insert that names only key, type and value fails, while
// reading those three works.
void extraRequiredColumn(StoreFaults& t) {
  t.sql("CREATE TABLE saved_settings(key TEXT PRIMARY KEY NOT NULL, type TEXT NOT NULL, value, "
        "origin TEXT NOT NULL);"
        "INSERT INTO saved_settings VALUES('Level Completed', 'int', 5, 'old');"
        "INSERT INTO saved_settings VALUES('Sound Value', 'float', 0.25, 'old');");
}

class LateDamageTest : public StoreFaults, public ::testing::WithParamInterface<LateDamage> {};

TEST_P(LateDamageTest, IsMovedAsideAndWhatItHeldGoesIntoAFreshStoreThatSaves) {
  GetParam().make(*this);
  LogCapture log;
  {
    auto s = SavedSettings::open(path);
    // Checked straight after opening, before any value is set: the damage has to be found by the
    // open itself, not by the first commit.
    ASSERT_EQ(log.lines().size(), 1u);
    EXPECT_EQ(log.lines()[0].level, LogLevel::Warning);
    EXPECT_NE(log.lines()[0].text.find("moved it to " + path + ".damaged-1"), std::string::npos)
        << log.lines()[0].text;
    EXPECT_EQ(s->getInt("Level Completed"), 5);
    EXPECT_EQ(s->getFloat("Sound Value"), 0.25f);
    s->setInt("Coins", 3);
    EXPECT_TRUE(s->commit());
    EXPECT_EQ(s->saveProblem(), "");
  }
  auto again = SavedSettings::open(path);
  EXPECT_EQ(again->getInt("Level Completed"), 5);
  EXPECT_EQ(again->getFloat("Sound Value"), 0.25f);
  EXPECT_EQ(again->getInt("Coins"), 3);
  // Still the one line from the first open, so the fresh store opened without a complaint.
  EXPECT_EQ(log.lines().size(), 1u);
}

// The names become part of the test names, so they must be unique and hold only letters, digits
// and underscores.
INSTANTIATE_TEST_SUITE_P(Files, LateDamageTest,
                         ::testing::Values(LateDamage{"HeaderWriteVersion", headerWriteVersion},
                                           LateDamage{"ExtraRequiredColumn", extraRequiredColumn}),
                         [](const auto& info) { return std::string(info.param.name); });

// The store stays open while a second connection breaks the file. Raising schema_version makes the
// open connection read the schema again; otherwise it could go on using the root page it has
// cached. Only the coins change after the first commit, so finding the other two values later
// shows that the whole memory was written.
TEST_F(StoreFaults, AFileDamagedWhileTheGameRunsIsReplacedByEverythingInMemoryAtTheNextCommit) {
  auto s = SavedSettings::open(path);
  s->setInt("Level Completed", 5);
  s->setFloat("Sound Value", 0.25f);
  ASSERT_TRUE(s->commit());
  // Another program breaks the file under the game: the key index now
  // points past the end of the file.
  sql("PRAGMA writable_schema=ON;"
      "UPDATE sqlite_master SET rootpage = 9999 WHERE type = 'index' AND tbl_name = 'saved_settings';"
      "PRAGMA schema_version = 1000;");
  LogCapture log;
  s->setInt("Coins", 3);
  EXPECT_TRUE(s->commit());
  ASSERT_EQ(log.lines().size(), 1u);
  EXPECT_EQ(log.lines()[0].level, LogLevel::Warning);
  EXPECT_NE(log.lines()[0].text.find("is damaged"), std::string::npos) << log.lines()[0].text;
  EXPECT_TRUE(fs::exists(path + ".damaged-1"));
  s.reset();
  auto again = SavedSettings::open(path);
  EXPECT_EQ(again->getInt("Level Completed"), 5);
  EXPECT_EQ(again->getFloat("Sound Value"), 0.25f);
  EXPECT_EQ(again->getInt("Coins"), 3);
}

// ---- text encodings ----------------------------------------------------------------

TEST_F(StoreFaults, AStoreInUtf16ReadsItsKeysAndTakesNewOnes) {
  sql("PRAGMA encoding = 'UTF-16le';"
      "CREATE TABLE saved_settings(key TEXT PRIMARY KEY NOT NULL, type TEXT NOT NULL, value);"
      "INSERT INTO saved_settings VALUES('Level Completed', 'int', 5);"
      "INSERT INTO saved_settings VALUES('Sound Value', 'float', 0.25);"
      "INSERT INTO saved_settings VALUES('Fahrzeug \xc3\xbc', 'int', 2);");
  {
    auto s = SavedSettings::open(path);
    EXPECT_EQ(s->getInt("Level Completed"), 5);
    EXPECT_EQ(s->getFloat("Sound Value"), 0.25f);
    EXPECT_EQ(s->getInt("Fahrzeug \xc3\xbc"), 2);
    EXPECT_EQ(s->entries().size(), 3u);
    s->setInt("Level Completed", 6);
  }
  auto again = SavedSettings::open(path);
  EXPECT_EQ(again->getInt("Level Completed"), 6);
  // Still three: the changed level replaced its row, so the key was matched across the encodings
  // instead of being added twice.
  EXPECT_EQ(again->entries().size(), 3u);
}

// ---- the read-only view --------------------------------------------------------------

TEST_F(StoreFaults, ReadOnlyChangesNothingAndNeverMovesADamagedFile) {
  std::string problem;
  // Missing: an empty store, and nothing is made.
  auto none = SavedSettings::readOnly(path, problem);
  ASSERT_NE(none, nullptr);
  EXPECT_TRUE(none->entries().empty());
  EXPECT_TRUE(files().empty());
  none.reset();

  savedProgress();
  auto before = files();
  {
    auto s = SavedSettings::readOnly(path, problem);
    ASSERT_NE(s, nullptr) << problem;
    EXPECT_EQ(s->getInt("Level Completed"), 5);
    s->setInt("Coins", 1);  // kept in memory, never written
    EXPECT_TRUE(s->commit());
  }
  EXPECT_EQ(files(), before);
  // The file names cannot show a changed row, so a normal open looks inside; a missing key reads
  // as 0.
  EXPECT_EQ(SavedSettings::open(path)->getInt("Coins"), 0);

  // The temporary stream closes at the end of this statement, so all 4096 bytes are on file before
  // the next open. They lack the SQLite header, so this is no database.
  std::ofstream(path, std::ios::binary | std::ios::trunc) << std::string(4096, 'x');
  before = files();
  // Unlike a missing file, which gives an empty store, an unreadable one gives null and a reason.
  EXPECT_EQ(SavedSettings::readOnly(path, problem), nullptr);
  EXPECT_NE(problem, "");
  EXPECT_EQ(files(), before);
}

TEST(SavedSettingsPrint, KeysWithTabsNewlinesAndBackslashesStayOnOneLine) {
  auto s = SavedSettings::inMemory();
  s->setInt("a\tb", 1);
  s->setInt("two\nlines", 2);
  s->setInt("back\\slash", 3);
  // The explicit length keeps the key whole, since a plain literal would end at the zero byte: 3
  // letters, the zero, 4 letters and the bell make 9.
  s->setInt(std::string("nul\0bell\a", 9), 4);
  std::string text = testing::printedSettings(*s);
  // Lines come sorted by key, not in the order set. Tab also separates the fields, so one inside a
  // key must be escaped; control characters without a short form become \x and two hex digits.
  EXPECT_EQ(text,
            "a\\tb\tint\t1\n"
            "back\\\\slash\tint\t3\n"
            "nul\\x00bell\\x07\tint\t4\n"
            "two\\nlines\tint\t2\n");
}

}  // namespace
}  // namespace ih
