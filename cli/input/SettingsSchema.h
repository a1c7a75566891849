// SettingsSchema: the one table of every settings key: its type and range (which loading
// checks), its unit, where its value goes, and a line of help. `ribbon-plan --help-settings`
// prints it, and the README's settings table lists the same keys with the same types and
// ranges (a test compares them).
#pragma once

#include <limits>
#include <string>
#include <vector>

namespace ribbon::cli {

enum class SettingKind {
  text,
  real,
  integer,
  boolean,
  switchFlag,  // an integer switch: a boolean or a whole number, 0 off
  realList,    // a list of 1 to kMaxListEntries finite numbers
  position,    // [longitude, latitude] or [longitude, latitude, height]
  rasterPath,  // a raster GDAL opens, relative to the settings file's folder
  choice,      // one of the texts in `choices`, in any letter case
};

// Where a key's value goes.
enum class SettingDestination { vehicle, payload, target, hostPlanner, plan, toolOnly };

struct SettingSpec {
  const char* section;
  const char* key;
  SettingKind kind;
  SettingDestination destination;
  const char* unit = "";  // "m", "m/s", "deg" or none
  const char* help = "";  // one line: what the planner or the tool does with it
  bool required = false;
  const char* requiredWhen = "";  // a condition under which the key must be given
  double min = -std::numeric_limits<double>::infinity();
  double max = std::numeric_limits<double>::infinity();
  bool minExclusive = false;
  bool nonZero = false;
  std::vector<const char*> choices = {};
};

// The most entries a list setting takes.
constexpr std::size_t kMaxListEntries = 10000;
// The largest distance setting, metres.
constexpr double kMaxDistance_m = 1.0e6;
// The largest side offset of a stripe that the builder's accuracy holds for, metres.
constexpr double kMaxStripeOffset_m = 5.0e5;

// Every key, in the order the README lists them.
const std::vector<SettingSpec>& settingsSchema();

// The entry of section.key, or null.
const SettingSpec* findSetting(const std::string& section, const std::string& key);
// The first entry spelt as section.key but for ASCII letter case, or null.
const SettingSpec* findSettingIgnoringCase(const std::string& section, const std::string& key);
// The choice of `spec` that `text` names in any ASCII letter case, in the choice's own spelling;
// null when it names none.
const char* choiceNamed(const SettingSpec& spec, const std::string& text);

// "section.key".
std::string qualifiedName(const SettingSpec& spec);

// The range in words, for messages: "a number above 0 up to 100000".
std::string describeRange(const SettingSpec& spec);
// Whether a number is finite and within the key's range.
bool inRange(const SettingSpec& spec, double value);
// The type and range as the README's settings table states them: "number > 0, up to 100000 m;
// **required**".
std::string typeAndRange(const SettingSpec& spec);
// The table for --help-settings: one line per key with its type, range and unit, then its help.
std::string settingsHelp();

}  // namespace ribbon::cli
