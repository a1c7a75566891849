/*
 * Turns settings text and --set overrides into one JSON document, with refusals that say where the
 * text went wrong. The text is read whole, scanned for nesting, then parsed without exceptions;
 * just when that parse fails does a second one run to find the position, key path and reason.
 * Overrides come afterwards: each changes the document and the origins together, once its own
 * checks have passed. The nesting scan has to precede each parse, because it is what bounds the
 * depth.
 */
#include "input/SettingsDocument.h"

#include "base/CliError.h"

#include <algorithm>
#include <cstdint>
#include <vector>

namespace ribbon::cli {
namespace {

using nlohmann::json;

// Settings are a few hundred bytes; a larger source is not a settings file (or is endless).
constexpr std::size_t kMaxSettingsBytes = 16 * 1024 * 1024;
// Deeper JSON is no settings file; refused before any parser or printer recurses into it.
constexpr int kDeepestNesting = 16;

// "line L, column C" of the 1-based byte position where the parser stopped.
std::string lineAndColumn(const std::string& text, std::size_t byte) {
  // The count stops just before the reported byte, and columns count bytes, not characters. For
  // byte 5 of "{", newline, two spaces, "x", four bytes are passed and the result is "2:3". Byte 0
  // gives "1:1", and a byte past the end is clamped to the text.
  std::size_t line = 1;
  std::size_t column = 1;
  const std::size_t end = std::min(byte > 0 ? byte - 1 : 0, text.size());
  for (std::size_t i = 0; i < end; ++i) {
    if (text[i] == '\n') {
      ++line;
      column = 1;
    } else {
      ++column;
    }
  }
  return std::to_string(line) + ":" + std::to_string(column);
}

// The parser's own explanation, without its "[json.exception...]" and "parse error at ...:"
// prefixes.
std::string parseReason(const std::string& what) {
  std::string reason = what;
  const std::size_t bracket = reason.find("] ");
  if (bracket != std::string::npos) reason = reason.substr(bracket + 2);
  const std::size_t column = reason.find("column ");
  const std::size_t colon =
      column == std::string::npos ? std::string::npos : reason.find(": ", column);
  return colon == std::string::npos ? reason : reason.substr(colon + 2);
}

// Refuses text nested deeper than kDeepestNesting, naming where it gets too deep.
void checkNesting(const std::string& text, const std::string& sourceName) {
  // Brackets inside strings must not count, so the scan follows quotes and backslash escapes.
  // Without the escape state, the quote in "a\"[" would end the string early and the bracket would
  // be taken for nesting. Unbalanced closers are left for the parser to report.
  int depth = 0;
  bool inString = false;
  bool escaped = false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (inString) {
      if (escaped) {
        escaped = false;
      } else if (c == '\\') {
        escaped = true;
      } else if (c == '"') {
        inString = false;
      }
    } else if (c == '"') {
      inString = true;
    } else if (c == '[' || c == '{') {
      if (++depth > kDeepestNesting) {
        // lineAndColumn takes a 1-based byte, hence i + 1.
        throw InputError(sourceName + ":" + lineAndColumn(text, i + 1) +
                         ": malformed JSON: nested deeper than " + std::to_string(kDeepestNesting) +
                         " levels");
      }
    } else if (c == ']' || c == '}') {
      --depth;
    }
  }
}

// Reads a document only to find where and in which key it is malformed.
class ErrorLocator : public nlohmann::json_sax<json> {
 public:
  // These three are filled by parse_error and keep their initial values when the text parses.
  std::size_t byte = 0;
  int id = 0;
  std::string reason;
  // The keys from the document's top to the value being read, "vehicle.cruiseSpeed".
  std::string keyPath() const {
    std::string path;
    for (const std::string& key : keys_) {
      if (!key.empty()) path += (path.empty() ? "" : ".") + key;
    }
    return path;
  }

  bool null() override { return true; }
  bool boolean(bool) override { return true; }
  bool number_integer(number_integer_t) override { return true; }
  bool number_unsigned(number_unsigned_t) override { return true; }
  bool number_float(number_float_t, const string_t&) override { return true; }
  bool string(string_t&) override { return true; }
  bool binary(binary_t&) override { return true; }
  bool start_object(std::size_t) override { return push(); }
  bool key(string_t& name) override {
    // The parser announces a key after its object has started, so the slot from push is there to
    // be overwritten. Each new key of the same object replaces the previous one.
    keys_.back() = name;
    return true;
  }
  bool end_object() override { return pop(); }
  bool start_array(std::size_t) override { return push(); }
  bool end_array() override { return pop(); }
  bool parse_error(std::size_t position, const std::string&,
                   const json::exception& error) override {
    byte = position;
    id = error.id;
    reason = parseReason(error.what());
    // Returning false stops the parser, which leaves keys_ as it was at the error.
    return false;
  }

 private:
  bool push() {
    // One slot per open container. An array's slot stays empty and keyPath skips it, so an
    // overflow inside {"planner":{"signOffsetList":[1e999]}} is named "planner.signOffsetList".
    keys_.emplace_back();
    return true;
  }
  bool pop() {
    keys_.pop_back();
    return true;
  }
  std::vector<std::string> keys_;
};

// Whether `text` is well-formed UTF-8 (no overlong forms, surrogates or code points beyond
// U+10FFFF).
bool isUtf8(const std::string& text) {
  std::size_t i = 0;
  while (i < text.size()) {
    const auto lead = static_cast<unsigned char>(text[i]);
    int length = 1;
    std::uint32_t codePoint = lead;
    if (lead >= 0xF0 && lead <= 0xF4) {
      length = 4;
      codePoint = lead & 0x07U;
    } else if (lead >= 0xE0) {
      length = 3;
      codePoint = lead & 0x0FU;
    } else if (lead >= 0xC2 && lead < 0xE0) {
      length = 2;
      codePoint = lead & 0x1FU;
    } else if (lead >= 0x80) {
      return false;
    }
    if (i + static_cast<std::size_t>(length) > text.size()) return false;
    for (int k = 1; k < length; ++k) {
      const auto next = static_cast<unsigned char>(text[i + static_cast<std::size_t>(k)]);
      if ((next & 0xC0U) != 0x80U) return false;
      codePoint = (codePoint << 6U) | (next & 0x3FU);
    }
    // Indexed by sequence length: the smallest code point that needs that many bytes. E0 80 80
    // decodes to 0, below 0x800, so it is refused as overlong; ED A0 80 decodes to 0xD800 and is
    // refused as a surrogate.
    constexpr std::uint32_t smallest[] = {0, 0, 0x80, 0x800, 0x10000};
    if (codePoint < smallest[length] || codePoint > 0x10FFFF ||
        (codePoint >= 0xD800 && codePoint <= 0xDFFF)) {
      return false;
    }
    i += static_cast<std::size_t>(length);
  }
  return true;
}

}  // namespace

void SettingOrigins::reject(const std::string& key, const std::string& what) const {
  throw InputError(of(key) + ": " + key + ": " + what);
}

std::string readSettingsText(std::istream& in, const std::string& sourceName) {
  std::string text;
  char buffer[65536];
  // The last, short read sets the fail state but still delivers bytes, so gcount decides whether
  // there is something to append. The size is tested after each block, so an endless source is
  // dropped at most 64 KiB past the limit.
  while (in.read(buffer, sizeof buffer) || in.gcount() > 0) {
    text.append(buffer, static_cast<std::size_t>(in.gcount()));
    if (text.size() > kMaxSettingsBytes) {
      throw InputError(sourceName + ": the settings are larger than " +
                       std::to_string(kMaxSettingsBytes / (1024 * 1024)) +
                       " MiB; is this the settings file?");
    }
  }
  // The end of input also ends the loop; bad() singles out a real read failure.
  if (in.bad()) throw InputError(sourceName + ": cannot read the settings file");
  return text;
}

json parseSettingsDocument(const std::string& text, const std::string& sourceName) {
  checkNesting(text, sourceName);
  // With exceptions off, a failure comes back as a discarded value.
  json document = json::parse(text, nullptr, false);
  if (!document.is_discarded()) return document;
  ErrorLocator where;
  json::sax_parse(text, &where);
  const std::string position = sourceName + ":" + lineAndColumn(text, where.byte) + ": ";
  // The id nlohmann::json gives a number too large for a double, such as 1e999. It is valid JSON
  // syntax, so it gets its own wording when a key can be named.
  constexpr int kNumberOverflow = 406;
  if (where.id == kNumberOverflow && !where.keyPath().empty()) {
    throw InputError(position + where.keyPath() + ": " + where.reason +
                     " (beyond the range of a number)");
  }
  throw InputError(position + "malformed JSON: " + where.reason);
}

void applySettingOverride(json& document, const std::string& override, SettingOrigins& origins) {
  // Just the first "=" separates, so the value may contain more of them. The first dot ends the
  // section: "a.b.c=1" sets key "b.c" of section "a".
  const std::size_t equals = override.find('=');
  const std::string key = override.substr(0, equals);
  const std::size_t dot = key.find('.');
  if (equals == std::string::npos || dot == std::string::npos || dot == 0 ||
      dot + 1 == key.size()) {
    throw InputError("--set " + override + ": expected section.key=value");
  }
  if (!isUtf8(key)) throw InputError("--set: the key is not valid UTF-8 text");
  const std::string text = override.substr(equals + 1);
  if (!isUtf8(text))
    throw InputError("--set " + key + ": " + key + ": the value is not valid UTF-8 text");
  checkNesting(text, "--set " + key);
  json value = json::parse(text, nullptr, false);
  // "vehicle.cruiseSpeed=12" stores a number, while "vehicle.model=PH4" is not JSON and is stored
  // as text. A text that looks like JSON needs its own quotes to stay a text.
  if (value.is_discarded()) value = text;
  const std::string section = key.substr(0, dot);
  if (document.contains(section) && !document[section].is_object()) {
    throw InputError(origins.file() + ": section " + section + " must be an object");
  }
  // A section the document lacks is created here. A repeated key overwrites both the value and its
  // recorded origin, so the last override wins in both.
  document[section][key.substr(dot + 1)] = value;
  origins.setOverride(key, override);
}

}  // namespace ribbon::cli
