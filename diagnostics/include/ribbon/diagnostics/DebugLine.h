// reportDebug(bodyFormat, args...): sends one debug line through CPLError at class CE_Debug,
// error number 0, laid out as "<timestamp> [Debug] -> <body>". The body is a printf format
// whose arguments are plain 32-bit integers; the format and the arguments are handed to
// CPLError as they are, after the timestamp and the label.
#pragma once

#include "ribbon/diagnostics/Timestamp.h"

#include <cpl_error.h>
#include <cpl_string.h>

#include <cstddef>
#include <type_traits>

namespace ribbon::diagnostics {

// The label of a debug line is the library's name of the debug class without its "CE_".
inline constexpr const char* kDebugClassName = "CE_Debug";
inline constexpr std::size_t kClassNamePrefixLength = 3;
inline constexpr const char* kLinePrefixFormat = "%s [%s] -> ";

template <typename... Args>
void reportDebug(const char* bodyFormat, Args... args) {
  static_assert((std::is_same_v<Args, int> && ...), "debug line bodies take plain 32-bit integers");
  const CPLString label(kDebugClassName + kClassNamePrefixLength);
  const CPLString timestamp = currentTimestamp();
  const CPLString format = CPLString(kLinePrefixFormat) + bodyFormat;
  CPLError(CE_Debug, CPLE_None, format.c_str(), timestamp.c_str(), label.c_str(), args...);
}

}  // namespace ribbon::diagnostics
