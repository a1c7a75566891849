// SettingsDocument: the settings as one JSON document, before any key is checked. The text is
// read whole, once (a pipe works), up to 16 MiB; it is parsed with a malformed document, or one
// nested deeper than 16 levels, refused at its line and column; each --set override is written
// into the document; and SettingOrigins keeps where every key's value came from, so that a
// message names the file or the override. Every refusal is an InputError that names its source.
#pragma once

#include <nlohmann/json.hpp>

#include <istream>
#include <map>
#include <string>
#include <utility>

namespace ribbon::cli {

// Where each key's value came from: the settings source, or the --set override that gave it.
class SettingOrigins {
 public:
  explicit SettingOrigins(std::string file) : file_(std::move(file)) {}
  void setOverride(const std::string& key, const std::string& text) { overrides_[key] = text; }
  // "--set section.key=value" for an overridden key, else the source's name.
  std::string of(const std::string& key) const {
    auto found = overrides_.find(key);
    return found != overrides_.end() ? "--set " + found->second : file_;
  }
  const std::string& file() const { return file_; }
  bool isOverride(const std::string& key) const { return overrides_.count(key) > 0; }
  // Throws InputError "ORIGIN: KEY: WHAT".
  [[noreturn]] void reject(const std::string& key, const std::string& what) const;

 private:
  std::string file_;
  std::map<std::string, std::string> overrides_;
};

// Everything `in` holds, read once; InputError when it is larger than 16 MiB or cannot be read.
std::string readSettingsText(std::istream& in, const std::string& sourceName);

// The JSON document of `text`. InputError "SOURCE:LINE:COLUMN: malformed JSON: ..." where the
// parser stops or the nesting gets too deep; a number beyond the range of a number is named by
// its key path ("vehicle.cruiseSpeed").
nlohmann::json parseSettingsDocument(const std::string& text, const std::string& sourceName);

// Writes one "section.key=value" override into `document`, the value read as JSON or, when it
// does not parse as JSON, as a string, and records it in `origins`. InputError for an override
// not of that form, a key or value that is not UTF-8, a value nested too deeply, or a section of
// the document that is not an object.
void applySettingOverride(nlohmann::json& document, const std::string& override,
                          SettingOrigins& origins);

}  // namespace ribbon::cli
