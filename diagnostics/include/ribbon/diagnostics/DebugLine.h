// reportDebug(bodyFormat, args...): sends one debug line through CPLError at class CE_Debug,
// error number 0, laid out as "<timestamp> [Debug] -> <body>". The body is a printf format
// whose arguments are plain 32-bit integers; the format and the arguments are handed to
// CPLError as they are, after the timestamp and the label.
#pragma once

#include "ribbon/diagnostics/Timestamp.h"

#include <cpl_error.h>
#include <cpl_string.h>

#include <cstddef>
#include <cstring>
#include <type_traits>

namespace ribbon::diagnostics {

// The label of a debug line is the library's name of the debug class without its "CE_".
inline constexpr const char* kDebugClassName = "CE_Debug";
inline constexpr std::size_t kClassNamePrefixLength = 3;
inline constexpr const char* kLinePrefixFormat = "%s [%s] -> ";

// Lines come one per aimed waypoint: the line's format is put together on the stack when it
// fits, and the timestamp is not copied.
inline constexpr std::size_t kShortLineFormatSize = 128;

template <typename... Args>
void reportDebug(const char* bodyFormat, Args... args) {
  static_assert((std::is_same_v<Args, int> && ...), "debug line bodies take plain 32-bit integers");
  const char* label = kDebugClassName + kClassNamePrefixLength;
  const char* timestamp = currentTimestampText();
  const auto send = [&](const char* format) {
    CPLError(CE_Debug, CPLE_None, format, timestamp, label, args...);
  };
  const std::size_t prefixLength = std::strlen(kLinePrefixFormat);
  const std::size_t bodyLength = std::strlen(bodyFormat);
  if (prefixLength + bodyLength < kShortLineFormatSize) {
    char format[kShortLineFormatSize];
    std::memcpy(format, kLinePrefixFormat, prefixLength);
    std::memcpy(format + prefixLength, bodyFormat, bodyLength + 1);
    send(format);
  } else {
    send((CPLString(kLinePrefixFormat) + bodyFormat).c_str());
  }
}

}  // namespace ribbon::diagnostics
