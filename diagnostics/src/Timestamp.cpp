#include "ribbon/diagnostics/Timestamp.h"

#include "LocalTime.h"

#include <ctime>

namespace ribbon::diagnostics {
namespace {

// The last second formatted on this thread and its text: debug lines come many to a second,
// and the local-time conversion and formatting cost more than the rest of a line.
struct LastTimestamp {
  std::time_t second = static_cast<std::time_t>(-1);
  CPLString text;
};
thread_local LastTimestamp lastTimestamp;

}  // namespace

const char* currentTimestampText() {
  const std::time_t now = std::time(nullptr);
  if (now == static_cast<std::time_t>(-1)) return "";
  if (now != lastTimestamp.second) {
    lastTimestamp.text = detail::formatTimestamp(now);
    lastTimestamp.second = now;
  }
  return lastTimestamp.text.c_str();
}

CPLString currentTimestamp() { return CPLString(currentTimestampText()); }

}  // namespace ribbon::diagnostics
