// LocalAnalytics: the analytics SDK the game uses on a machine without a
// vendor SDK. Events are appended, one JSON line each, to analytics.jsonl
// in the data folder:
//
//   {"time":12.345,"session":"5f3a9c0e1b2d4e67","name":"Game_Start_MainMenu"}
//
// time: seconds since this SDK started; session: one random id per run.
//
// - The dependency check runs on a worker thread: Available when the data
//   folder exists and the file can be opened for appending there.
// - Collection starts off. Events logged while it is off are held (in order,
//   up to 1000) and written when it is switched on; with collection never on
//   they are never written.
#pragma once

#include <chrono>
#include <fstream>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/analytics/analytics_sdk.hpp"

namespace ih::analytics {

class LocalAnalytics : public AnalyticsSdk {
 public:
  explicit LocalAnalytics(std::string dataFolder);
  ~LocalAnalytics() override;  // waits for a check in progress

  static std::string fileName() { return "analytics.jsonl"; }
  std::string filePath() const;
  const std::string& session() const { return session_; }
  bool collecting() const;
  // Waits for a dependency check in progress (tests).
  void waitForCheck();

  void checkAndFixDependencies(std::function<void(DependencyStatus)> done) override;
  AppInstance& defaultApp() override { return app_; }
  void setCollectionEnabled(bool on) override;
  void logEvent(const std::string& name) override;

 private:
  DependencyStatus probe() const;
  void writeLine(double time, const std::string& name);

  std::string folder_;
  std::string session_;
  AppInstance app_;
  std::chrono::steady_clock::time_point started_;
  mutable std::mutex lock_;
  bool collecting_ = false;
  struct Held {
    double time;
    std::string name;
  };
  std::vector<Held> held_;
  std::ofstream out_;
  std::thread checker_;
};

}  // namespace ih::analytics
