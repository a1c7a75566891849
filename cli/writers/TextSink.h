// TextSink: buffered text output to an open C stream, for writers that stream their documents
// instead of building them in memory. Numbers are written locale-independently, as the shortest
// text that reads back to the same double. A short write (a full disk, a closed pipe) is kept
// and reported by finish(); nothing is written after it.
#pragma once

#include <cstdio>
#include <string>
#include <string_view>

namespace ribbon::cli {

class TextSink {
 public:
  explicit TextSink(std::FILE* stream);  // the stream stays open and owned by the caller
  TextSink(const TextSink&) = delete;
  TextSink& operator=(const TextSink&) = delete;

  void put(char c) {
    buffer_.push_back(c);
    if (buffer_.size() >= flushSize) drain();
  }
  void put(std::string_view text) {
    if (text.size() >= flushSize) {
      putLarge(text);
      return;
    }
    buffer_.append(text);
    if (buffer_.size() >= flushSize) drain();
  }
  // The shortest round-trip text of `value` ("nan", "inf", "-inf" for those).
  void number(double value);
  void integer(long long value);

  // Writes out what is buffered and flushes the stream; false when any write came up short.
  bool finish();

 private:
  static constexpr std::size_t flushSize = 1 << 20;
  void drain();
  void putLarge(std::string_view text);  // written through, not copied into the buffer

  std::FILE* stream_;
  std::string buffer_;
  bool failed_ = false;
};

}  // namespace ribbon::cli
