// The failure trap of the planning operations. trapFailures(operationName, body) runs body()
// and returns its result. An exception that leaves the body is reported as one line through
// CPLError (class CE_Debug, error number 0) and the trap returns an empty result instead:
//   a std::exception:  "<timestamp> [Failure] -> <what()> in <operationName>"
//   anything else:     "<timestamp> [Fatal] -> Unknown exception in <operationName>"
// The exception text is a format argument, so a "%" in it is printed as it stands. Nothing
// leaves the trap.
#pragma once

#include <exception>
#include <type_traits>

namespace ribbon::diagnostics {

void reportFailure(const char* operationName, const char* message) noexcept;
void reportFatal(const char* operationName) noexcept;

template <typename Body>
std::invoke_result_t<Body&> trapFailures(const char* operationName, Body&& body) {
  using Result = std::invoke_result_t<Body&>;
  static_assert(std::is_nothrow_default_constructible_v<Result>,
                "the empty result must be made without a failure of its own");
  try {
    return body();
  } catch (const std::exception& failure) {
    reportFailure(operationName, failure.what());
  } catch (...) {
    reportFatal(operationName);
  }
  return Result{};
}

}  // namespace ribbon::diagnostics
