#include "platform/core/settings_store.hpp"

#include <sqlite3.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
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

bool exec(sqlite3* db, const char* sql, std::string& problem) {
  char* msg = nullptr;
  if (sqlite3_exec(db, sql, nullptr, nullptr, &msg) == SQLITE_OK) return true;
  problem = msg ? msg : sqlite3_errmsg(db);
  sqlite3_free(msg);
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

std::unique_ptr<SavedSettings> SavedSettings::open(const std::string& path) {
  std::unique_ptr<SavedSettings> s(new SavedSettings());
  s->makeCurrent();
  std::string problem;
  if (s->openFile(path, problem)) return s;

  std::error_code ec;
  bool exists = std::filesystem::exists(std::filesystem::symlink_status(path, ec));
  if (exists) {
    std::string aside = moveAside(path);
    if (!aside.empty()) {
      warningLog("saved settings file " + path + " is damaged or unreadable (" + problem + "); moved it to " +
                 aside + " and started a fresh store");
      std::string again;
      if (s->openFile(path, again)) return s;
      problem = again;
    }
  }
  errorLog("saved settings file " + path + " cannot be used (" + problem + "); settings are kept in memory only");
  return s;
}

bool SavedSettings::openFile(const std::string& path, std::string& problem) {
  closeDb();
  values_.clear();
  path_ = path;
  int rc = sqlite3_open_v2(path.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
  if (rc != SQLITE_OK) {
    problem = db_ ? sqlite3_errmsg(db_) : sqlite3_errstr(rc);
    closeDb();
    return false;
  }
  sqlite3_busy_timeout(db_, 2000);
  // WAL: a committed transaction survives the process being killed, and a
  // commit costs one append rather than a rewrite of the file.
  bool ok = exec(db_, "PRAGMA journal_mode=WAL", problem) && exec(db_, "PRAGMA synchronous=NORMAL", problem);
  if (ok) {
    // The full check, not the quick one: only it compares the key index with
    // the rows, and a broken index turns the next write into a second row.
    // The store is a few dozen keys, so it costs nothing at start-up.
    sqlite3_stmt* check = nullptr;
    ok = sqlite3_prepare_v2(db_, "PRAGMA integrity_check", -1, &check, nullptr) == SQLITE_OK &&
         sqlite3_step(check) == SQLITE_ROW;
    if (ok) {
      const char* verdict = reinterpret_cast<const char*>(sqlite3_column_text(check, 0));
      ok = verdict && std::string(verdict) == "ok";
      if (!ok) problem = verdict ? verdict : "integrity check failed";
    } else {
      problem = sqlite3_errmsg(db_);
    }
    sqlite3_finalize(check);
  }
  ok = ok &&
       exec(db_,
            "CREATE TABLE IF NOT EXISTS saved_settings("
            "key TEXT PRIMARY KEY NOT NULL, type TEXT NOT NULL, value)",
            problem) &&
       loadAll(problem);
  if (ok && sqlite3_prepare_v2(db_, "INSERT OR REPLACE INTO saved_settings(key, type, value) VALUES(?1, ?2, ?3)", -1,
                               &upsert_, nullptr) != SQLITE_OK) {
    problem = sqlite3_errmsg(db_);
    ok = false;
  }
  if (!ok) {
    closeDb();
    values_.clear();
    return false;
  }
  return true;
}

bool SavedSettings::loadAll(std::string& problem) {
  sqlite3_stmt* q = nullptr;
  if (sqlite3_prepare_v2(db_, "SELECT key, type, value FROM saved_settings", -1, &q, nullptr) != SQLITE_OK) {
    problem = sqlite3_errmsg(db_);
    return false;
  }
  int rc;
  while ((rc = sqlite3_step(q)) == SQLITE_ROW) {
    Entry e;
    const void* k = sqlite3_column_blob(q, 0);
    e.key.assign(k ? static_cast<const char*>(k) : "", static_cast<size_t>(sqlite3_column_bytes(q, 0)));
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
    values_[e.key] = e;
  }
  if (rc != SQLITE_DONE) problem = sqlite3_errmsg(db_);
  sqlite3_finalize(q);
  return rc == SQLITE_DONE;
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

bool SavedSettings::commit() {
  if (dirty_.empty()) return true;
  if (!db_) {
    dirty_.clear();
    return true;
  }
  std::string problem;
  bool ok = exec(db_, "BEGIN IMMEDIATE", problem);
  for (auto it = dirty_.begin(); ok && it != dirty_.end(); ++it) {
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
      ok = false;
    }
  }
  sqlite3_reset(upsert_);
  ok = ok && exec(db_, "COMMIT", problem);
  if (!ok) {
    std::string ignored;
    exec(db_, "ROLLBACK", ignored);
    if (!commitErrorLogged_) errorLog("saved settings not written to " + path_ + ": " + problem);
    commitErrorLogged_ = true;
    return false;
  }
  commitErrorLogged_ = false;
  dirty_.clear();
  return true;
}

void SavedSettings::close() {
  commit();
  closeDb();
}

void printSettings(const SavedSettings& store, FILE* out) {
  for (const SavedSettings::Entry& e : store.entries()) {
    std::string value = e.type == SavedSettings::Type::Int ? numberText(e.intValue) : numberText(e.floatValue);
    std::fprintf(out, "%s\t%s\t%s\n", e.key.c_str(), typeText(e.type), value.c_str());
  }
}

}  // namespace ih
