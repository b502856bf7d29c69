// The analytics SDK as the game sees it: an asynchronous dependency check,
// the default app instance, a collection switch and events by name.
//
// Contract:
// - One AnalyticsSdk is current at a time (AnalyticsSdk::current()).
// - checkAndFixDependencies answers once, on whatever thread the SDK
//   finishes on (a worker thread for LocalAnalytics); the answer may touch
//   the SDK and the log only.
// - logEvent may throw; callers guard it.
// - Every member is safe to call from any thread.
#pragma once

#include <functional>
#include <string>

namespace ih::analytics {

enum class DependencyStatus { Available, UnavailableMissing, UnavailableReadOnly, UnavailableDisabled, UnavailableOther };
const char* statusName(DependencyStatus s);

// The SDK's default app: the identity events are sent under.
struct AppInstance {
  std::string name = "default";
};

class AnalyticsSdk {
 public:
  AnalyticsSdk();
  virtual ~AnalyticsSdk();
  AnalyticsSdk(const AnalyticsSdk&) = delete;
  AnalyticsSdk& operator=(const AnalyticsSdk&) = delete;

  static AnalyticsSdk* current();

  virtual void checkAndFixDependencies(std::function<void(DependencyStatus)> done) = 0;
  virtual AppInstance& defaultApp() = 0;
  virtual void setCollectionEnabled(bool on) = 0;
  virtual void logEvent(const std::string& name) = 0;

 private:
  AnalyticsSdk* previous_ = nullptr;
};

}  // namespace ih::analytics
