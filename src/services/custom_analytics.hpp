// The game's analytics: InitializeQuillo starts the analytics SDK once;
// CustomAnalytics builds event names and sends them.
//
// The CustomAnalytics functions never fail toward the caller: any failure
// (the SDK throws, an argument is missing) skips the function's remaining
// steps, writes "Analytics: Error in Analytics: " + what went wrong, and
// returns. With no analytics SDK alive an event goes nowhere; the debug
// lines are written all the same.
#pragma once

#include <string>

#include "platform/core/behaviour.hpp"

namespace ih {

// A text argument that may be missing (built from a null pointer).
class AnalyticsText {
 public:
  AnalyticsText(const std::string& s) : text_(s), missing_(false) {}
  AnalyticsText(const char* s) : text_(s ? s : ""), missing_(s == nullptr) {}
  AnalyticsText(std::nullptr_t) : missing_(true) {}
  // Throws std::invalid_argument naming `what` when missing.
  const std::string& get(const char* what) const;

 private:
  std::string text_;
  bool missing_;
};

namespace CustomAnalytics {
void logLevelStarted(const AnalyticsText& level, const AnalyticsText& levelNo);
void logLevelFailed(const AnalyticsText& level, const AnalyticsText& levelNo);
void logLevelCompleted(const AnalyticsText& level, const AnalyticsText& levelNo);
void logDesignEvent(const AnalyticsText& eventName);
}  // namespace CustomAnalytics

// Starts the analytics SDK when its scene starts: the dependency check (its
// answer may arrive on another thread), then the screen is kept awake.
class InitializeQuillo : public Behaviour {
 public:
  IH_COMPONENT(InitializeQuillo)
  void onStart() override;
};

}  // namespace ih
