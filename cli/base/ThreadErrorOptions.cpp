#include "ThreadErrorOptions.h"

#include <cpl_conv.h>

namespace ribbon::cli {
namespace {

constexpr const char* errorOptionKeys[] = {"CPL_LOG_ERRORS", "CPL_ACCUM_ERROR_MSG"};

}  // namespace

std::vector<std::pair<std::string, std::string>> ThreadErrorOptions::processValues() {
  std::vector<std::pair<std::string, std::string>> values;
  for (const char* key : errorOptionKeys) {
    const char* value = CPLGetConfigOption(key, nullptr);
    values.emplace_back(key, value != nullptr ? value : "OFF");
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
