#include "LocalTime.h"

namespace ribbon::diagnostics::detail {
namespace {

constexpr const char* kTimestampFormat = "%Y/%m/%d %H:%M:%S";
constexpr std::size_t kTimestampBufferSize = 20;  // 19 characters and the terminator

}  // namespace

std::optional<std::tm> toLocalCalendarTime(std::time_t time) noexcept {
  std::tm calendar{};
#if defined(_WIN32)
  if (localtime_s(&calendar, &time) != 0) return std::nullopt;
#else
  if (localtime_r(&time, &calendar) == nullptr) return std::nullopt;
#endif
  return calendar;
}

CPLString formatTimestamp(std::time_t time) {
  const std::optional<std::tm> calendar = toLocalCalendarTime(time);
  if (!calendar) return CPLString();
  char buffer[kTimestampBufferSize] = {};
  // strftime gives 0, and leaves the buffer unspecified, when the text does not fit.
  if (std::strftime(buffer, sizeof buffer, kTimestampFormat, &*calendar) == 0) return CPLString();
  return CPLString(buffer);
}

}  // namespace ribbon::diagnostics::detail
