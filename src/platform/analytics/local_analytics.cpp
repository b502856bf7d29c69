/*
 * Appends events as JSON lines to a file in the data folder and holds them in memory while
 * collection is off. logEvent() stamps the time and then either queues the event or writes it;
 * switching collection on sends the queue through the same writeLine(). One mutex guards the
 * switch, the queue and the open file, while the folder check runs on a thread of its own without
 * it.
 */
#include "platform/analytics/local_analytics.hpp"

#include <cmath>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <random>

#include "platform/core/log.hpp"

namespace ih::analytics {
namespace {
// Once this many events are held, later ones are dropped and the earliest stay.
constexpr size_t kMaxHeld = 1000;

std::string newSessionId() {
  std::random_device rd;
  std::mt19937_64 gen((static_cast<uint64_t>(rd()) << 32) ^ rd() ^
                      static_cast<uint64_t>(std::chrono::system_clock::now().time_since_epoch().count()));
  static const char* hex = "0123456789abcdef";
  std::string id;
  uint64_t v = gen();
  // Each digit takes the lowest 4 bits, so 16 digits use up all 64.
  for (int i = 0; i < 16; ++i, v >>= 4) id += hex[v & 15];
  return id;
}
}  // namespace

LocalAnalytics::LocalAnalytics(std::string dataFolder)
    : folder_(std::move(dataFolder)), session_(newSessionId()), started_(std::chrono::steady_clock::now()) {}

LocalAnalytics::~LocalAnalytics() {
  // The check uses this object's members, and destroying a thread that is still joinable would end
  // the program.
  waitForCheck();
  if (out_) std::fclose(out_);
}

void LocalAnalytics::waitForCheck() {
  if (checker_.joinable()) checker_.join();
}

std::string LocalAnalytics::filePath() const {
  return folder_.empty() ? std::string() : (std::filesystem::path(folder_) / fileName()).string();
}

DependencyStatus LocalAnalytics::probe() const {
  std::error_code ec;
  if (folder_.empty() || !std::filesystem::is_directory(folder_, ec)) return DependencyStatus::UnavailableMissing;
  // Append mode creates a missing file but leaves existing events untouched.
  FILE* test = std::fopen(filePath().c_str(), "ae");
  if (!test) return DependencyStatus::UnavailableReadOnly;
  std::fclose(test);
  return DependencyStatus::Available;
}

void LocalAnalytics::checkAndFixDependencies(std::function<void(DependencyStatus)> done) {
  // Assigning over a joinable thread would end the program. `done` runs on that thread, so it must
  // not start another check: the thread would be joining itself.
  waitForCheck();  // one check at a time
  checker_ = std::thread([this, done = std::move(done)] {
    DependencyStatus s = probe();
    if (done) done(s);
  });
}

bool LocalAnalytics::collecting() const {
  std::lock_guard<std::mutex> g(lock_);
  return collecting_;
}

void LocalAnalytics::setCollectionEnabled(bool on) {
  std::lock_guard<std::mutex> g(lock_);
  collecting_ = on;
  if (!on) return;
  // Held events keep their original times and are written under the lock, ahead of any new event.
  std::vector<Held> held = std::move(held_);
  held_.clear();
  for (const Held& h : held) writeLine(h.time, h.name);
}

void LocalAnalytics::logEvent(const std::string& name) {
  double t = std::chrono::duration<double>(std::chrono::steady_clock::now() - started_).count();
  std::lock_guard<std::mutex> g(lock_);
  if (!collecting_) {
    if (held_.size() < kMaxHeld) held_.push_back({t, name});
    return;
  }
  writeLine(t, name);
}

// Called with the lock held.
void LocalAnalytics::rollOver() {
  if (out_) std::fclose(out_);
  out_ = nullptr;
  namespace fs = std::filesystem;
  std::error_code ec;
  auto numbered = [this](int n) {
    return (fs::path(folder_) / ("analytics." + std::to_string(n) + ".jsonl")).string();
  };
  fs::remove(numbered(kKeptFiles), ec);
  // Goes from the highest number down so that no rename lands on a file still to be moved: with 3
  // kept files, 3 is deleted, 2 becomes 3, 1 becomes 2, and the current file becomes 1.
  for (int n = kKeptFiles - 1; n >= 1; --n)
    if (fs::exists(numbered(n), ec)) fs::rename(numbered(n), numbered(n + 1), ec);
  fs::rename(filePath(), numbered(1), ec);
  written_ = 0;
}

// Called with the lock held.
void LocalAnalytics::writeLine(double time, const std::string& name) {
  if (folder_.empty()) return;
  nlohmann::json line;
  // Rounded to milliseconds: 1.23456 is written as 1.235.
  line["time"] = std::round(time * 1000.0) / 1000.0;
  line["session"] = session_;
  line["name"] = name;
  // Names come from the game's own texts but are written as data, never as markup.
  std::string text = line.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) + "\n";
  // The file may hold lines from an earlier session, so the count starts from its size on disk, or
  // from 0 if that can't be read.
  if (!out_) {
    std::error_code ec;
    auto size = std::filesystem::file_size(filePath(), ec);
    written_ = ec ? 0 : static_cast<size_t>(size);
  }
  // Rolled before a line would take the file past its size, so no file grows beyond it.
  if (written_ > 0 && written_ + text.size() > rollBytes_) rollOver();
  // Also reopens after rollOver(), which leaves out_ null. If opening fails the event is dropped,
  // and the next one tries again.
  if (!out_) out_ = std::fopen(filePath().c_str(), "ae");
  if (!out_) return;
  std::fwrite(text.data(), 1, text.size(), out_);
  std::fflush(out_);
  written_ += text.size();
}

}  // namespace ih::analytics
