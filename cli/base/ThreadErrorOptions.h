// ThreadErrorOptions: GDAL reads configuration options on every message sent through CPLError
// (CPL_LOG_ERRORS and CPL_ACCUM_ERROR_MSG, and CPL_DEBUG when CPL_LOG_ERRORS is set, since
// GDAL then echoes the message through CPLDebug), and looks for them under a process-wide lock
// unless the thread has its own value. The plug-in sends a debug line per waypoint, so planning
// threads would queue on that lock. While an object lives, the thread holds these options as its
// own: the process's values, or, for one that is unset, a value with the same effect ("OFF").
// CPL_LOG_ERRORS has no such value (GDAL echoes whenever it is set), so it is given one only
// while the echo is silent: when the process has it set, or has no CPL_DEBUG to print the echo.
#pragma once

#include <string>
#include <utility>
#include <vector>

namespace ribbon::cli {

class ThreadErrorOptions {
 public:
  // The values a thread takes; read on one thread before the others start.
  static std::vector<std::pair<std::string, std::string>> processValues();

  explicit ThreadErrorOptions(const std::vector<std::pair<std::string, std::string>>& values);
  ThreadErrorOptions(const ThreadErrorOptions&) = delete;
  ThreadErrorOptions& operator=(const ThreadErrorOptions&) = delete;
  ~ThreadErrorOptions();  // the thread reads the process's options again

 private:
  std::vector<std::string> keys_;
};

}  // namespace ribbon::cli
