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
//   parameters. A damaged or unreadable file is moved aside (renamed with a
//   ".damaged-N" suffix) with one warning line and a fresh store begins.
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
  SavedSettings() = default;
  bool openFile(const std::string& path, std::string& problem);
  bool loadAll(std::string& problem);
  void closeDb();
  void write(const std::string& key, const Entry& e);

  std::map<std::string, Entry> values_;
  std::set<std::string> dirty_;  // keys written since the last commit
  std::string path_;
  sqlite3* db_ = nullptr;
  sqlite3_stmt* upsert_ = nullptr;
  bool commitErrorLogged_ = false;
  SavedSettings* previous_ = nullptr;
};

// Prints every key, one a line: KEY<TAB>int|float<TAB>VALUE, sorted by key.
void printSettings(const SavedSettings& store, FILE* out);

}  // namespace ih
