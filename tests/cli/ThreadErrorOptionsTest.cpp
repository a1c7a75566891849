// ThreadErrorOptions: a planning thread holds the process's CPLError options as its own while
// it lives, and reads the process's again afterwards.
#include "ThreadErrorOptions.h"

#include <cpl_conv.h>
#include <gtest/gtest.h>

#include <string>
#include <thread>

namespace ribbon::cli {
namespace {

// Asks for the thread's own value only, without falling back to the process's, so "(none)" means
// that this thread has set nothing.
std::string threadValue(const char* key) {
  const char* value = CPLGetThreadLocalConfigOption(key, nullptr);
  return value != nullptr ? value : "(none)";
}

TEST(ThreadErrorOptions, AThreadHoldsTheProcessValuesWhileItLives) {
  struct Row {
    const char* name;
    const char* processLogErrors;  // null: unset
    std::string expected;
  };
  const Row rows[] = {
      {"unset means off", nullptr, "OFF"},
      {"a value set for the process is kept", "ON", "ON"},
  };
  for (const Row& row : rows) {
    // Set before processValues() reads it; null removes the value that an earlier row may have
    // left.
    CPLSetConfigOption("CPL_LOG_ERRORS", row.processLogErrors);
    const auto values = ThreadErrorOptions::processValues();
    std::string during;
    std::string accumulate;
    std::string after;
    std::thread worker([&] {
      {
        // The inner block destroys `own` before `after` is read on the same thread.
        const ThreadErrorOptions own(values);
        during = threadValue("CPL_LOG_ERRORS");
        accumulate = threadValue("CPL_ACCUM_ERROR_MSG");
      }
      after = threadValue("CPL_LOG_ERRORS");
    });
    // The strings are written by the worker, so they are read only after the join.
    worker.join();
    EXPECT_EQ(during, row.expected) << row.name;
    EXPECT_EQ(accumulate, "OFF") << row.name;
    EXPECT_EQ(after, "(none)") << row.name;
  }
  // The last row leaves "ON" set for the whole process, which later tests would otherwise inherit.
  CPLSetConfigOption("CPL_LOG_ERRORS", nullptr);
}

}  // namespace
}  // namespace ribbon::cli
