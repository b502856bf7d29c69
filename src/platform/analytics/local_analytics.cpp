#include "platform/analytics/local_analytics.hpp"

#include <cmath>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <random>

#include "platform/core/log.hpp"

namespace ih::analytics {
namespace {
constexpr size_t kMaxHeld = 1000;

std::string newSessionId() {
  std::random_device rd;
  std::mt19937_64 gen((static_cast<uint64_t>(rd()) << 32) ^ rd() ^
                      static_cast<uint64_t>(std::chrono::system_clock::now().time_since_epoch().count()));
  static const char* hex = "0123456789abcdef";
  std::string id;
  uint64_t v = gen();
  for (int i = 0; i < 16; ++i, v >>= 4) id += hex[v & 15];
  return id;
}
}  // namespace

LocalAnalytics::LocalAnalytics(std::string dataFolder)
    : folder_(std::move(dataFolder)), session_(newSessionId()), started_(std::chrono::steady_clock::now()) {}

LocalAnalytics::~LocalAnalytics() { waitForCheck(); }

void LocalAnalytics::waitForCheck() {
  if (checker_.joinable()) checker_.join();
}

std::string LocalAnalytics::filePath() const {
  return folder_.empty() ? std::string() : (std::filesystem::path(folder_) / fileName()).string();
}

DependencyStatus LocalAnalytics::probe() const {
  std::error_code ec;
  if (folder_.empty() || !std::filesystem::is_directory(folder_, ec)) return DependencyStatus::UnavailableMissing;
  std::ofstream test(filePath(), std::ios::app);
  return test ? DependencyStatus::Available : DependencyStatus::UnavailableReadOnly;
}

void LocalAnalytics::checkAndFixDependencies(std::function<void(DependencyStatus)> done) {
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
void LocalAnalytics::writeLine(double time, const std::string& name) {
  if (!out_.is_open()) {
    if (folder_.empty()) return;
    out_.open(filePath(), std::ios::app | std::ios::binary);
    if (!out_) return;
  }
  nlohmann::json line;
  line["time"] = std::round(time * 1000.0) / 1000.0;
  line["session"] = session_;
  line["name"] = name;
  // Names come from the game's own texts but are written as data, never as markup.
  out_ << line.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) << '\n';
  out_.flush();
}

}  // namespace ih::analytics
