// JsonWriter: writes one JSON document to a TextSink as it goes, compact or indented. Doubles
// are written as the shortest text that reads back to the same value, with ".0" when that text
// would read as an integer (so readers that type fields by their text keep them real), and as
// null when not finite. The caller nests begin/end calls correctly and gives a key before each
// member of an object.
#pragma once

#include "writers/TextSink.h"

#include <string_view>
#include <vector>

namespace ribbon::cli {

class JsonWriter {
 public:
  // `indent` spaces per level, with a line per member; 0 writes everything on one line with
  // no spaces.
  JsonWriter(TextSink& sink, int indent);

  void beginObject() { open('{'); }
  void endObject() { close('}'); }
  void beginArray() { open('['); }
  void endArray() { close(']'); }
  void key(std::string_view name);
  void value(double number);
  void value(int number) { integer(number); }
  void value(long long number) { integer(number); }
  void value(std::size_t number) { integer(static_cast<long long>(number)); }
  void value(bool truth);
  void value(std::string_view text);
  void value(const char* text) { value(std::string_view(text)); }
  // An object's member: its key, then its value.
  template <typename Value>
  void member(std::string_view name, const Value& item) {
    key(name);
    value(item);
  }

 private:
  void open(char bracket);
  void close(char bracket);
  void integer(long long number);
  void beforeValue();
  void newLine(std::size_t depth);

  TextSink& sink_;
  int indent_;
  std::vector<bool> hasMembers_;  // per open container
  bool afterKey_ = false;
};

}  // namespace ribbon::cli
