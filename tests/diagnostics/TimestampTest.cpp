/*
 * Checks the timestamp text in two ways: formatTimestamp on fixed moments, and currentTimestamp
 * against the clock. Both depend on the process's time zone, so the tests that compare exact times
 * hold a TimeZoneScope while they run.
 */
#include "LocalTime.h"
#include "ribbon/diagnostics/Timestamp.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <ctime>
#include <limits>
#include <regex>
#include <string>
#include <thread>

namespace {

// Sets the process's time zone for one scope.
class TimeZoneScope {
 public:
  explicit TimeZoneScope(const char* zone) {
    if (const char* old = std::getenv("TZ")) {
      // Copied, since the setenv below may invalidate the pointer that getenv returned.
      saved_ = old;
      hadZone_ = true;
    }
    setenv("TZ", zone, 1);
    // The C library takes up a changed TZ for certain only after tzset, hence the call here and in
    // the destructor.
    tzset();
  }
  ~TimeZoneScope() {
    // An unset TZ and an empty one mean different zones, so the flag records which it was.
    if (hadZone_) {
      setenv("TZ", saved_.c_str(), 1);
    } else {
      unsetenv("TZ");
    }
    tzset();
  }
  // A copy would restore the zone a second time, perhaps in the middle of another scope.
  TimeZoneScope(const TimeZoneScope&) = delete;
  TimeZoneScope& operator=(const TimeZoneScope&) = delete;

 private:
  std::string saved_;
  bool hadZone_ = false;
};

const std::regex kTimestampLayout(
    R"(\d{4}/(0[1-9]|1[0-2])/(0[1-9]|[12]\d|3[01]) ([01]\d|2[0-3]):[0-5]\d:[0-5]\d)");

TEST(Timestamp, FormatsAKnownMomentInTheLocalZone) {
  // POSIX zone strings count westward, so CET-1 is one hour ahead of UTC. The moment 253402300800
  // is the start of the year 10000, whose fifth digit does not fit, and the result is empty.
  struct Row {
    const char* name;
    const char* zone;
    std::time_t time;
    const char* expected;
  };
  // 1709622489 is 2024-03-05 07:08:09 UTC.
  const Row rows[] = {
      {"leading zeros, 24-hour clock", "UTC0", 1709622489, "2024/03/05 07:08:09"},
      {"one hour east of UTC", "CET-1", 1709622489, "2024/03/05 08:08:09"},
      {"afternoon on the 24-hour clock", "UTC0", 1709622489 + 12 * 3600, "2024/03/05 19:08:09"},
      {"the last second of a year", "UTC0", 1704067199, "2023/12/31 23:59:59"},
      {"the epoch", "UTC0", 0, "1970/01/01 00:00:00"},
      {"a year beyond four digits does not fit the layout", "UTC0",
       static_cast<std::time_t>(253402300800), ""},
      {"a time that has no calendar date", "UTC0", std::numeric_limits<std::time_t>::max(), ""},
  };
  for (const Row& row : rows) {
    const TimeZoneScope zone(row.zone);
    EXPECT_EQ(ribbon::diagnostics::detail::formatTimestamp(row.time), row.expected) << row.name;
  }
}

TEST(Timestamp, CurrentTimestampIsTheLocalTimeNow) {
  const TimeZoneScope zone("CET-1");
  const std::time_t before = std::time(nullptr);
  const std::string timestamp = ribbon::diagnostics::currentTimestamp();
  const std::time_t after = std::time(nullptr);

  EXPECT_TRUE(std::regex_match(timestamp, kTimestampLayout)) << timestamp;
  // The second may change during the call, so the time read before it or the one after it may
  // match.
  EXPECT_TRUE(timestamp == ribbon::diagnostics::detail::formatTimestamp(before) ||
              timestamp == ribbon::diagnostics::detail::formatTimestamp(after))
      << timestamp;
}

TEST(Timestamp, TheClockIsReadOnEveryCall) {
  const std::string first = ribbon::diagnostics::currentTimestamp();
  const std::time_t start = std::time(nullptr);
  while (std::time(nullptr) == start) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  // `first` was taken no later than `start`, and the loop has waited until that second was over,
  // so an equal text would mean a stored time.
  EXPECT_NE(ribbon::diagnostics::currentTimestamp(), first);
}

}  // namespace
