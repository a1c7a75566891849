#include "ribbon/diagnostics/FailureTrap.h"

#include "ribbon/diagnostics/Timestamp.h"

#include <cpl_error.h>
#include <cpl_string.h>

namespace ribbon::diagnostics {
namespace {

// A report must not fail in turn: without memory for the timestamp the line goes out without it.
CPLString timestampOrEmpty() noexcept {
  try {
    return currentTimestamp();
  } catch (...) {
    return CPLString();
  }
}

}  // namespace

void reportFailure(const char* operationName, const char* message) noexcept {
  const CPLString timestamp = timestampOrEmpty();
  CPLError(CE_Debug, CPLE_None, "%s [Failure] -> %s in %s", timestamp.c_str(), message,
           operationName);
}

void reportFatal(const char* operationName) noexcept {
  const CPLString timestamp = timestampOrEmpty();
  CPLError(CE_Debug, CPLE_None, "%s [Fatal] -> Unknown exception in %s", timestamp.c_str(),
           operationName);
}

}  // namespace ribbon::diagnostics
