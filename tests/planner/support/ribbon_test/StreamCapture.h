// Test helper: takes over a stream's buffer for one scope and keeps what was written to it.
#pragma once

#include <ostream>
#include <sstream>
#include <string>
#include <type_traits>

namespace ribbon_test {

class StreamCapture {
 public:
  explicit StreamCapture(std::ostream& stream) : stream_(stream), saved_(stream.rdbuf()) {
    stream_.rdbuf(captured_.rdbuf());
  }
  ~StreamCapture() { stream_.rdbuf(saved_); }
  StreamCapture(const StreamCapture&) = delete;
  StreamCapture& operator=(const StreamCapture&) = delete;

  std::string text() const { return captured_.str(); }

 private:
  std::ostream& stream_;
  std::streambuf* saved_;
  std::ostringstream captured_;
};

}  // namespace ribbon_test

namespace ribbon_test {

// Makes every write to a stream fail for one scope, with the stream's exceptions switched on:
// a buffer that throws `failure` from each write, or, without one, a buffer that refuses the
// characters (the stream then raises std::ios_base::failure).
template <typename Failure>
class FailingStream {
 public:
  explicit FailingStream(std::ostream& stream)
      : stream_(stream), saved_(stream.rdbuf()), savedExceptions_(stream.exceptions()) {
    stream_.rdbuf(&buffer_);
    stream_.exceptions(std::ios::badbit);
  }
  ~FailingStream() {
    stream_.exceptions(std::ios::goodbit);
    stream_.rdbuf(saved_);
    stream_.clear();
    stream_.exceptions(savedExceptions_);
  }
  FailingStream(const FailingStream&) = delete;
  FailingStream& operator=(const FailingStream&) = delete;

 private:
  struct Buffer : std::streambuf {
    int overflow(int) override {
      if constexpr (std::is_void_v<Failure>) {
        return traits_type::eof();
      } else {
        throw Failure{};
      }
    }
    std::streamsize xsputn(const char*, std::streamsize) override {
      if constexpr (std::is_void_v<Failure>) {
        return 0;
      } else {
        throw Failure{};
      }
    }
  };

  std::ostream& stream_;
  std::streambuf* saved_;
  std::ios::iostate savedExceptions_;
  Buffer buffer_;
};

}  // namespace ribbon_test
