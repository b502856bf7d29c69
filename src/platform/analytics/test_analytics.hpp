// TestAnalytics: an analytics SDK for tests. It records the events and the
// collection switch, answers the dependency check only when the test says so
// (on the test's thread or a thread of its own), and can be told to throw.
#pragma once

#include <mutex>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/analytics/analytics_sdk.hpp"

namespace ih::analytics {

class TestAnalytics : public AnalyticsSdk {
 public:
  // logEvent throws std::runtime_error(message) from now on; "" stops it.
  void throwOnLogEvent(std::string message) { throwMessage_ = std::move(message); }

  std::vector<std::string> events() const;
  bool collecting() const;
  int defaultAppCalls() const;
  bool checkRequested() const;
  // Runs the waiting completion step with `status`, on this thread.
  void completeCheck(DependencyStatus status);

  void checkAndFixDependencies(std::function<void(DependencyStatus)> done) override;
  AppInstance& defaultApp() override;
  void setCollectionEnabled(bool on) override;
  void logEvent(const std::string& name) override;

 private:
  mutable std::mutex lock_;
  std::vector<std::string> events_;
  bool collecting_ = false;
  int defaultAppCalls_ = 0;
  std::function<void(DependencyStatus)> pending_;
  bool requested_ = false;
  std::string throwMessage_;
  AppInstance app_;
};

}  // namespace ih::analytics
