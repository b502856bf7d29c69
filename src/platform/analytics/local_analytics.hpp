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
// - The file rolls over at kRollBytes: analytics.jsonl becomes
//   analytics.1.jsonl (and .1 becomes .2, ...), the last kKeptFiles are kept.
// - Collection starts off. Events logged while it is off are held (in order,
//   up to 1000) and written when it is switched on; with collection never on
//   they are never written.
#pragma once

#include <chrono>
#include <cstdio>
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
  static constexpr size_t kRollBytes = 1 << 20;
  static constexpr int kKeptFiles = 3;
  // A smaller size to roll at (tests).
  void setRollBytes(size_t bytes) { rollBytes_ = bytes; }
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
  void rollOver();
  // Opened close-on-exec, so a link opener started meanwhile does not hold it.
  FILE* out_ = nullptr;
  size_t written_ = 0;  // bytes in the file
  size_t rollBytes_ = kRollBytes;
  std::thread checker_;
};

}  // namespace ih::analytics
