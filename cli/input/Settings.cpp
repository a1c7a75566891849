/*
 * Loads the settings into a map of checked values keyed "section.key", then hands them out through
 * typed getters or copies them into the host objects' properties. load turns a file or standard
 * input into text; parse merges the overrides into the JSON before checking, so a value from
 * either source meets the same checks. Required keys and the rules between keys come last, once
 * the map is complete. The getters rest on that: some dereference a required key directly, while
 * others supply a default for an absent one.
 */
#include "input/Settings.h"

#include "input/PlanChecks.h"
#include "input/SettingValue.h"
#include "input/SettingsDocument.h"
#include "input/SettingsSchema.h"

#include "ribbon/VehicleModel.h"

#include "base/CliError.h"

#include "kv/wen/msn/Mission.h"
#include "kv/wen/msn/Planner.h"
#include "kv/wen/msn/Target.h"
#include "kv/wen/msn/Vehicle.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <fstream>
#include <iostream>
#include <limits>

namespace ribbon::cli {
namespace {

using nlohmann::json;

// A known key spelt the same but for letter case, for the unknown-key message.
std::string suggestionFor(const std::string& section, const std::string& key) {
  // Gives an empty string when nothing matches, so the caller can append the result
  // unconditionally.
  const SettingSpec* spec = findSettingIgnoringCase(section, key);
  return spec != nullptr ? " (did you mean " + qualifiedName(*spec) + "?)" : "";
}

// Copies whichever alternative the value holds into a host property. Integers are narrowed to int,
// so the range of an integer key sent to the host must fit in one; strings become CPLString, and
// the other alternatives are assigned as they are.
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

}  // namespace

Settings Settings::load(const std::filesystem::path& file,
                        const std::vector<std::string>& overrides) {
  // A dash reads standard input, which has no folder, so relative paths then start from the
  // current one.
  if (file == "-") {
    return parse(readSettingsText(std::cin, "stdin"), "stdin", std::filesystem::current_path(),
                 overrides);
  }
  std::error_code error;
  const std::filesystem::file_status status = std::filesystem::status(file, error);
  if (!std::filesystem::exists(status)) {
    throw InputError(file.string() + ": no such settings file");
  }
  // Folders are refused by name because on some platforms opening one as a stream succeeds and
  // only the reading fails.
  if (std::filesystem::is_directory(status)) {
    throw InputError(file.string() + ": cannot read the settings file: it is a folder");
  }
  // Binary mode keeps the bytes as they are, without line-ending translation.
  std::ifstream in(file, std::ios::binary);
  if (!in) throw InputError(file.string() + ": cannot read the settings file");
  const std::string text = readSettingsText(in, file.string());
  // A pipe (-s <(...)) has no folder of its own: its relative paths are the current folder's.
  std::filesystem::path folder = std::filesystem::is_regular_file(status)
                                     ? file.parent_path()
                                     : std::filesystem::current_path();
  // A bare name such as plan.json has an empty parent path, which stands for the current folder.
  if (folder.empty()) folder = ".";
  return parse(text, file.string(), folder, overrides);
}

Settings Settings::parse(const std::string& text, const std::string& sourceName,
                         const std::filesystem::path& folder,
                         const std::vector<std::string>& overrides) {
  SettingOrigins origins(sourceName);
  json document = parseSettingsDocument(text, sourceName);
  // An array or a bare number is valid JSON too, so the shape is tested before the overrides and
  // the section loop treat the document as an object.
  if (!document.is_object()) {
    throw InputError(sourceName +
                     ": the settings must be a JSON object with the sections "
                     "vehicle, payload, target, planner and plan");
  }
  std::map<std::string, std::string> overriddenSections;  // sections only --set gives: one of them
  for (const std::string& override : overrides) {
    // The section is the text before the first dot: target.stripeCount=5 gives target. Without a
    // dot, find returns npos and the whole text is taken.
    const std::string section = override.substr(0, override.find('.'));
    // This must be tested before the override is applied, since applying it can add the section to
    // the document. The record lets an unknown section be blamed on the --set that brought it in
    // rather than on the file.
    if (!document.contains(section)) overriddenSections.emplace(section, override);
    applySettingOverride(document, override, origins);
  }

  Settings settings;
  for (const auto& item : document.items()) {
    // References rather than structured bindings: the lambda below captures the section name,
    // which not every compiler allows for a binding.
    const std::string& section = item.key();
    const json& keys = item.value();
    // The known sections are those that appear in the schema's entries, so a section exists here
    // as soon as one key uses it; the wording of the messages is separate and must be kept in
    // step.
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
      const SettingSpec* spec = findSetting(section, key);
      if (spec == nullptr) {
        throw InputError(origins.of(name) + ": unknown key " + name + suggestionFor(section, key));
      }
      // The map key must equal qualifiedName of the entry, because the required-key test and
      // applyTo look values up by that name.
      settings.values_[name] = checkedSettingValue(*spec, value, folder, origins);
    }
  }
  // Run after every section has been read, so that the order of the document does not matter and
  // an override can supply a required key.
  for (const SettingSpec& spec : settingsSchema()) {
    if (spec.required && settings.find(qualifiedName(spec)) == nullptr) {
      throw InputError(sourceName + ": missing key " + qualifiedName(spec) + " (" +
                       describeRange(spec) + ")");
    }
  }
  // Kept last because it unpacks required values without testing for them.
  checkSettingsTogether(settings, origins);
  return settings;
}

void Settings::applyTo(kv::wen::msn::Planner& hostPlanner, kv::wen::msn::Plan& plan,
                       kv::wen::msn::Vehicle& vehicle, kv::wen::msn::Sensor& payload,
                       kv::wen::msn::Target& target) const {
  // Walks the schema rather than the stored values, because the schema entry holds the
  // destination. Keys that were not given are skipped, which leaves the host's own value in place.
  for (const SettingSpec& spec : settingsSchema()) {
    const Value* value = find(qualifiedName(spec));
    if (value == nullptr) continue;
    // The property name is the key without its section; the destination, not the section, decides
    // which object receives it.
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
      // These keys do not reach the host; the getters below serve the tool's own code.
      case SettingDestination::toolOnly:
        break;
    }
  }
}

// The pointer refers into the map, so it is valid only while this Settings object lives and keeps
// the entry.
const Settings::Value* Settings::find(const std::string& key) const {
  auto found = values_.find(key);
  return found == values_.end() ? nullptr : &found->second;
}

std::string Settings::vehicleModel() const {
  const Value* value = find("vehicle.model");
  return value != nullptr ? std::get<std::string>(*value) : std::string();
}

// This getter and the two after it dereference find() without a null test, so their keys must stay
// required in the schema, and they must not be called on a Settings that parse did not fill.
double Settings::cruiseSpeed_mps() const { return std::get<double>(*find("vehicle.cruiseSpeed")); }

double Settings::orbitRadius_m() const { return std::get<double>(*find("vehicle.orbitRadius")); }

double Settings::relativeHeight_m() const {
  return std::get<double>(*find("target.relativeHeight"));
}

VehicleType Settings::vehicleType() const {
  // A given type wins over the model. Without one the model decides, and an absent model is passed
  // on as an empty string.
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
  // A given limit wins; otherwise the result follows firmware(), which itself falls back to PX4
  // when no firmware is given.
  if (const Value* value = find("vehicle.maxMissionItems")) {
    return static_cast<int>(std::get<std::int64_t>(*value));
  }
  return firmware() == Firmware::ardupilot ? 718 : 500;
}

PayloadTrigger Settings::trigger() const {
  const Value* value = find("payload.trigger");
  if (value == nullptr) return PayloadTrigger::none;
  // Exact comparison is enough because a choice is stored in the schema's spelling. A spelling
  // changed there must be changed here too, or the trigger silently becomes none.
  const std::string& text = std::get<std::string>(*value);
  if (text == "distance") return PayloadTrigger::distance;
  if (text == "capture") return PayloadTrigger::capture;
  return PayloadTrigger::none;
}

double Settings::triggerDistance_m() const {
  const Value* value = find("payload.triggerDistance");
  // In loaded settings an absent distance goes only with the trigger none, since
  // checkSettingsTogether refuses any other trigger without one.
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
  // Built afresh on each call. Absent rotations count as 0 degrees, while an absent range is
  // passed as NaN, which cannot be confused with a range that was given. The field of view is
  // known to be present here, so its fallback is not used.
  return kv::wen::msn::SensorFootprint(
      number("payload.frameXRotation", 0.0), number("payload.frameYRotation", 0.0),
      number("payload.fov", 0.0),
      number("payload.maxRange", std::numeric_limits<double>::quiet_NaN()));
}

std::optional<kv::wen::qel::Coordinate> Settings::homePosition() const {
  const Value* value = find("plan.homePosition");
  if (value == nullptr) return std::nullopt;
  // The loading check guarantees two or three entries: [8.5, 47.4] gives x 8.5 and y 47.4, and z
  // keeps the value Coordinate starts with.
  const auto& position = std::get<std::vector<double>>(*value);
  kv::wen::qel::Coordinate home;
  home.x = position[0];
  home.y = position[1];
  if (position.size() > 2) home.z = position[2];
  return home;
}

int Settings::plannedStripeCount() const {
  // The list overrides the count: offsets [-40, 0, 40] give 3 whatever target.stripeCount says.
  // checkPlanSize bases its memory estimate on this number.
  if (const Value* value = find("planner.signOffsetList")) {
    return static_cast<int>(std::get<std::vector<double>>(*value).size());
  }
  return static_cast<int>(std::get<std::int64_t>(*find("target.stripeCount")));
}

}  // namespace ribbon::cli
