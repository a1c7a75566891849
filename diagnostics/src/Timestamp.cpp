#include "ribbon/diagnostics/Timestamp.h"

#include "LocalTime.h"

#include <ctime>

namespace ribbon::diagnostics {

CPLString currentTimestamp() {
  const std::time_t now = std::time(nullptr);
  if (now == static_cast<std::time_t>(-1)) return CPLString();
  return detail::formatTimestamp(now);
}

}  // namespace ribbon::diagnostics
