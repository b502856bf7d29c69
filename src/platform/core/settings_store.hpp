// SavedSettings: the persistent key-value store the game carries between
// scenes and launches.
//
// Contract:
// - Exactly four operations for game code: getInt, setInt, getFloat, setFloat.
//   Values are 32-bit ints and 32-bit floats; keys are compared byte for byte
//   ("Level Number" and "level number" are two keys). An absent key reads 0 or
//   0.0. Nothing is ever deleted.
// - A key holds one value of one type, the type of its last write. Reading it
//   as the other type gives 0 / 0.0: an int is never reinterpreted as a float
//   or the other way round. Writing a key with the other type replaces its
//   value and type and logs one warning line (the game uses one type per key,
//   so this only shows a mistake).
// - Reads come from memory. Writes are visible to the next read at once and
//   are marked dirty; commit() writes every dirty key to the file in ONE
//   transaction. As a System the store commits in endFrame(), so a killed
//   process loses at most the frame in progress; the destructor commits too.
// - The file is an SQLite database (write-ahead log, so a committed frame
//   survives a killed process). Keys and values reach it only as bound
//   parameters. Keys are read back as UTF-8 whatever the file's text encoding.
// - Only a file that is really damaged (not a database, a wrong header, a
//   failed integrity check, another table layout, or a commit the file
//   refuses as corrupt) is moved aside (renamed with a ".damaged-N" suffix),
//   with one warning line; a fresh store begins and receives every value
//   still held (those read before the damage showed, and every write since).
// - A file that cannot be written for now (a full disk, an I/O error, a
//   read-only file or folder) is never moved: the store reads what it can,
//   saveProblem() says why nothing is saved, one error line is logged, and
//   commits try the file again (at most once a second) until one succeeds.
// - Main thread only, like the rest of the frame loop.
// - The most recently opened store that is still alive is current();
//   game code reaches it from anywhere. With none open, current() is a
//   process-wide in-memory store, so a stray call never crashes.
#pragma once

#include <cstdio>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "platform/core/runtime.hpp"

struct sqlite3;
struct sqlite3_stmt;

namespace ih {

class SavedSettings : public System {
 public:
  enum class Type { Int, Float };
  struct Entry {
    std::string key;
    Type type = Type::Int;
    int intValue = 0;
    float floatValue = 0;
  };

  // Opens (or creates) the store file. Never fails: a bad file is moved aside,
  // and if no file can be written at all the store lives in memory only
  // (after one error line).
  static std::unique_ptr<SavedSettings> open(const std::string& path);
  // A store with no file, for tests and tools.
  static std::unique_ptr<SavedSettings> inMemory();
  // Reads the file without creating, changing or moving anything (--prefs).
  // A missing file gives an empty store; a file that cannot be read gives
  // nullptr and the reason in `problem`. The store never writes.
  static std::unique_ptr<SavedSettings> readOnly(const std::string& path, std::string& problem);

  ~SavedSettings() override;
  SavedSettings(const SavedSettings&) = delete;
  SavedSettings& operator=(const SavedSettings&) = delete;

  // The four operations.
  int getInt(const std::string& key) const;
  void setInt(const std::string& key, int value);
  float getFloat(const std::string& key) const;
  void setFloat(const std::string& key, float value);

  // Every key, sorted by key.
  std::vector<Entry> entries() const;
  bool dirty() const { return !dirty_.empty(); }
  bool persistent() const { return db_ != nullptr; }
  // Why writes do not reach the file at the moment ("" while they do).
  const std::string& saveProblem() const { return saveProblem_; }
  const std::string& path() const { return path_; }

  // Writes the dirty keys in one transaction. False (keys stay dirty) if the
  // file refused; the error is logged once until a commit succeeds again.
  bool commit();
  // Commits and closes the file; the store then keeps working in memory.
  void close();

  // System: the end of every frame commits that frame's writes.
  void endFrame() override { commit(); }

  static SavedSettings& current();
  // Makes this store the current one (done by open() and inMemory()).
  void makeCurrent();

 private:
  enum class Outcome { Ok, Damaged, Unavailable };
  SavedSettings() = default;
  Outcome openFile(const std::string& path, std::map<std::string, Entry>& into, std::string& problem);
  void closeDb();
  void write(const std::string& key, const Entry& e);
  int writeDirty(std::string& problem);
  bool retryFile();
  bool replaceDamagedFile(const std::string& why);
  void markAllDirty();

  std::map<std::string, Entry> values_;
  std::set<std::string> dirty_;  // keys written since the last commit
  std::string path_;
  sqlite3* db_ = nullptr;
  sqlite3_stmt* upsert_ = nullptr;
  bool commitErrorLogged_ = false;
  bool readOnly_ = false;
  std::string saveProblem_;
  bool retrying_ = false;  // the file is there but could not be opened for writing
  double lastRetry_ = 0;   // steady clock, seconds
  SavedSettings* previous_ = nullptr;
};

// Prints every key, one a line: KEY<TAB>int|float<TAB>VALUE, sorted by key.
// Tabs, newlines, backslashes and other control bytes in keys are escaped
// (\t, \n, \\, \xHH) so that every key stays on its own line.
void printSettings(const SavedSettings& store, FILE* out);

}  // namespace ih
