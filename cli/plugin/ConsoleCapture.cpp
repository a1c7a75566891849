/*
 * Replaces the stream buffer of std::cout by one that routes each write by its thread: to the
 * innermost ThreadSink, without a lock, or else to the shared text under the mutex.
 */
#include "plugin/ConsoleCapture.h"

#include <iostream>

namespace ribbon::cli {
namespace {

thread_local std::string* threadSink = nullptr;

}  // namespace

// `buffer_` is declared before `original_`, so it is already constructed when std::cout receives
// it.
ConsoleCapture::ConsoleCapture() : original_(std::cout.rdbuf(&buffer_)) {}

ConsoleCapture::~ConsoleCapture() {
  std::cout.rdbuf(original_);
  std::cout.clear();
}

// Remembers the sink it replaces, so nested sinks must end in reverse order.
ConsoleCapture::ThreadSink::ThreadSink(std::string& sink) : previous_(threadSink) {
  threadSink = &sink;
}

ConsoleCapture::ThreadSink::~ThreadSink() { threadSink = previous_; }

std::string ConsoleCapture::sharedText() const { return buffer_.sharedText(); }

std::string ConsoleCapture::RoutingBuffer::sharedText() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return shared_;
}

// No put area is set, so single characters arrive here one by one; eof carries none and just
// reports success.
ConsoleCapture::RoutingBuffer::int_type ConsoleCapture::RoutingBuffer::overflow(int_type c) {
  if (traits_type::eq_int_type(c, traits_type::eof())) return traits_type::not_eof(c);
  const char character = traits_type::to_char_type(c);
  append(&character, 1);
  return c;
}

std::streamsize ConsoleCapture::RoutingBuffer::xsputn(const char* text, std::streamsize count) {
  if (count > 0) append(text, static_cast<std::size_t>(count));
  return count;
}

void ConsoleCapture::RoutingBuffer::append(const char* text, std::size_t count) {
  if (threadSink != nullptr) {
    threadSink->append(text, count);
    return;
  }
  std::lock_guard<std::mutex> lock(mutex_);
  shared_.append(text, count);
}

}  // namespace ribbon::cli
