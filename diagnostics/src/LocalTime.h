// Local calendar time through the platform's reentrant conversion (localtime_r on POSIX,
// localtime_s on Windows), and the timestamp layout of a given moment. Internal to the
// diagnostics library and its tests.
#pragma once

#include <cpl_string.h>

#include <ctime>
#include <optional>

namespace ribbon::diagnostics::detail {

// `time` as local calendar time in the machine's time zone; empty when the conversion fails.
std::optional<std::tm> toLocalCalendarTime(std::time_t time) noexcept;

// `time` formatted as "%Y/%m/%d %H:%M:%S" in local time; empty when the conversion fails or
// the text would not fit the 19 characters of the layout.
CPLString formatTimestamp(std::time_t time);

}  // namespace ribbon::diagnostics::detail
