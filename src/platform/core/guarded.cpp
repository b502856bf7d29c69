/*
 * Builds the one error line for a game call that threw; guarded() does the catching and passes
 * what as null for exceptions without a text.
 */
#include "platform/core/guarded.hpp"

#include <string>

#include "platform/core/log.hpp"

namespace ih::detail {

void reportFailedStep(const Component& on, const char* step, const char* what) {
  std::string line = std::string(step && *step ? step : "a step") + " of " + on.className() + " on " +
                     on.object().path() + " failed";
  if (what) line += std::string(": ") + what;
  errorLog(line);
}

}  // namespace ih::detail
