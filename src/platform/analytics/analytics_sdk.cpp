/*
 * Tracks the current SDK in one atomic pointer: a new SDK takes the place and remembers the one
 * before it.
 */
#include "platform/analytics/analytics_sdk.hpp"

#include <atomic>

namespace ih::analytics {
namespace {
std::atomic<AnalyticsSdk*> gCurrent{nullptr};
}

const char* statusName(DependencyStatus s) {
  switch (s) {
    case DependencyStatus::Available: return "Available";
    case DependencyStatus::UnavailableMissing: return "UnavailableMissing";
    case DependencyStatus::UnavailableReadOnly: return "UnavailableReadOnly";
    case DependencyStatus::UnavailableDisabled: return "UnavailableDisabled";
    case DependencyStatus::UnavailableOther: return "UnavailableOther";
  }
  return "UnavailableOther";
}

AnalyticsSdk::AnalyticsSdk() : previous_(gCurrent.exchange(this)) {}

AnalyticsSdk::~AnalyticsSdk() {
  // The exchange needs a variable it may overwrite. It puts the previous SDK back only while this
  // one is still current.
  AnalyticsSdk* self = this;
  gCurrent.compare_exchange_strong(self, previous_);
}

AnalyticsSdk* AnalyticsSdk::current() { return gCurrent; }

}  // namespace ih::analytics
