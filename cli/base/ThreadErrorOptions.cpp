/*
 * Gives the calling thread its own copy of a few GDAL options for an object's lifetime. The
 * constructor sets the values from processValues and notes their keys for the destructor to clear,
 * so both must run on the same thread.
 */
#include "base/ThreadErrorOptions.h"

#include <cpl_conv.h>

namespace ribbon::cli {
std::vector<std::pair<std::string, std::string>> ThreadErrorOptions::processValues() {
  std::vector<std::pair<std::string, std::string>> values;
  for (const char* key : {"CPL_ACCUM_ERROR_MSG", "CPL_DEBUG"}) {
    const char* value = CPLGetConfigOption(key, nullptr);
    values.emplace_back(key, value != nullptr ? value : "OFF");
  }
  // With CPL_DEBUG set and CPL_LOG_ERRORS unset, the list leaves CPL_LOG_ERRORS out.
  if (const char* logErrors = CPLGetConfigOption("CPL_LOG_ERRORS", nullptr)) {
    values.emplace_back("CPL_LOG_ERRORS", logErrors);
  } else if (CPLGetConfigOption("CPL_DEBUG", nullptr) == nullptr) {
    values.emplace_back("CPL_LOG_ERRORS", "OFF");
  }
  return values;
}

ThreadErrorOptions::ThreadErrorOptions(
    const std::vector<std::pair<std::string, std::string>>& values) {
  for (const auto& [key, value] : values) {
    CPLSetThreadLocalConfigOption(key.c_str(), value.c_str());
    keys_.push_back(key);
  }
}

ThreadErrorOptions::~ThreadErrorOptions() {
  for (const std::string& key : keys_) CPLSetThreadLocalConfigOption(key.c_str(), nullptr);
}

}  // namespace ribbon::cli
