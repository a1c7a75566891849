/*
 * Holds the settings as one table and derives everything else from its rows: exact and
 * case-insensitive lookup, the range test, and the wording of ranges for messages, the README and
 * the help text. Nothing here reads a settings value from a document; callers pass in names and
 * numbers and get back rows, verdicts or text. The wordings take the bounds and flags from the
 * same row that inRange tests, so a changed limit shows up in both. The table is built once and
 * not modified, and the pointers that the lookups return stay valid until the program ends.
 */
#include "input/SettingsSchema.h"

#include "ribbon/VehicleModel.h"

#include "base/MessageNumber.h"

#include <cmath>
#include <sstream>

namespace ribbon::cli {
namespace {

// "0", "100000", "-180" in the README's typography (a minus sign, not a hyphen).
std::string readmeNumber(double value) {
  // The sign is split off and put back as U+2212, so messageNumber is given a magnitude. Negative
  // zero is not below zero and therefore gets no sign.
  const std::string text = messageNumber(std::fabs(value));
  return value < 0.0 ? "\u2212" + text : text;
}

// " m", " m/s", the degree sign, or nothing.
std::string unitSuffix(const SettingSpec& spec) {
  // Copied into a string so that the comparison below looks at the characters and not at the
  // addresses of two literals.
  const std::string unit = spec.unit;
  if (unit.empty()) return "";
  // The degree sign follows the number directly, as in "180°", while other units are set off by a
  // space, as in "100000 m".
  if (unit == "deg") return "\u00b0";
  return " " + unit;
}

// The tests run from the most specific form to the plainest, and the first match wins. A real
// setting needs both bounds in its row, since they are printed without a test for infinity.
std::string numberRange(const SettingSpec& spec) {
  const std::string unit = unitSuffix(spec);
  // Just max is printed, so a nonZero row must have min equal to -max, as routeSpacing does.
  if (spec.nonZero) return "number \u2260 0, within \u00b1" + readmeNumber(spec.max) + unit;
  // Signed distances read as a reach either way; angles as a span.
  if (spec.min == -spec.max && std::string(spec.unit) != "deg") {
    return "number within \u00b1" + readmeNumber(spec.max) + unit;
  }
  // orbitRadius, with an exclusive 0 and 1.0e5, gives "number > 0, up to 100000 m".
  if (spec.minExclusive) {
    return "number > " + readmeNumber(spec.min) + ", up to " + readmeNumber(spec.max) + unit;
  }
  // Both ends are included here: minTurnAngle gives "number 0–180°".
  return "number " + readmeNumber(spec.min) + "\u2013" + readmeNumber(spec.max) + unit;
}

std::string choiceList(const SettingSpec& spec) {
  std::string list;
  for (std::size_t i = 0; i < spec.choices.size(); ++i) {
    // The last entry is joined by "or" and the earlier ones by commas: "none", "distance" or
    // "capture". With two choices just the "or" appears.
    if (i > 0) list += i + 1 == spec.choices.size() ? " or " : ", ";
    list += '"';
    list += spec.choices[i];
    list += '"';
  }
  return list + " (any letter case)";
}

bool equalIgnoringCase(const std::string& a, const std::string& b) {
  // With equal lengths a prefix match covers the whole text. Without the length test "models"
  // would pass for "model".
  return a.size() == b.size() && ribbon::startsWithAsciiIgnoringCase(a, b);
}

}  // namespace

// The rows are built on the first call and shared afterwards. Designated initialisers must follow
// the field order of SettingSpec, and a field left out takes its default: not required, no unit,
// unbounded. The row order is also the order of the help output. A choice row must fill choices,
// and real, integer and list rows must give both bounds, because the wordings print them.
const std::vector<SettingSpec>& settingsSchema() {
  // clang-format off: one row per key reads best as a table.
  static const std::vector<SettingSpec> rows = {
      {.section = "vehicle",
       .key = "model",
       .kind = SettingKind::text,
       .destination = SettingDestination::vehicle,
       .help = "vehicles whose model begins with \"DJI\" or \"PH\" (any letter case) never get "
               "pre-turn loops or corner routes"},
      {.section = "vehicle",
       .key = "orbitRadius",
       .kind = SettingKind::real,
       .destination = SettingDestination::vehicle,
       .unit = "m",
       .help = "radius of the tightest turn",
       .required = true,
       .min = 0.0,
       .max = 1.0e5,
       .minExclusive = true},
      {.section = "vehicle",
       .key = "minTurnAngle",
       .kind = SettingKind::real,
       .destination = SettingDestination::vehicle,
       .unit = "deg",
       .help = "smallest included angle flown without a pre-turn loop",
       .min = 0.0,
       .max = 180.0},
      {.section = "vehicle",
       .key = "cruiseSpeed",
       .kind = SettingKind::real,
       .destination = SettingDestination::vehicle,
       .unit = "m/s",
       .help = "flight time, and the mission's cruise and hover speed",
       .required = true,
       .min = 0.0,
       .max = 1000.0,
       .minExclusive = true},
      {.section = "vehicle",
       .key = "type",
       .kind = SettingKind::choice,
       .destination = SettingDestination::toolOnly,
       .help = "the mission's vehicle type; default multirotor for \"DJI\"/\"PH\" models, else "
               "fixed wing",
       .choices = {"fixedWing", "multirotor"}},
      {.section = "vehicle",
       .key = "firmware",
       .kind = SettingKind::choice,
       .destination = SettingDestination::toolOnly,
       .help = "the mission's firmware, its region-of-interest command and terrain frame; default "
               "\"px4\"",
       .choices = {"px4", "ardupilot"}},
      {.section = "vehicle",
       .key = "maxMissionItems",
       .kind = SettingKind::integer,
       .destination = SettingDestination::toolOnly,
       .help = "mission items the vehicle holds; default 500 for px4, 718 for ardupilot",
       .min = 10,
       .max = 100000},
      {.section = "payload",
       .key = "model",
       .kind = SettingKind::text,
       .destination = SettingDestination::payload,
       .help = "a model beginning with \"KvSAR\" (any letter case) is a side-looking radar"},
      {.section = "payload",
       .key = "fov",
       .kind = SettingKind::real,
       .destination = SettingDestination::payload,
       .unit = "deg",
       .help = "the beam's full width across the track; without it the coverage is not measured",
       .min = 0.0,
       .max = 180.0,
       .minExclusive = true},
      {.section = "payload",
       .key = "frameXRotation",
       .kind = SettingKind::real,
       .destination = SettingDestination::payload,
       .unit = "deg",
       .help =
           "a radar's look direction: 0 or more looks right of the flight direction, negative left",
       .min = -180.0,
       .max = 180.0},
      {.section = "payload",
       .key = "frameYRotation",
       .kind = SettingKind::real,
       .destination = SettingDestination::payload,
       .unit = "deg",
       .help = "antenna angle: the boresight's elevation, 0 at the horizon, -90 straight down",
       .min = -180.0,
       .max = 180.0},
      {.section = "payload",
       .key = "maxRange",
       .kind = SettingKind::real,
       .destination = SettingDestination::payload,
       .unit = "m",
       .help = "the farthest ground distance from the track the payload images; needed when a beam "
               "edge reaches the horizon",
       .min = 0.0,
       .max = kMaxDistance_m,
       .minExclusive = true},
      {.section = "payload",
       .key = "trigger",
       .kind = SettingKind::choice,
       .destination = SettingDestination::toolOnly,
       .help = "payload commands from the first action point of each stripe to its last; default "
               "\"none\"",
       .choices = {"none", "distance", "capture"}},
      {.section = "payload",
       .key = "triggerDistance",
       .kind = SettingKind::real,
       .destination = SettingDestination::toolOnly,
       .unit = "m",
       .help = "metres flown between two images",
       .requiredWhen = "with a trigger",
       .min = 0.0,
       .max = 1.0e5,
       .minExclusive = true},
      {.section = "target",
       .key = "stripeCount",
       .kind = SettingKind::integer,
       .destination = SettingDestination::target,
       .help = "number of stripes",
       .required = true,
       .min = 1,
       .max = 10000},
      {.section = "target",
       .key = "routeSpacing",
       .kind = SettingKind::real,
       .destination = SettingDestination::target,
       .unit = "m",
       .help = "distance between stripes, signed",
       .required = true,
       .min = -kMaxDistance_m,
       .max = kMaxDistance_m,
       .nonZero = true},
      {.section = "target",
       .key = "isTurningRight",
       .kind = SettingKind::boolean,
       .destination = SettingDestination::target,
       .help = "turning side between stripes"},
      {.section = "target",
       .key = "lateralEntryOffset",
       .kind = SettingKind::real,
       .destination = SettingDestination::target,
       .unit = "m",
       .help = "extra side distance of the pre-turn loops",
       .min = -kMaxDistance_m,
       .max = kMaxDistance_m},
      {.section = "target",
       .key = "relativeHeight",
       .kind = SettingKind::real,
       .destination = SettingDestination::target,
       .unit = "m",
       .help = "height above the take-off point, the line or the ground",
       .required = true,
       .min = 0.0,
       .max = 50000.0},
      {.section = "target",
       .key = "adaptiveLine",
       .kind = SettingKind::switchFlag,
       .destination = SettingDestination::target,
       .help = "fit the route to the heights of the target line",
       .min = 0,
       .max = 1},
      {.section = "target",
       .key = "adaptiveAltitude",
       .kind = SettingKind::switchFlag,
       .destination = SettingDestination::target,
       .help = "fit the route to the terrain of plan.elevationModel",
       .min = 0,
       .max = 1},
      {.section = "target",
       .key = "epsilon",
       .kind = SettingKind::real,
       .destination = SettingDestination::target,
       .unit = "m",
       .help = "height tolerance of the following; 0 means 3 m",
       .min = 0.0,
       .max = 10000.0},
      {.section = "target",
       .key = "simplify",
       .kind = SettingKind::real,
       .destination = SettingDestination::toolOnly,
       .unit = "m",
       .help = "generalise the target line within this distance before planning; 0 keeps it",
       .min = 0.0,
       .max = kMaxDistance_m},
      {.section = "planner",
       .key = "needTarget",
       .kind = SettingKind::boolean,
       .destination = SettingDestination::hostPlanner,
       .help = "aim each action point at successive points of the target line"},
      {.section = "planner",
       .key = "signOffsetList",
       .kind = SettingKind::realList,
       .destination = SettingDestination::hostPlanner,
       .unit = "m",
       .help = "the stripes' side offsets, instead of those from count and spacing",
       .min = -kMaxStripeOffset_m,
       .max = kMaxStripeOffset_m},
      {.section = "plan",
       .key = "elevationModel",
       .kind = SettingKind::rasterPath,
       .destination = SettingDestination::plan,
       .help = "ground heights for terrain following; relative to the settings file's folder"},
      {.section = "plan",
       .key = "homePosition",
       .kind = SettingKind::position,
       .destination = SettingDestination::plan,
       .help = "the take-off point; default the start of the route"},
  };
  // clang-format on
  return rows;
}

const SettingSpec* findSetting(const std::string& section, const std::string& key) {
  for (const SettingSpec& spec : settingsSchema()) {
    // Both parts must match, letter case included. "model" exists under vehicle and under payload,
    // so the key alone would not identify a row.
    if (section == spec.section && key == spec.key) return &spec;
  }
  return nullptr;
}

// "Vehicle" with "CRUISESPEED" finds vehicle.cruiseSpeed. The row carries the table's own
// spelling, which qualifiedName can then give back.
const SettingSpec* findSettingIgnoringCase(const std::string& section, const std::string& key) {
  for (const SettingSpec& spec : settingsSchema()) {
    if (equalIgnoringCase(section, spec.section) && equalIgnoringCase(key, spec.key)) return &spec;
  }
  return nullptr;
}

const char* choiceNamed(const SettingSpec& spec, const std::string& text) {
  for (const char* choice : spec.choices) {
    // "PX4" returns the table's "px4", so later comparisons can rely on one spelling. A row
    // without choices leaves the loop at once and gives null.
    if (equalIgnoringCase(text, choice)) return choice;
  }
  return nullptr;
}

std::string qualifiedName(const SettingSpec& spec) {
  // The first part has to become a string before the joining, since two character pointers cannot
  // be added.
  return std::string(spec.section) + "." + spec.key;
}

// Bounds a row leaves out are infinite, and isfinite tells them from given ones.
std::string describeRange(const SettingSpec& spec) {
  if (spec.nonZero) return "a non-zero number";
  const bool lower = std::isfinite(spec.min);
  const bool upper = std::isfinite(spec.max);
  // This branch prints both bounds untested, so integer and switch rows must set both.
  // maxMissionItems gives "a whole number from 10 to 100000", and a switch gives "a whole number
  // from 0 to 1".
  if (spec.kind == SettingKind::integer || spec.kind == SettingKind::switchFlag) {
    return "a whole number from " + messageNumber(spec.min) + " to " + messageNumber(spec.max);
  }
  // The wording shows whether the lower end counts: "a number above 0 up to 180" for payload.fov,
  // "a number from 0 to 180" for vehicle.minTurnAngle.
  if (lower && upper) {
    return "a number " + std::string(spec.minExclusive ? "above " : "from ") +
           messageNumber(spec.min) + (spec.minExclusive ? " up to " : " to ") +
           messageNumber(spec.max);
  }
  if (lower)
    return std::string("a number ") + (spec.minExclusive ? "above " : "from ") +
           messageNumber(spec.min);
  // Reached when there is no lower bound. A row with just an upper one would not have it named
  // here.
  return "a finite number";
}

bool inRange(const SettingSpec& spec, double value) {
  // Needed for rows with default bounds, where infinity would satisfy value <= max.
  if (!std::isfinite(value)) return false;
  // Zero lies between the bounds of a signed setting, so they cannot exclude it. Negative zero
  // compares equal to 0.0 and is refused as well.
  if (spec.nonZero && value == 0.0) return false;
  // An orbitRadius of 0 is refused because its lower bound is exclusive, while a relativeHeight of
  // 0 is accepted.
  if (spec.minExclusive ? value <= spec.min : value < spec.min) return false;
  // The upper bound itself is in range. Wholeness is not looked at: 10.5 is within the range of
  // maxMissionItems.
  return value <= spec.max;
}

std::string typeAndRange(const SettingSpec& spec) {
  std::string text;
  // Each kind has its case and there is no default, so a new SettingKind needs one here or its
  // type comes out empty.
  switch (spec.kind) {
    case SettingKind::text:
      text = "text";
      break;
    case SettingKind::real:
      text = numberRange(spec);
      break;
    case SettingKind::integer:
      // stripeCount gives "whole number 1–10000". A unit on an integer row would not be printed.
      text = "whole number " + readmeNumber(spec.min) + "\u2013" + readmeNumber(spec.max);
      break;
    case SettingKind::boolean:
      text = "true or false";
      break;
    case SettingKind::switchFlag:
      // Fixed wording that does not read the row's bounds; the switch rows set 0 and 1 to agree
      // with it.
      text = "true/false or 0/1";
      break;
    case SettingKind::realList:
      // The bounds of a list row apply to each entry. As just max is printed, min has to be -max,
      // as for signOffsetList.
      text = "list of 1\u2013" + std::to_string(kMaxListEntries) + " numbers within \u00b1" +
             readmeNumber(spec.max) + unitSuffix(spec);
      break;
    case SettingKind::position:
      text = "[longitude, latitude] or [longitude, latitude, height]";
      break;
    case SettingKind::rasterPath:
      text = "path of a raster GDAL opens (GeoTIFF, SRTM .hgt, VRT, ...)";
      break;
    case SettingKind::choice:
      text = choiceList(spec);
      break;
  }
  // The asterisks are Markdown bold for the README; settingsHelp takes them out again.
  if (spec.required) text += "; **required**";
  // The default is an empty text, not null, so its first character can be read without a null
  // test. triggerDistance ends in "; required with a trigger".
  if (*spec.requiredWhen != '\0') text += "; required " + std::string(spec.requiredWhen);
  return text;
}

std::string settingsHelp() {
  std::ostringstream out;
  out << "Settings: one JSON object with the sections vehicle, payload, target, planner and plan "
         "(--set section.key=value overrides one).\n";
  // A first pass over the table finds the longest name, "target.lateralEntryOffset" with 25
  // characters, so that the second can align the types in one column.
  std::size_t width = 0;
  for (const SettingSpec& spec : settingsSchema()) {
    width = std::max(width, qualifiedName(spec).size());
  }
  for (const SettingSpec& spec : settingsSchema()) {
    std::string type = typeAndRange(spec);
    // Each turn erases one pair of asterisks, so "**required**" takes two turns.
    std::string::size_type bold = 0;
    while ((bold = type.find("**")) != std::string::npos) type.erase(bold, 2);
    const std::string name = qualifiedName(spec);
    // width is the maximum over these same names, so the unsigned subtraction cannot wrap. With
    // width 25, "payload.fov" (11 characters) is followed by 16 spaces, and its type starts at
    // column 29 counted from 0, as does the help text on the line below.
    out << "  " << name << std::string(width - name.size() + 2, ' ') << type << "\n"
        << "  " << std::string(width + 2, ' ') << spec.help << "\n";
  }
  return out.str();
}

}  // namespace ribbon::cli
