/*
 * Records what the code under test sends and lets the test read it back. A dependency check is
 * only stored; completeCheck later runs its callback on the calling thread. The lock is held while
 * these methods touch the recorded state.
 */
#include "platform/analytics/test_analytics.hpp"

namespace ih::analytics {

std::vector<std::string> TestAnalytics::events() const {
  std::lock_guard<std::mutex> g(lock_);
  return events_;
}

bool TestAnalytics::collecting() const {
  std::lock_guard<std::mutex> g(lock_);
  return collecting_;
}

int TestAnalytics::defaultAppCalls() const {
  std::lock_guard<std::mutex> g(lock_);
  return defaultAppCalls_;
}

bool TestAnalytics::checkRequested() const {
  std::lock_guard<std::mutex> g(lock_);
  return requested_;
}

void TestAnalytics::completeCheck(DependencyStatus status) {
  std::function<void(DependencyStatus)> done;
  {
    // The callback is moved out under the lock but called after its release, as it may call back
    // into this object and the mutex is not recursive.
    std::lock_guard<std::mutex> g(lock_);
    done = std::move(pending_);
    pending_ = nullptr;
  }
  if (done) done(status);
}

void TestAnalytics::checkAndFixDependencies(std::function<void(DependencyStatus)> done) {
  std::lock_guard<std::mutex> g(lock_);
  requested_ = true;
  pending_ = std::move(done);
}

AppInstance& TestAnalytics::defaultApp() {
  std::lock_guard<std::mutex> g(lock_);
  ++defaultAppCalls_;
  return app_;
}

void TestAnalytics::setCollectionEnabled(bool on) {
  std::lock_guard<std::mutex> g(lock_);
  collecting_ = on;
}

// Records events even with collection off.
void TestAnalytics::logEvent(const std::string& name) {
  std::lock_guard<std::mutex> g(lock_);
  if (!throwMessage_.empty()) throw std::runtime_error(throwMessage_);
  events_.push_back(name);
}

}  // namespace ih::analytics
