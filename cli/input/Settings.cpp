#include "Settings.h"

#include "SettingsSchema.h"

#include "ribbon/StripeOffsets.h"
#include "ribbon/VehicleModel.h"

#include "CliError.h"
#include "DiagnosticsCapture.h"
#include "MessageNumber.h"

#include "kv/wen/msn/Mission.h"
#include "kv/wen/msn/Planner.h"
#include "kv/wen/msn/Target.h"
#include "kv/wen/msn/Vehicle.h"

#include <gdal.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <iostream>
#include <limits>
#include <sstream>
#include <stdexcept>

namespace ribbon::cli {
namespace {

using nlohmann::json;

// Settings are a few hundred bytes; a larger source is not a settings file (or is endless).
constexpr std::size_t kMaxSettingsBytes = 16 * 1024 * 1024;
// Deeper JSON is no settings file; refused before any parser or printer recurses into it.
constexpr int kDeepestNesting = 16;

bool equalIgnoringCase(const std::string& a, const std::string& b) {
  return a.size() == b.size() && ribbon::startsWithAsciiIgnoringCase(a, b);
}

// Names where a key's value came from, for messages.
class Origins {
 public:
  explicit Origins(std::string file) : file_(std::move(file)) {}
  void setOverride(const std::string& key, const std::string& text) { overrides_[key] = text; }
  std::string of(const std::string& key) const {
    auto found = overrides_.find(key);
    return found != overrides_.end() ? "--set " + found->second : file_;
  }
  const std::string& file() const { return file_; }
  bool isOverride(const std::string& key) const { return overrides_.count(key) > 0; }

 private:
  std::string file_;
  std::map<std::string, std::string> overrides_;
};

[[noreturn]] void reject(const Origins& origins, const std::string& key, const std::string& what) {
  throw InputError(origins.of(key) + ": " + key + ": " + what);
}

std::string describeJson(const json& value) {
  std::string text = value.dump(-1, ' ', false, json::error_handler_t::replace);
  if (text.size() > 60) text = text.substr(0, 57) + "...";
  return text;
}

double checkedNumber(const SettingSpec& spec, const json& value, const Origins& origins) {
  const std::string key = qualifiedName(spec);
  if (!value.is_number()) {
    reject(origins, key, "must be " + describeRange(spec) + ", got " + describeJson(value));
  }
  const double number = value.get<double>();
  if (!inRange(spec, number)) {
    reject(origins, key, "must be " + describeRange(spec) + ", got " + describeJson(value));
  }
  return number;
}

std::filesystem::path resolvedRaster(const SettingSpec& spec, const std::string& text,
                                     const std::filesystem::path& folder, const Origins& origins) {
  const std::string key = qualifiedName(spec);
  if (text.empty()) reject(origins, key, "must be the path of an elevation raster, got \"\"");
  std::filesystem::path path(text);
  if (path.is_relative()) path = folder / path;
  path = path.lexically_normal();
  std::error_code error;
  const std::filesystem::file_status status = std::filesystem::status(path, error);
  if (!std::filesystem::exists(status)) {
    reject(origins, key, "no elevation model at " + path.string());
  }
  if (!std::filesystem::is_regular_file(status)) {
    reject(origins, key, path.string() + " is not a regular file");
  }
  std::string reason;
  GDALDatasetH dataset = nullptr;
  {
    DiagnosticsCapture capture;
    dataset = GDALOpenEx(path.string().c_str(), GDAL_OF_RASTER | GDAL_OF_READONLY, nullptr, nullptr,
                         nullptr);
    reason = capture.lastProblem();
  }
  if (dataset == nullptr) {
    reject(
        origins, key,
        path.string() + " is not a raster GDAL can open" + (reason.empty() ? "" : ": " + reason));
  }
  const bool hasBand = GDALGetRasterCount(dataset) >= 1;
  double geoTransform[6] = {};
  const bool georeferenced = GDALGetGeoTransform(dataset, geoTransform) == CE_None;
  const bool hasSpatialReference = GDALGetSpatialRef(dataset) != nullptr;
  GDALClose(dataset);
  if (!hasBand) reject(origins, key, path.string() + " has no raster band");
  if (!georeferenced || !hasSpatialReference) {
    reject(origins, key,
           path.string() + " has no " + (georeferenced ? "spatial reference" : "geotransform") +
               ": the ground heights cannot be placed on the Earth");
  }
  return path;
}

Settings::Value checkedValue(const SettingSpec& spec, const json& value,
                             const std::filesystem::path& folder, const Origins& origins) {
  const std::string key = qualifiedName(spec);
  switch (spec.kind) {
    case SettingKind::text:
      if (!value.is_string()) reject(origins, key, "must be a string, got " + describeJson(value));
      return value.get<std::string>();
    case SettingKind::real:
      return checkedNumber(spec, value, origins);
    case SettingKind::integer: {
      if (!value.is_number_integer()) {
        reject(origins, key, "must be " + describeRange(spec) + ", got " + describeJson(value));
      }
      const double number = value.get<double>();
      if (!inRange(spec, number)) {
        reject(origins, key, "must be " + describeRange(spec) + ", got " + describeJson(value));
      }
      return value.get<std::int64_t>();
    }
    case SettingKind::boolean:
      if (!value.is_boolean()) {
        reject(origins, key, "must be true or false, got " + describeJson(value));
      }
      return value.get<bool>();
    case SettingKind::switchFlag:
      if (value.is_boolean()) return std::int64_t{value.get<bool>() ? 1 : 0};
      if (!value.is_number_integer() || !inRange(spec, value.get<double>())) {
        reject(origins, key, "must be true, false, 0 or 1, got " + describeJson(value));
      }
      return value.get<std::int64_t>();
    case SettingKind::realList: {
      if (!value.is_array() || value.empty() || value.size() > kMaxListEntries) {
        reject(origins, key, "must be a list of 1 to 10000 numbers, got " + describeJson(value));
      }
      std::vector<double> numbers;
      for (const json& entry : value) {
        if (!entry.is_number() || !inRange(spec, entry.get<double>())) {
          reject(origins, key,
                 "every entry must be " + describeRange(spec) + ", got " + describeJson(entry));
        }
        numbers.push_back(entry.get<double>());
      }
      return numbers;
    }
    case SettingKind::position: {
      if (!value.is_array() || value.size() < 2 || value.size() > 3 ||
          !std::all_of(value.begin(), value.end(), [](const json& v) { return v.is_number(); })) {
        reject(origins, key,
               "must be [longitude, latitude] or [longitude, latitude, height] in degrees and "
               "metres, got " +
                   describeJson(value));
      }
      std::vector<double> position = value.get<std::vector<double>>();
      if (!std::all_of(position.begin(), position.end(),
                       [](double v) { return std::isfinite(v); }) ||
          std::abs(position[0]) > 180.0 || std::abs(position[1]) > 90.0) {
        reject(origins, key,
               "longitude must be within [-180, 180] and latitude within [-90, 90], got " +
                   describeJson(value));
      }
      return position;
    }
    case SettingKind::rasterPath:
      if (!value.is_string()) reject(origins, key, "must be a path, got " + describeJson(value));
      // A path typed on the command line is relative to where the command runs.
      return resolvedRaster(spec, value.get<std::string>(),
                            origins.isOverride(key) ? std::filesystem::current_path() : folder,
                            origins)
          .string();
    case SettingKind::choice: {
      if (value.is_string()) {
        for (const char* choice : spec.choices) {
          if (equalIgnoringCase(value.get<std::string>(), choice)) return std::string(choice);
        }
      }
      std::string allowed;
      for (const char* choice : spec.choices) {
        allowed += (allowed.empty() ? "\"" : " or \"") + std::string(choice) + "\"";
      }
      reject(origins, key, "must be " + allowed + ", got " + describeJson(value));
    }
  }
  reject(origins, key, "has an unknown kind");
}

// "line L, column C" of the 1-based byte position where the parser stopped.
std::string lineAndColumn(const std::string& text, std::size_t byte) {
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
    return false;
  }

 private:
  bool push() {
    keys_.emplace_back();
    return true;
  }
  bool pop() {
    keys_.pop_back();
    return true;
  }
  std::vector<std::string> keys_;
};

json parseDocument(const std::string& text, const std::string& sourceName) {
  checkNesting(text, sourceName);
  json document = json::parse(text, nullptr, false);
  if (!document.is_discarded()) return document;
  ErrorLocator where;
  json::sax_parse(text, &where);
  const std::string position = sourceName + ":" + lineAndColumn(text, where.byte) + ": ";
  constexpr int kNumberOverflow = 406;
  if (where.id == kNumberOverflow && !where.keyPath().empty()) {
    throw InputError(position + where.keyPath() + ": " + where.reason +
                     " (beyond the range of a number)");
  }
  throw InputError(position + "malformed JSON: " + where.reason);
}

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
    constexpr std::uint32_t smallest[] = {0, 0, 0x80, 0x800, 0x10000};
    if (codePoint < smallest[length] || codePoint > 0x10FFFF ||
        (codePoint >= 0xD800 && codePoint <= 0xDFFF)) {
      return false;
    }
    i += static_cast<std::size_t>(length);
  }
  return true;
}

void applyOverride(json& document, const std::string& override, Origins& origins) {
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
  if (value.is_discarded()) value = text;
  const std::string section = key.substr(0, dot);
  if (document.contains(section) && !document[section].is_object()) {
    throw InputError(origins.file() + ": section " + section + " must be an object");
  }
  document[section][key.substr(dot + 1)] = value;
  origins.setOverride(key, override);
}

const SettingSpec* findSpec(const std::string& section, const std::string& key) {
  for (const SettingSpec& spec : settingsSchema()) {
    if (section == spec.section && key == spec.key) return &spec;
  }
  return nullptr;
}

// A known key spelt the same but for letter case, for the unknown-key message.
std::string suggestionFor(const std::string& section, const std::string& key) {
  for (const SettingSpec& spec : settingsSchema()) {
    if (equalIgnoringCase(section, spec.section) && equalIgnoringCase(key, spec.key)) {
      return " (did you mean " + qualifiedName(spec) + "?)";
    }
  }
  return "";
}

// Everything `in` holds, read once (it may be a pipe); InputError beyond kMaxSettingsBytes.
std::string readWhole(std::istream& in, const std::string& sourceName) {
  std::string text;
  char buffer[65536];
  while (in.read(buffer, sizeof buffer) || in.gcount() > 0) {
    text.append(buffer, static_cast<std::size_t>(in.gcount()));
    if (text.size() > kMaxSettingsBytes) {
      throw InputError(sourceName + ": the settings are larger than " +
                       std::to_string(kMaxSettingsBytes / (1024 * 1024)) +
                       " MiB; is this the settings file?");
    }
  }
  if (in.bad()) throw InputError(sourceName + ": cannot read the settings file");
  return text;
}

void assign(kv::wen::qel::Property& property, const Settings::Value& value) {
  std::visit(
      [&property](const auto& v) {
        using T = std::decay_t<decltype(v)>;
        if constexpr (std::is_same_v<T, std::int64_t>) {
          property = static_cast<int>(v);
        } else if constexpr (std::is_same_v<T, std::string>) {
          property = CPLString(v);
        } else {
          property = v;
        }
      },
      value);
}

// The checks that take more than one key.
void checkTogether(const Settings& settings, const Origins& origins) {
  const auto sourceOf = [&](const std::string& first, const std::string& second) {
    return origins.isOverride(first) ? origins.of(first) : origins.of(second);
  };
  if (settings.find("planner.signOffsetList") == nullptr) {
    const std::int64_t count = std::get<std::int64_t>(*settings.find("target.stripeCount"));
    const double spacing_m = std::get<double>(*settings.find("target.routeSpacing"));
    const double outermost_m =
        static_cast<double>(ribbon::outermostStripeMultiplier(static_cast<int>(count))) *
        std::abs(spacing_m);
    if (outermost_m > kMaxStripeOffset_m) {
      throw InputError(sourceOf("target.routeSpacing", "target.stripeCount") +
                       ": target.stripeCount and target.routeSpacing: the outermost stripe would "
                       "lie " +
                       messageNumber(outermost_m) + " m from the target line, beyond the " +
                       messageNumber(kMaxStripeOffset_m) + " m a ribbon can be built for");
    }
  }
  // The payload's beam must meet the ground somewhere, and end somewhere, to have a swath.
  if (settings.find("payload.fov") != nullptr) {
    try {
      settings.footprint();
    } catch (const std::invalid_argument& error) {
      const std::string key =
          origins.isOverride("payload.frameYRotation") ? "payload.frameYRotation" : "payload.fov";
      throw InputError(origins.of(key) + ": payload: " + error.what());
    }
  }
  const auto switchedOn = [&](const char* key) {
    const Settings::Value* value = settings.find(key);
    return value != nullptr && std::get<std::int64_t>(*value) != 0;
  };
  // Line following replaces terrain following; terrain following alone needs ground heights.
  if (switchedOn("target.adaptiveAltitude") && !switchedOn("target.adaptiveLine") &&
      settings.find("plan.elevationModel") == nullptr) {
    throw InputError(origins.of("target.adaptiveAltitude") +
                     ": target.adaptiveAltitude: terrain following needs plan.elevationModel "
                     "(the path of a raster of ground heights), which is not set");
  }
}

}  // namespace

Settings Settings::load(const std::filesystem::path& file,
                        const std::vector<std::string>& overrides) {
  if (file == "-") {
    return parse(readWhole(std::cin, "stdin"), "stdin", std::filesystem::current_path(), overrides);
  }
  std::error_code error;
  const std::filesystem::file_status status = std::filesystem::status(file, error);
  if (!std::filesystem::exists(status)) {
    throw InputError(file.string() + ": no such settings file");
  }
  if (std::filesystem::is_directory(status)) {
    throw InputError(file.string() + ": cannot read the settings file: it is a folder");
  }
  std::ifstream in(file, std::ios::binary);
  if (!in) throw InputError(file.string() + ": cannot read the settings file");
  const std::string text = readWhole(in, file.string());
  // A pipe (-s <(...)) has no folder of its own: its relative paths are the current folder's.
  std::filesystem::path folder = std::filesystem::is_regular_file(status)
                                     ? file.parent_path()
                                     : std::filesystem::current_path();
  if (folder.empty()) folder = ".";
  return parse(text, file.string(), folder, overrides);
}

Settings Settings::parse(const std::string& text, const std::string& sourceName,
                         const std::filesystem::path& folder,
                         const std::vector<std::string>& overrides) {
  Origins origins(sourceName);
  json document = parseDocument(text, sourceName);
  if (!document.is_object()) {
    throw InputError(sourceName +
                     ": the settings must be a JSON object with the sections "
                     "vehicle, payload, target, planner and plan");
  }
  std::map<std::string, std::string> overriddenSections;  // sections only --set gives: one of them
  for (const std::string& override : overrides) {
    const std::string section = override.substr(0, override.find('.'));
    if (!document.contains(section)) overriddenSections.emplace(section, override);
    applyOverride(document, override, origins);
  }

  Settings settings;
  for (const auto& item : document.items()) {
    // References rather than structured bindings: the lambda below captures the section name,
    // which not every compiler allows for a binding.
    const std::string& section = item.key();
    const json& keys = item.value();
    const bool knownSection =
        std::any_of(settingsSchema().begin(), settingsSchema().end(),
                    [&](const SettingSpec& s) { return section == s.section; });
    if (!knownSection) {
      const auto override = overriddenSections.find(section);
      throw InputError(
          (override != overriddenSections.end() ? "--set " + override->second : sourceName) +
          ": unknown section \"" + section +
          "\" (the sections are vehicle, payload, target, planner and plan)");
    }
    if (!keys.is_object()) {
      throw InputError(sourceName + ": section " + section + " must be an object");
    }
    for (const auto& [key, value] : keys.items()) {
      const std::string name = section + "." + key;
      const SettingSpec* spec = findSpec(section, key);
      if (spec == nullptr) {
        throw InputError(origins.of(name) + ": unknown key " + name + suggestionFor(section, key));
      }
      settings.values_[name] = checkedValue(*spec, value, folder, origins);
    }
  }
  for (const SettingSpec& spec : settingsSchema()) {
    if (spec.required && settings.find(qualifiedName(spec)) == nullptr) {
      throw InputError(sourceName + ": missing key " + qualifiedName(spec) + " (" +
                       describeRange(spec) + ")");
    }
  }
  if (settings.trigger() != PayloadTrigger::none &&
      settings.find("payload.triggerDistance") == nullptr) {
    throw InputError(origins.of("payload.trigger") +
                     ": payload.trigger: needs payload.triggerDistance, the metres between images");
  }
  checkTogether(settings, origins);
  return settings;
}

void Settings::applyTo(kv::wen::msn::Planner& hostPlanner, kv::wen::msn::Plan& plan,
                       kv::wen::msn::Vehicle& vehicle, kv::wen::msn::Sensor& payload,
                       kv::wen::msn::Target& target) const {
  for (const SettingSpec& spec : settingsSchema()) {
    const Value* value = find(qualifiedName(spec));
    if (value == nullptr) continue;
    const CPLString key(spec.key);
    switch (spec.destination) {
      case SettingDestination::vehicle:
        assign(vehicle.properties()[key], *value);
        break;
      case SettingDestination::payload:
        assign(payload.properties()[key], *value);
        break;
      case SettingDestination::target:
        assign(target.properties()[key], *value);
        break;
      case SettingDestination::hostPlanner:
        assign(hostPlanner.properties()[key], *value);
        break;
      case SettingDestination::plan:
        assign(plan.properties()[key], *value);
        break;
      case SettingDestination::toolOnly:
        break;
    }
  }
}

const Settings::Value* Settings::find(const std::string& key) const {
  auto found = values_.find(key);
  return found == values_.end() ? nullptr : &found->second;
}

std::string Settings::vehicleModel() const {
  const Value* value = find("vehicle.model");
  return value != nullptr ? std::get<std::string>(*value) : std::string();
}

double Settings::cruiseSpeed_mps() const { return std::get<double>(*find("vehicle.cruiseSpeed")); }

double Settings::orbitRadius_m() const { return std::get<double>(*find("vehicle.orbitRadius")); }

double Settings::relativeHeight_m() const {
  return std::get<double>(*find("target.relativeHeight"));
}

VehicleType Settings::vehicleType() const {
  if (const Value* value = find("vehicle.type")) {
    return std::get<std::string>(*value) == "multirotor" ? VehicleType::multirotor
                                                         : VehicleType::fixedWing;
  }
  return fliesWithoutTurnManoeuvres(vehicleModel()) ? VehicleType::multirotor
                                                    : VehicleType::fixedWing;
}

Firmware Settings::firmware() const {
  const Value* value = find("vehicle.firmware");
  return value != nullptr && std::get<std::string>(*value) == "ardupilot" ? Firmware::ardupilot
                                                                          : Firmware::px4;
}

int Settings::maxMissionItems() const {
  if (const Value* value = find("vehicle.maxMissionItems")) {
    return static_cast<int>(std::get<std::int64_t>(*value));
  }
  return firmware() == Firmware::ardupilot ? 718 : 500;
}

PayloadTrigger Settings::trigger() const {
  const Value* value = find("payload.trigger");
  if (value == nullptr) return PayloadTrigger::none;
  const std::string& text = std::get<std::string>(*value);
  if (text == "distance") return PayloadTrigger::distance;
  if (text == "capture") return PayloadTrigger::capture;
  return PayloadTrigger::none;
}

double Settings::triggerDistance_m() const {
  const Value* value = find("payload.triggerDistance");
  return value != nullptr ? std::get<double>(*value) : 0.0;
}

double Settings::simplify_m() const {
  const Value* value = find("target.simplify");
  return value != nullptr ? std::get<double>(*value) : 0.0;
}

std::optional<kv::wen::msn::SensorFootprint> Settings::footprint() const {
  if (find("payload.fov") == nullptr) return std::nullopt;
  const auto number = [this](const char* key, double absent) {
    const Value* value = find(key);
    return value != nullptr ? std::get<double>(*value) : absent;
  };
  return kv::wen::msn::SensorFootprint(
      number("payload.frameXRotation", 0.0), number("payload.frameYRotation", 0.0),
      number("payload.fov", 0.0),
      number("payload.maxRange", std::numeric_limits<double>::quiet_NaN()));
}

std::optional<kv::wen::qel::Coordinate> Settings::homePosition() const {
  const Value* value = find("plan.homePosition");
  if (value == nullptr) return std::nullopt;
  const auto& position = std::get<std::vector<double>>(*value);
  kv::wen::qel::Coordinate home;
  home.x = position[0];
  home.y = position[1];
  if (position.size() > 2) home.z = position[2];
  return home;
}

int Settings::plannedStripeCount() const {
  if (const Value* value = find("planner.signOffsetList")) {
    return static_cast<int>(std::get<std::vector<double>>(*value).size());
  }
  return static_cast<int>(std::get<std::int64_t>(*find("target.stripeCount")));
}

}  // namespace ribbon::cli
