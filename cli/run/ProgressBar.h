// ProgressBar: a one-line bar on stderr for runs of many features. It draws only when stderr is
// a terminal and the work has taken longer than half a second; otherwise it stays silent.
// Thread-safe: workers call advance() and print() concurrently.
#pragma once

#include <chrono>
#include <mutex>
#include <string>

namespace ribbon::cli {

class ProgressBar {
 public:
  ProgressBar(int total, bool enabled);
  ProgressBar(const ProgressBar&) = delete;
  ProgressBar& operator=(const ProgressBar&) = delete;
  ~ProgressBar();  // clears the bar

  void advance();
  // Sets the count to reach, when it is known only as the work ends.
  void setTotal(int total);
  // Writes `text` (ending in a line end) to stderr above the bar.
  void print(const std::string& text);

 private:
  void draw();
  void clear();

  std::mutex mutex_;
  int total_;
  int done_ = 0;
  bool enabled_;
  bool drawn_ = false;
  std::chrono::steady_clock::time_point start_ = std::chrono::steady_clock::now();
};

}  // namespace ribbon::cli
