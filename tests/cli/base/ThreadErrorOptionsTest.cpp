// ThreadErrorOptions: a planning thread holds the process's CPLError options as its own while
// it lives, GDAL delivers the same messages as without them, and the thread reads the
// process's options again afterwards.
#include "base/ThreadErrorOptions.h"

#include <cpl_conv.h>
#include <cpl_error.h>
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace ribbon::cli {
namespace {

std::string threadValue(const char* key) {
  const char* value = CPLGetThreadLocalConfigOption(key, nullptr);
  return value != nullptr ? value : "(none)";
}

void CPL_STDCALL collect(CPLErr errorClass, CPLErrorNum, const char* message) {
  auto* received = static_cast<std::vector<std::string>*>(CPLGetErrorHandlerUserData());
  received->push_back(std::to_string(errorClass) + " " + message);
}

// What a handler on a fresh thread receives for one debug line and one warning, with or
// without the thread's own options.
std::vector<std::string> receivedOnAThread(bool ownOptions) {
  const auto values = ThreadErrorOptions::processValues();
  std::vector<std::string> received;
  std::thread worker([&] {
    std::optional<ThreadErrorOptions> own;
    if (ownOptions) own.emplace(values);
    CPLPushErrorHandlerEx(collect, &received);
    CPLError(CE_Debug, CPLE_None, "a debug line");
    CPLError(CE_Warning, CPLE_AppDefined, "a warning");
    CPLPopErrorHandler();
  });
  worker.join();
  return received;
}

TEST(ThreadErrorOptions, MessagesArriveAsWithoutThemAndTheLockIsAvoidedWherePossible) {
  struct Row {
    const char* name;
    const char* processDebug;      // null: unset
    const char* processLogErrors;  // null: unset
    std::string threadDebug;
    std::string threadLogErrors;
  };
  const Row rows[] = {
      {"nothing set", nullptr, nullptr, "OFF", "OFF"},
      {"errors logged", nullptr, "ON", "OFF", "ON"},
      // GDAL echoes through CPLDebug whenever CPL_LOG_ERRORS is set, and CPL_DEBUG would print
      // the echo: the thread leaves CPL_LOG_ERRORS to the process.
      {"debug on", "ON", nullptr, "ON", "(none)"},
      {"debug on, errors logged", "ON", "ON", "ON", "ON"},
  };
  for (const Row& row : rows) {
    CPLSetConfigOption("CPL_DEBUG", row.processDebug);
    CPLSetConfigOption("CPL_LOG_ERRORS", row.processLogErrors);
    EXPECT_EQ(receivedOnAThread(true), receivedOnAThread(false)) << row.name;

    std::string debug;
    std::string logErrors;
    std::string accumulate;
    std::string after;
    const auto values = ThreadErrorOptions::processValues();
    std::thread worker([&] {
      {
        const ThreadErrorOptions own(values);
        debug = threadValue("CPL_DEBUG");
        logErrors = threadValue("CPL_LOG_ERRORS");
        accumulate = threadValue("CPL_ACCUM_ERROR_MSG");
      }
      after = threadValue("CPL_DEBUG") + " " + threadValue("CPL_LOG_ERRORS");
    });
    worker.join();
    EXPECT_EQ(debug, row.threadDebug) << row.name;
    EXPECT_EQ(logErrors, row.threadLogErrors) << row.name;
    EXPECT_EQ(accumulate, "OFF") << row.name;
    EXPECT_EQ(after, "(none) (none)") << row.name;
  }
  CPLSetConfigOption("CPL_DEBUG", nullptr);
  CPLSetConfigOption("CPL_LOG_ERRORS", nullptr);
}

}  // namespace
}  // namespace ribbon::cli
