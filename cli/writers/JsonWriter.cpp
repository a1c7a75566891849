/*
 * Tracks just enough state to place separators while streaming: a stack with one flag per open
 * container, telling whether it has a member yet, and afterKey_, set between a key and its value.
 * Each key, value and opening bracket goes through beforeValue first, which writes the comma and
 * line break.
 */
#include "writers/JsonWriter.h"

#include <charconv>
#include <cmath>

namespace ribbon::cli {

JsonWriter::JsonWriter(TextSink& sink, int indent) : sink_(sink), indent_(indent) {}

void JsonWriter::newLine(std::size_t depth) {
  if (indent_ <= 0) return;
  sink_.put('\n');
  for (std::size_t i = 0; i < depth * static_cast<std::size_t>(indent_); ++i) sink_.put(' ');
}

void JsonWriter::beforeValue() {
  if (afterKey_) {
    afterKey_ = false;
    return;
  }
  if (hasMembers_.empty()) return;
  if (hasMembers_.back()) sink_.put(',');
  hasMembers_.back() = true;
  newLine(hasMembers_.size());
}

void JsonWriter::open(char bracket) {
  beforeValue();
  sink_.put(bracket);
  hasMembers_.push_back(false);
}

// The level is popped first, so the bracket lines up with its parent; an empty container stays on
// one line. Closing the outermost one ends the document with a newline.
void JsonWriter::close(char bracket) {
  const bool hadMembers = hasMembers_.back();
  hasMembers_.pop_back();
  if (hadMembers) newLine(hasMembers_.size());
  sink_.put(bracket);
  if (hasMembers_.empty()) sink_.put('\n');
}

// The name is written as a string value, which places the separator; afterKey_ then stops the
// member's value from adding another.
void JsonWriter::key(std::string_view name) {
  value(name);
  sink_.put(':');
  if (indent_ > 0) sink_.put(' ');
  afterKey_ = true;
}

void JsonWriter::value(double number) {
  beforeValue();
  if (!std::isfinite(number)) {
    sink_.put("null");
    return;
  }
  char text[32];
  const char* end = std::to_chars(text, text + sizeof text, number).ptr;
  const std::string_view written(text, static_cast<std::size_t>(end - text));
  sink_.put(written);
  // The number 5 is converted to "5" and gets ".0"; "1e+30" already reads as a real.
  if (written.find_first_of(".e") == std::string_view::npos) sink_.put(".0");
}

void JsonWriter::integer(long long number) {
  beforeValue();
  sink_.integer(number);
}

void JsonWriter::value(bool truth) {
  beforeValue();
  sink_.put(truth ? "true" : "false");
}

void JsonWriter::value(std::string_view text) {
  beforeValue();
  sink_.put('"');
  for (const char c : text) {
    switch (c) {
      case '"':
        sink_.put("\\\"");
        break;
      case '\\':
        sink_.put("\\\\");
        break;
      case '\n':
        sink_.put("\\n");
        break;
      case '\t':
        sink_.put("\\t");
        break;
      default:
        // The cast keeps UTF-8 bytes from 0x80 up out of this branch where char is signed.
        if (static_cast<unsigned char>(c) < 0x20) {
          static constexpr char hex[] = "0123456789abcdef";
          sink_.put("\\u00");
          sink_.put(hex[(c >> 4) & 0xf]);
          sink_.put(hex[c & 0xf]);
        } else {
          sink_.put(c);
        }
    }
  }
  sink_.put('"');
}

}  // namespace ribbon::cli
