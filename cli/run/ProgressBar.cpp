/*
 * Draws, erases and redraws a progress line on stderr, with one mutex guarding the counts and the
 * terminal.
 */
#include "run/ProgressBar.h"

#include <cstdio>

namespace ribbon::cli {
namespace {

constexpr auto drawAfter = std::chrono::milliseconds(500);
constexpr int barWidth = 40;

}  // namespace

ProgressBar::ProgressBar(int total, bool enabled) : total_(total), enabled_(enabled && total > 1) {}

ProgressBar::~ProgressBar() {
  std::lock_guard<std::mutex> lock(mutex_);
  clear();
}

void ProgressBar::advance() {
  std::lock_guard<std::mutex> lock(mutex_);
  ++done_;
  draw();
}

void ProgressBar::setTotal(int total) {
  std::lock_guard<std::mutex> lock(mutex_);
  total_ = total;
  draw();
}

void ProgressBar::print(const std::string& text) {
  std::lock_guard<std::mutex> lock(mutex_);
  clear();
  std::fputs(text.c_str(), stderr);
  draw();
}

// Expects the mutex to be held, as clear() does; locking again here would deadlock.
void ProgressBar::draw() {
  if (!enabled_ || std::chrono::steady_clock::now() - start_ < drawAfter) return;
  // Integer division rounds down: 3 of 8 gives 120 / 8 = 15 marks. Past the total, the resize
  // below cuts the bar back to 40.
  const int filled = total_ > 0 ? done_ * barWidth / total_ : barWidth;
  std::string bar(static_cast<std::size_t>(filled), '#');
  bar.resize(barWidth, '.');
  std::fprintf(stderr, "\r[%s] %d/%d features", bar.c_str(), done_, total_);
  std::fflush(stderr);
  drawn_ = true;
}

void ProgressBar::clear() {
  if (!drawn_) return;
  std::fprintf(stderr, "\r%*s\r", barWidth + 30, "");
  std::fflush(stderr);
  drawn_ = false;
}

}  // namespace ribbon::cli
