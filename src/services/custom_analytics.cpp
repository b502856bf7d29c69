/*
 * Turns level and design events into flat event names and hands them to the current analytics SDK,
 * if there is one. Each logging function runs its steps inside guarded(), so a missing argument
 * thrown by AnalyticsText::get or an exception from the SDK ends those steps and becomes a debug
 * line. Separately, InitializeQuillo has the SDK check its dependencies and turns collection on
 * once they are available.
 */
#include "services/custom_analytics.hpp"

#include <stdexcept>

#include "platform/analytics/analytics_sdk.hpp"
#include "platform/core/log.hpp"
#include "platform/core/runtime.hpp"

namespace ih {

const std::string& AnalyticsText::get(const char* what) const {
  if (missing_) throw std::invalid_argument(std::string("argument is missing: ") + what);
  return text_;
}

namespace {

std::string spacesToUnderscores(std::string s) {
  for (char& c : s)
    if (c == ' ') c = '_';
  return s;
}

void send(const std::string& name) {
  if (analytics::AnalyticsSdk* sdk = analytics::AnalyticsSdk::current()) sdk->logEvent(name);
}

// The one guard around every function's steps.
template <class Steps>
void guarded(Steps&& steps) {
  // The second handler takes whatever does not derive from std::exception, so nothing the steps
  // throw reaches the calling game code.
  try {
    steps();
  } catch (const std::exception& e) {
    debugLog(std::string("Analytics: Error in Analytics: ") + e.what());
  } catch (...) {
    debugLog("Analytics: Error in Analytics: unknown failure");
  }
}

}  // namespace

namespace CustomAnalytics {

void logLevelStarted(const AnalyticsText& level, const AnalyticsText& levelNo) {
  guarded([&] {
    // Both arguments are read before the first output, so a missing levelNo sends no event and
    // logs only the error line.
    const std::string& l = level.get("level");
    const std::string& n = levelNo.get("levelNo");
    debugLog("level  " + l);
    send("level_started_" + l + "_" + n);
    debugLog("Analytics: level_started " + l + "_" + n);
    debugLog("Analytics: logLevelStarted: " + l + ":" + n);
  });
}

void logLevelFailed(const AnalyticsText& level, const AnalyticsText& levelNo) {
  guarded([&] {
    // Level "Desert Run" with levelNo "3" is sent as level_failed_Desert_Run_3; only the level has
    // its spaces replaced.
    std::string l = spacesToUnderscores(level.get("level"));
    const std::string& n = levelNo.get("levelNo");
    send("level_failed_" + l + "_" + n);
    debugLog("Analytics: level_failed_" + l + "_" + n);
  });
}

void logLevelCompleted(const AnalyticsText& level, const AnalyticsText& levelNo) {
  guarded([&] {
    std::string l = spacesToUnderscores(level.get("level"));
    const std::string& n = levelNo.get("levelNo");
    send("level_completed_" + l + "_" + n);
    debugLog("Analytics: level_completed_" + l + "_" + n);
  });
}

void logDesignEvent(const AnalyticsText& eventName) {
  guarded([&] {
    std::string e = spacesToUnderscores(eventName.get("eventName"));
    send(e);
    debugLog("Analytics: " + e);
  });
}

}  // namespace CustomAnalytics

void InitializeQuillo::onStart() {
  // 1. the dependency check, answered wherever the SDK finishes it
  if (analytics::AnalyticsSdk* sdk = analytics::AnalyticsSdk::current()) {
    sdk->checkAndFixDependencies([sdk](analytics::DependencyStatus status) {
      // Any status but Available is logged as an error and leaves collection as it was.
      if (status == analytics::DependencyStatus::Available) {
        sdk->defaultApp();
        sdk->setCollectionEnabled(true);
        debugLog("Quillo is all set to use");
      } else {
        errorLog(std::string("Could not resolve all Quillo dependencies: ") + analytics::statusName(status));
      }
    });
  }
  // 2. at once, without waiting for the check
  runtime().screen().sleepTimeout = -1;
}

}  // namespace ih
