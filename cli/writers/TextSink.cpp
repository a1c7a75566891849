/*
 * Gathers text and numbers in one buffer and writes it to the C stream once it holds a mebibyte.
 * The destructor writes nothing, so without a last finish() the buffered tail is lost.
 */
#include "writers/TextSink.h"

#include <charconv>

namespace ribbon::cli {

TextSink::TextSink(std::FILE* stream) : stream_(stream) { buffer_.reserve(flushSize + 4096); }

void TextSink::number(double value) {
  char text[32];
  put(std::string_view(
      text, static_cast<std::size_t>(std::to_chars(text, text + sizeof text, value).ptr - text)));
}

void TextSink::integer(long long value) {
  char text[24];
  put(std::string_view(
      text, static_cast<std::size_t>(std::to_chars(text, text + sizeof text, value).ptr - text)));
}

void TextSink::drain() {
  if (!failed_ && !buffer_.empty() &&
      std::fwrite(buffer_.data(), 1, buffer_.size(), stream_) != buffer_.size()) {
    failed_ = true;
  }
  // Emptied after a failure too, so later puts cannot grow it without limit.
  buffer_.clear();
}

void TextSink::putLarge(std::string_view text) {
  drain();
  if (!failed_ && std::fwrite(text.data(), 1, text.size(), stream_) != text.size()) {
    failed_ = true;
  }
}

bool TextSink::finish() {
  drain();
  if (!failed_ && std::fflush(stream_) != 0) failed_ = true;
  return !failed_;
}

}  // namespace ribbon::cli
