#include "platform/core/settings_store.hpp"

#include <sqlite3.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <limits>
#include <system_error>

#include "platform/core/log.hpp"

namespace ih {

namespace {

// Alive stores in the order they became current; the last one is current().
std::vector<SavedSettings*>& aliveStores() {
  static std::vector<SavedSettings*> stores;
  return stores;
}

const char* typeText(SavedSettings::Type t) { return t == SavedSettings::Type::Int ? "int" : "float"; }

int exec(sqlite3* db, const char* sql, std::string& problem) {
  char* msg = nullptr;
  int rc = sqlite3_exec(db, sql, nullptr, nullptr, &msg);
  if (rc == SQLITE_OK) return rc;
  problem = msg ? msg : sqlite3_errmsg(db);
  sqlite3_free(msg);
  return sqlite3_extended_errcode(db) ? sqlite3_extended_errcode(db) : rc;
}

// Results that say the bytes of the file are wrong, as opposed to the disk,
// the folder or another program standing in the way.
bool damagedCode(int rc) {
  rc &= 0xff;
  return rc == SQLITE_CORRUPT || rc == SQLITE_NOTADB || rc == SQLITE_FORMAT;
}

double steadySeconds() {
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

constexpr double kRetrySeconds = 1.0;

// The first 100 bytes of a database file name its format; SQLite opens a
// file whose write-version byte it does not know as read-only, which would
// refuse every commit without calling the file damaged.
bool headerLooksDamaged(const std::string& path, std::string& problem) {
  std::ifstream in(path, std::ios::binary);
  char h[100];
  if (!in.read(h, sizeof h)) return false;  // empty or short: SQLite itself judges it
  if (std::memcmp(h, "SQLite format 3", 16) != 0) {
    problem = "file is not a database";
    return true;
  }
  auto known = [](char v) { return v == 1 || v == 2; };
  if (!known(h[18]) || !known(h[19])) {
    problem = "unknown file format version in the header";
    return true;
  }
  return false;
}

// Reads key, type and value rows of an open database into `into`.
int loadRows(sqlite3* db, std::map<std::string, SavedSettings::Entry>& into, std::string& problem) {
  using Type = SavedSettings::Type;
  sqlite3_stmt* q = nullptr;
  if (sqlite3_prepare_v2(db, "SELECT key, type, value FROM saved_settings", -1, &q, nullptr) != SQLITE_OK) {
    problem = sqlite3_errmsg(db);
    return sqlite3_extended_errcode(db);
  }
  int rc;
  while ((rc = sqlite3_step(q)) == SQLITE_ROW) {
    SavedSettings::Entry e;
    // As UTF-8 text: a store made with another text encoding keeps its keys.
    const unsigned char* k = sqlite3_column_text(q, 0);
    e.key.assign(k ? reinterpret_cast<const char*>(k) : "", static_cast<size_t>(sqlite3_column_bytes(q, 0)));
    const char* t = reinterpret_cast<const char*>(sqlite3_column_text(q, 1));
    std::string type = t ? t : "";
    if (type == "int") {
      long long v = sqlite3_column_int64(q, 2);
      e.type = Type::Int;
      e.intValue = static_cast<int>(std::clamp<long long>(v, std::numeric_limits<int>::min(),
                                                          std::numeric_limits<int>::max()));
    } else if (type == "float") {
      e.type = Type::Float;
      // SQLite keeps NaN as NULL.
      e.floatValue = sqlite3_column_type(q, 2) == SQLITE_NULL ? std::numeric_limits<float>::quiet_NaN()
                                                               : static_cast<float>(sqlite3_column_double(q, 2));
    } else {
      continue;  // not a row this store wrote; leave it be
    }
    into[e.key] = e;
  }
  if (rc != SQLITE_DONE) {
    problem = sqlite3_errmsg(db);
    rc = sqlite3_extended_errcode(db);
  } else {
    rc = SQLITE_OK;
  }
  sqlite3_finalize(q);
  return rc;
}

// The table's layout: exactly key (the primary key), type and value. Another
// layout (an older or foreign program's) would refuse or mangle our writes.
// `readable` tells whether the three columns are there to read from.
bool layoutIsOurs(sqlite3* db, bool& readable, std::string& problem) {
  sqlite3_stmt* q = nullptr;
  readable = false;
  if (sqlite3_prepare_v2(db, "SELECT name, pk FROM pragma_table_info('saved_settings')", -1, &q, nullptr) !=
      SQLITE_OK) {
    problem = sqlite3_errmsg(db);
    return false;
  }
  std::vector<std::pair<std::string, int>> columns;
  while (sqlite3_step(q) == SQLITE_ROW) {
    const char* n = reinterpret_cast<const char*>(sqlite3_column_text(q, 0));
    columns.emplace_back(n ? n : "", sqlite3_column_int(q, 1));
  }
  sqlite3_finalize(q);
  int found = 0;
  for (auto& [name, pk] : columns) found += name == "key" || name == "type" || name == "value";
  readable = found == 3;
  bool ours = columns.size() == 3 && readable && columns[0] == std::make_pair(std::string("key"), 1);
  if (!ours) problem = "the saved_settings table has another layout";
  return ours;
}

// Reads what a file still holds without writing to it: first through its
// write-ahead log, then (when even that needs a write, as on a full disk)
// the main file alone. Only a file that passes the integrity check counts.
// Without a log beside the file the main file is all there is, and reading
// it as unchanging creates no files next to it.
bool salvage(const std::string& path, std::map<std::string, SavedSettings::Entry>& into) {
  std::error_code ec;
  bool hasLog = std::filesystem::exists(path + "-wal", ec);
  std::vector<const char*> modes = {"?mode=ro&immutable=1"};
  if (hasLog) modes.insert(modes.begin(), "?mode=ro");
  for (const char* mode : modes) {
    std::string uri = "file:";
    for (char c : path) {
      if (c == '?' || c == '#' || c == '%') {
        char buf[4];
        std::snprintf(buf, sizeof buf, "%%%02X", static_cast<unsigned char>(c));
        uri += buf;
      } else {
        uri += c;
      }
    }
    uri += mode;
    sqlite3* db = nullptr;
    bool ok = sqlite3_open_v2(uri.c_str(), &db, SQLITE_OPEN_READONLY | SQLITE_OPEN_URI, nullptr) == SQLITE_OK;
    std::string problem;
    sqlite3_stmt* check = nullptr;
    ok = ok && sqlite3_prepare_v2(db, "PRAGMA integrity_check", -1, &check, nullptr) == SQLITE_OK &&
         sqlite3_step(check) == SQLITE_ROW && sqlite3_column_text(check, 0) &&
         std::string(reinterpret_cast<const char*>(sqlite3_column_text(check, 0))) == "ok";
    sqlite3_finalize(check);
    bool readable = false;
    std::map<std::string, SavedSettings::Entry> rows;
    if (ok) layoutIsOurs(db, readable, problem);
    ok = ok && readable && loadRows(db, rows, problem) == SQLITE_OK;
    sqlite3_close(db);
    if (ok) {
      into = std::move(rows);
      return true;
    }
  }
  return false;
}

// Renames `path` (and the journal files that belong to it) out of the way.
// Returns the new name of the main file, or "" if it could not be moved.
std::string moveAside(const std::string& path) {
  namespace fs = std::filesystem;
  std::error_code ec;
  std::string target;
  for (int n = 1; n < 1000; ++n) {
    std::string candidate = path + ".damaged-" + std::to_string(n);
    if (!fs::exists(candidate, ec) && !fs::exists(candidate + "-wal", ec)) {
      target = candidate;
      break;
    }
  }
  if (target.empty()) return "";
  fs::rename(path, target, ec);
  if (ec) return "";
  // A log left by the old file must not be replayed into the fresh one.
  for (const char* suffix : {"-wal", "-journal"}) {
    if (fs::exists(path + suffix, ec)) fs::rename(path + suffix, target + suffix, ec);
  }
  fs::remove(path + "-shm", ec);
  return target;
}

}  // namespace

std::unique_ptr<SavedSettings> SavedSettings::inMemory() {
  std::unique_ptr<SavedSettings> s(new SavedSettings());
  s->makeCurrent();
  return s;
}

std::unique_ptr<SavedSettings> SavedSettings::readOnly(const std::string& path, std::string& problem) {
  std::unique_ptr<SavedSettings> s(new SavedSettings());
  s->readOnly_ = true;
  s->path_ = path;
  std::error_code ec;
  auto status = std::filesystem::status(path, ec);
  if (!std::filesystem::exists(status)) {
    s->makeCurrent();
    return s;
  }
  if (!std::filesystem::is_regular_file(status)) {
    problem = path + " is not a file";
    return nullptr;
  }
  if (headerLooksDamaged(path, problem)) return nullptr;
  if (!salvage(path, s->values_)) {
    problem = path + " is damaged or unreadable";
    return nullptr;
  }
  s->makeCurrent();
  return s;
}

std::unique_ptr<SavedSettings> SavedSettings::open(const std::string& path) {
  std::unique_ptr<SavedSettings> s(new SavedSettings());
  s->makeCurrent();
  std::string problem;
  Outcome outcome = s->openFile(path, s->values_, problem);
  if (outcome == Outcome::Ok) return s;

  if (outcome == Outcome::Damaged) {
    // What the file still holds readably (a bad header byte, another table
    // layout) goes into the fresh store; a file failing its check gives nothing.
    std::map<std::string, Entry> kept;
    salvage(path, kept);
    std::string aside = moveAside(path);
    if (!aside.empty()) {
      std::string again;
      std::map<std::string, Entry> none;
      outcome = s->openFile(path, none, again);
      if (outcome == Outcome::Ok) {
        warningLog("saved settings file " + path + " is damaged or unreadable (" + problem + "); moved it to " +
                   aside + " and started a fresh store" +
                   (kept.empty() ? std::string() : " with the " + std::to_string(kept.size()) + " settings it still held"));
        s->values_ = std::move(kept);
        s->markAllDirty();
        s->commit();
        return s;
      }
      problem = again;
    }
  }

  // The file stays where it is: it is not known to be damaged (or could not
  // be moved). Run on what can be read and try to save again later.
  s->values_.clear();
  std::error_code ec;
  bool present = std::filesystem::is_regular_file(path, ec);
  bool read = present && salvage(path, s->values_);
  s->saveProblem_ = problem;
  s->retrying_ = present;
  s->lastRetry_ = steadySeconds();
  if (present)
    errorLog("saved settings file " + path + " cannot be written (" + problem + "); progress cannot be saved" +
             (read ? ", running on the " + std::to_string(s->values_.size()) + " settings read from it" : "") +
             "; trying again while the game runs");
  else
    errorLog("saved settings file " + path + " cannot be used (" + problem + "); settings are kept in memory only");
  return s;
}

SavedSettings::Outcome SavedSettings::openFile(const std::string& path, std::map<std::string, Entry>& into,
                                               std::string& problem) {
  closeDb();
  path_ = path;
  std::error_code ec;
  auto status = std::filesystem::status(path, ec);
  if (std::filesystem::exists(status) && !std::filesystem::is_regular_file(status)) {
    problem = "not a file";
    return Outcome::Damaged;
  }
  if (headerLooksDamaged(path, problem)) return Outcome::Damaged;
  auto fail = [&](int rc) {
    if (db_ && problem.empty()) problem = sqlite3_errmsg(db_);
    closeDb();
    return damagedCode(rc) ? Outcome::Damaged : Outcome::Unavailable;
  };
  int rc = sqlite3_open_v2(path.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
  if (rc != SQLITE_OK) {
    problem = db_ ? sqlite3_errmsg(db_) : sqlite3_errstr(rc);
    return fail(rc);
  }
  sqlite3_extended_result_codes(db_, 1);
  sqlite3_busy_timeout(db_, 2000);
  // A file the system only lets us read opens without complaint; say so now
  // rather than at the first refused commit.
  if (sqlite3_db_readonly(db_, "main") == 1) {
    problem = "the file is read-only";
    return fail(SQLITE_READONLY);
  }
  // WAL: a committed transaction survives the process being killed, and a
  // commit costs one append rather than a rewrite of the file.
  if ((rc = exec(db_, "PRAGMA journal_mode=WAL", problem)) != SQLITE_OK) return fail(rc);
  if ((rc = exec(db_, "PRAGMA synchronous=NORMAL", problem)) != SQLITE_OK) return fail(rc);
  {
    // The full check, not the quick one: only it compares the key index with
    // the rows, and a broken index turns the next write into a second row.
    // The store is a few dozen keys, so it costs nothing at start-up.
    sqlite3_stmt* check = nullptr;
    rc = sqlite3_prepare_v2(db_, "PRAGMA integrity_check", -1, &check, nullptr);
    if (rc == SQLITE_OK) rc = sqlite3_step(check);
    if (rc == SQLITE_ROW) {
      // Copied first: the text lives in the statement.
      const char* text = reinterpret_cast<const char*>(sqlite3_column_text(check, 0));
      std::string verdict = text ? text : "integrity check failed";
      sqlite3_finalize(check);
      if (verdict != "ok") {
        problem = verdict;
        return fail(SQLITE_CORRUPT);
      }
    } else {
      problem = sqlite3_errmsg(db_);
      rc = sqlite3_extended_errcode(db_);
      sqlite3_finalize(check);
      return fail(rc);
    }
  }
  if ((rc = exec(db_,
                 "CREATE TABLE IF NOT EXISTS saved_settings("
                 "key TEXT PRIMARY KEY NOT NULL, type TEXT NOT NULL, value)",
                 problem)) != SQLITE_OK)
    return fail(rc);
  bool readable = false;
  if (!layoutIsOurs(db_, readable, problem)) return fail(SQLITE_FORMAT);
  if ((rc = loadRows(db_, into, problem)) != SQLITE_OK) return fail(rc);
  if (sqlite3_prepare_v2(db_, "INSERT OR REPLACE INTO saved_settings(key, type, value) VALUES(?1, ?2, ?3)", -1,
                         &upsert_, nullptr) != SQLITE_OK) {
    problem = sqlite3_errmsg(db_);
    return fail(sqlite3_extended_errcode(db_));
  }
  return Outcome::Ok;
}

void SavedSettings::closeDb() {
  if (upsert_) sqlite3_finalize(upsert_);
  upsert_ = nullptr;
  if (db_) sqlite3_close(db_);
  db_ = nullptr;
}

SavedSettings::~SavedSettings() {
  close();
  auto& stores = aliveStores();
  stores.erase(std::remove(stores.begin(), stores.end(), this), stores.end());
}

void SavedSettings::makeCurrent() {
  auto& stores = aliveStores();
  stores.erase(std::remove(stores.begin(), stores.end(), this), stores.end());
  stores.push_back(this);
}

SavedSettings& SavedSettings::current() {
  auto& stores = aliveStores();
  if (!stores.empty()) return *stores.back();
  static SavedSettings* fallback = [] {
    auto* s = new SavedSettings();  // never registered, so never in aliveStores()
    return s;
  }();
  return *fallback;
}

int SavedSettings::getInt(const std::string& key) const {
  auto it = values_.find(key);
  return it != values_.end() && it->second.type == Type::Int ? it->second.intValue : 0;
}

float SavedSettings::getFloat(const std::string& key) const {
  auto it = values_.find(key);
  return it != values_.end() && it->second.type == Type::Float ? it->second.floatValue : 0.0f;
}

void SavedSettings::write(const std::string& key, const Entry& e) {
  auto it = values_.find(key);
  if (it != values_.end() && it->second.type != e.type)
    warningLog("saved setting \"" + key + "\" changed from " + typeText(it->second.type) + " to " + typeText(e.type));
  values_[key] = e;
  dirty_.insert(key);
}

void SavedSettings::setInt(const std::string& key, int value) {
  Entry e;
  e.key = key;
  e.type = Type::Int;
  e.intValue = value;
  write(key, e);
}

void SavedSettings::setFloat(const std::string& key, float value) {
  Entry e;
  e.key = key;
  e.type = Type::Float;
  e.floatValue = value;
  write(key, e);
}

std::vector<SavedSettings::Entry> SavedSettings::entries() const {
  std::vector<Entry> out;
  out.reserve(values_.size());
  for (auto& [k, e] : values_) out.push_back(e);  // std::map: already sorted by key bytes
  return out;
}

void SavedSettings::markAllDirty() {
  for (auto& [k, e] : values_) dirty_.insert(k);
}

int SavedSettings::writeDirty(std::string& problem) {
  int rc = exec(db_, "BEGIN IMMEDIATE", problem);
  for (auto it = dirty_.begin(); rc == SQLITE_OK && it != dirty_.end(); ++it) {
    const Entry& e = values_.at(*it);
    sqlite3_reset(upsert_);
    sqlite3_clear_bindings(upsert_);
    sqlite3_bind_text(upsert_, 1, e.key.data(), static_cast<int>(e.key.size()), SQLITE_TRANSIENT);
    sqlite3_bind_text(upsert_, 2, typeText(e.type), -1, SQLITE_STATIC);
    if (e.type == Type::Int)
      sqlite3_bind_int(upsert_, 3, e.intValue);
    else
      sqlite3_bind_double(upsert_, 3, static_cast<double>(e.floatValue));
    if (sqlite3_step(upsert_) != SQLITE_DONE) {
      problem = sqlite3_errmsg(db_);
      rc = sqlite3_extended_errcode(db_);
    }
  }
  sqlite3_reset(upsert_);
  if (rc == SQLITE_OK) rc = exec(db_, "COMMIT", problem);
  if (rc != SQLITE_OK) {
    std::string ignored;
    exec(db_, "ROLLBACK", ignored);
  }
  return rc;
}

// A file that could not be opened for writing is tried again, at most once a
// second. The values in memory began as the file's and hold every write
// since, so all of them are written once it opens.
bool SavedSettings::retryFile() {
  double now = steadySeconds();
  if (now - lastRetry_ < kRetrySeconds) return false;
  lastRetry_ = now;
  std::string problem;
  std::map<std::string, Entry> ignored;
  Outcome o = openFile(path_, ignored, problem);
  if (o == Outcome::Damaged) return replaceDamagedFile(problem);
  if (o != Outcome::Ok) return false;
  retrying_ = false;
  markAllDirty();
  return true;
}

bool SavedSettings::replaceDamagedFile(const std::string& why) {
  closeDb();
  std::string aside = moveAside(path_);
  std::string problem = "it could not be moved aside";
  std::map<std::string, Entry> none;
  if (!aside.empty() && openFile(path_, none, problem) == Outcome::Ok) {
    warningLog("saved settings file " + path_ + " is damaged (" + why + "); moved it to " + aside +
               " and wrote the " + std::to_string(values_.size()) + " settings in memory to a fresh store");
    retrying_ = false;
    markAllDirty();
    return true;
  }
  errorLog("saved settings file " + path_ + " is damaged (" + why + ") and no fresh store could be made (" +
           problem + "); progress cannot be saved");
  saveProblem_ = why;
  retrying_ = false;
  return false;
}

bool SavedSettings::commit() {
  if (dirty_.empty() || readOnly_) return true;
  if (!db_) {
    if (!retrying_) {
      dirty_.clear();  // a store without a file
      return true;
    }
    if (!retryFile()) return false;
  }
  std::string problem;
  int rc = writeDirty(problem);
  if (rc != SQLITE_OK && damagedCode(rc) && replaceDamagedFile(problem)) rc = writeDirty(problem);
  if (rc != SQLITE_OK) {
    if (!commitErrorLogged_)
      errorLog("saved settings not written to " + path_ + ": " + problem);
    commitErrorLogged_ = true;
    saveProblem_ = problem;
    return false;
  }
  if (!saveProblem_.empty()) debugLog("saved settings written to " + path_ + " again");
  saveProblem_.clear();
  commitErrorLogged_ = false;
  dirty_.clear();
  return true;
}

void SavedSettings::close() {
  // A last try at the file, whenever the previous one was.
  lastRetry_ = 0;
  commit();
  closeDb();
}

void printSettings(const SavedSettings& store, FILE* out) {
  for (const SavedSettings::Entry& e : store.entries()) {
    std::string key;
    for (unsigned char c : e.key) {
      if (c == '\t') key += "\\t";
      else if (c == '\n') key += "\\n";
      else if (c == '\r') key += "\\r";
      else if (c == '\\') key += "\\\\";
      else if (c < 0x20 || c == 0x7f) {
        char buf[8];
        std::snprintf(buf, sizeof buf, "\\x%02x", c);
        key += buf;
      } else {
        key += static_cast<char>(c);
      }
    }
    std::string value = e.type == SavedSettings::Type::Int ? numberText(e.intValue) : numberText(e.floatValue);
    std::fprintf(out, "%s\t%s\t%s\n", key.c_str(), typeText(e.type), value.c_str());
  }
}

}  // namespace ih
