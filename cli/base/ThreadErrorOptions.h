// ThreadErrorOptions: GDAL reads two configuration options (CPL_LOG_ERRORS and
// CPL_ACCUM_ERROR_MSG) on every message sent through CPLError, and looks for them under a
// process-wide lock unless the thread has its own value. The plug-in sends a debug line per
// waypoint, so planning threads would queue on that lock. While an object lives, the thread has
// both options as its own, with the values they have for the process (or "OFF", which means
// the same as unset), so GDAL behaves as before without taking the lock.
#pragma once

#include <string>
#include <utility>
#include <vector>

namespace ribbon::cli {

class ThreadErrorOptions {
 public:
  // The process's values; read on one thread before the others start.
  static std::vector<std::pair<std::string, std::string>> processValues();

  explicit ThreadErrorOptions(const std::vector<std::pair<std::string, std::string>>& values);
  ThreadErrorOptions(const ThreadErrorOptions&) = delete;
  ThreadErrorOptions& operator=(const ThreadErrorOptions&) = delete;
  ~ThreadErrorOptions();  // the thread reads the process's options again

 private:
  std::vector<std::string> keys_;
};

}  // namespace ribbon::cli
