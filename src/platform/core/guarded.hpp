// guarded: the one wall between the runtime and game code.
//
// Every call the runtime makes into a game class goes through it: behaviour
// steps, trigger and collision steps, widget presses, scene-file bindings and
// listeners. An exception ends that call only: one error line names the step,
// the component's class and its object's path, "STEP of CLASS on PATH failed:
// WHAT", and the caller goes on with the next call and the rest of the frame.
// Bad data is refused when a scene loads; misuse of the runtime asserts.
#pragma once

#include <exception>
#include <utility>

#include "platform/core/object.hpp"

namespace ih {

namespace detail {
// Out of line so that guarded() stays small where it is inlined.
void reportFailedStep(const Component& on, const char* step, const char* what);
}  // namespace detail

// Runs `call`; false when it threw (after the error line).
template <class Call>
bool guarded(const Component& on, const char* step, Call&& call) {
  try {
    std::forward<Call>(call)();
    return true;
  } catch (const std::exception& e) {
    detail::reportFailedStep(on, step, e.what());
  } catch (...) {
    detail::reportFailedStep(on, step, nullptr);
  }
  return false;
}

}  // namespace ih
