// PlanChecks: settings whose keys disagree are refused as they load, naming the keys and where
// the key to change was given; a plan too large for the machine is refused naming its keys;
// plans of ordinary size pass.
#include "input/PlanChecks.h"

#include "base/CliError.h"
#include "base/Platform.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace ribbon::cli {
namespace {

// Three stripes 2 km apart for a fixed-wing aircraft, then `overrides` as --set gives them.
Settings loaded(const std::vector<std::string>& overrides) {
  // "test.json" is the name that messages cite for a key no override touched, and "." is the
  // folder that relative paths in the text start from. With three stripes the outermost lies one
  // spacing out, here 2000 m.
  return Settings::parse(R"({"vehicle": {"orbitRadius": 1500, "cruiseSpeed": 80},
      "target": {"stripeCount": 3, "routeSpacing": 2000, "relativeHeight": 100}})",
                         "test.json", ".", overrides);
}

// The message of the InputError that loading `overrides` throws; empty when they load.
std::string refusal(const std::vector<std::string>& overrides) {
  // Only InputError is turned into text. Any other exception passes through and fails the calling
  // test, so it cannot be taken for a refusal.
  try {
    loaded(overrides);
  } catch (const InputError& error) {
    return error.what();
  }
  return "";
}

TEST(PlanChecks, KeysThatDisagreeAreRefusedNamingWhereTheKeyToChangeWasGiven) {
  struct Row {
    const char* name;
    std::vector<std::string> overrides;
    // Just the beginning is compared, so the wording after it may change freely.
    const char* start;  // how the message begins; empty: accepted
  };
  const std::string outermost =
      ": target.stripeCount and target.routeSpacing: the outermost stripe would lie ";
  // The rows fix the distance as spacing times half the stripe count, rounded down but at least 1,
  // with 500000 m still accepted. So 1, 2 and 3 stripes lie one spacing out, 4 and 5 lie two, and
  // 502 stripes at the base spacing give 251 * 2000 = 502000 m. A negative spacing counts by its
  // size: 2 * 250000 = 500000 passes. With given offsets neither key matters, else 10000 stripes
  // would reach 5000 * 2000 m and be refused.
  const Row rows[] = {
      {"as given", {}, ""},
      {"a trigger without its distance",
       {"payload.trigger=distance"},
       "--set payload.trigger=distance: payload.trigger: needs payload.triggerDistance"},
      {"a trigger with its distance",
       {"payload.trigger=capture", "payload.triggerDistance=50"},
       ""},
      {"three stripes at the largest offset",
       {"target.stripeCount=3", "target.routeSpacing=500000"},
       ""},
      {"a single stripe lies one spacing out, not on the line",
       {"target.stripeCount=1", "target.routeSpacing=500001"},
       "--set target.routeSpacing=500001: target.stripeCount and target.routeSpacing: the "
       "outermost stripe would lie 500001 m"},
      {"two stripes lie one spacing out",
       {"target.stripeCount=2", "target.routeSpacing=-250001"},
       ""},
      {"four stripes lie two spacings out",
       {"target.stripeCount=4", "target.routeSpacing=250001"},
       "--set target.routeSpacing=250001: target.stripeCount and target.routeSpacing: the "
       "outermost stripe would lie 500002 m"},
      {"five stripes lie two spacings out",
       {"target.stripeCount=5", "target.routeSpacing=-250000"},
       ""},
      {"the count alone given on the command line is named",
       {"target.stripeCount=502"},
       "--set target.stripeCount=502: target.stripeCount and target.routeSpacing: the "
       "outermost stripe would lie 502000 m"},
      {"given offsets replace count and spacing",
       {"target.stripeCount=10000", "planner.signOffsetList=[300, -300]"},
       ""},
      {"terrain following without ground heights",
       {"target.adaptiveAltitude=1"},
       "--set target.adaptiveAltitude=1: target.adaptiveAltitude: terrain following needs "
       "plan.elevationModel"},
      {"line following replaces terrain following",
       {"target.adaptiveAltitude=1", "target.adaptiveLine=true"},
       ""},
      {"a beam above the horizon is blamed on its antenna angle",
       {"payload.fov=20", "payload.frameYRotation=30"},
       "--set payload.frameYRotation=30: payload: "},
      {"a beam down to the ground", {"payload.fov=20", "payload.frameYRotation=-45"}, ""},
  };
  for (const Row& row : rows) {
    const std::string message = refusal(row.overrides);
    // Accepted rows need an exact comparison: every message begins with the empty string, so the
    // prefix check below would pass for them whatever was thrown.
    if (std::string(row.start).empty()) {
      EXPECT_EQ(message, "") << row.name;
    } else {
      // Searching backwards from position 0 can match at the very start only, which makes rfind a
      // "begins with" test.
      EXPECT_EQ(message.rfind(row.start, 0), 0u) << row.name << ": " << message;
    }
  }
  // Given in the file, the file is named.
  try {
    // Six stripes reach three spacings out, 3 * 200000 = 600000 m. No override is given, so the
    // message has to begin with the file's name.
    Settings::parse(R"({"vehicle": {"orbitRadius": 1500, "cruiseSpeed": 80},
        "target": {"stripeCount": 6, "routeSpacing": 200000, "relativeHeight": 100}})",
                    "test.json", ".", {});
    ADD_FAILURE() << "accepted";
  } catch (const InputError& error) {
    EXPECT_EQ(std::string(error.what()).rfind("test.json" + outermost + "600000 m", 0), 0u)
        << error.what();
  }
}

// The vertices run along one parallel, 0.0001 degrees apart, so the line has as many distinct
// points as asked for. The feature id 7 is looked for again in the refusal message.
TargetLine lineOf(std::size_t vertexCount) {
  TargetLine line;
  line.featureId = 7;
  for (std::size_t i = 0; i < vertexCount; ++i) {
    kv::wen::qel::Coordinate vertex;
    vertex.x = 8.0 + 1e-4 * static_cast<double>(i);
    vertex.y = 39.0;
    line.vertices.push_back(vertex);
  }
  return line;
}

// A JSON list of `count` zeros.
std::string zeros(std::size_t count) {
  // The first zero is written before the loop so that commas only stand between entries: 3 gives
  // [0,0,0]. A count of 0 would still give one entry.
  std::string list = "[0";
  for (std::size_t i = 1; i < count; ++i) list += ",0";
  return list + "]";
}

TEST(PlanChecks, APlanBeyondTheMachinesMemoryIsRefusedNamingItsKeys) {
  const double memory_bytes = platform::physicalMemory_bytes();
  // Without a positive memory size the vertex count below means nothing: 0 bytes would give a
  // single vertex, which fits anywhere. The test stops here instead.
  ASSERT_GT(memory_bytes, 0.0);
  // 10000 stripes take over 10 MB a target vertex: this many vertices cannot fit.
  const auto tooMany = static_cast<std::size_t>(memory_bytes / 1.0e7) + 1;
  struct Row {
    const char* name;
    std::vector<std::string> overrides;
    std::size_t vertices;
    const char* message;  // empty: accepted
  };
  // The spacing of 50 m keeps 10000 stripes within the offset limit, 5000 * 50 = 250000 m. At the
  // base spacing the settings would be refused while loading and checkPlanSize would never run.
  // The last row keeps the base count of 3, so a refusal over 10000 stripes shows that the list's
  // length was counted, equal entries included.
  const Row rows[] = {
      {"ordinary plan", {"target.stripeCount=5"}, 170, ""},
      {"many stripes over a short line",
       {"target.stripeCount=10000", "target.routeSpacing=50"},
       10,
       ""},
      {"many stripes over a long line",
       {"target.stripeCount=10000", "target.routeSpacing=50"},
       tooMany,
       "target.stripeCount: 10000 stripes over the "},
      {"given offsets are the stripes counted",
       {"planner.signOffsetList=" + zeros(10000)},
       tooMany,
       "planner.signOffsetList: 10000 stripes over the "},
  };
  for (const Row& row : rows) {
    // Loading stays outside the try block, so an InputError thrown here fails the test and does
    // not pass for a refusal by checkPlanSize.
    const Settings settings = loaded(row.overrides);
    const TargetLine line = lineOf(row.vertices);
    if (std::string(row.message).empty()) {
      EXPECT_NO_THROW(checkPlanSize(settings, line)) << row.name;
      continue;
    }
    try {
      checkPlanSize(settings, line);
      ADD_FAILURE() << row.name << ": accepted";
    } catch (const InputError& error) {
      const std::string what = error.what();
      // The text may stand anywhere in the message, which leaves room for a note before it of
      // where the key was given.
      EXPECT_NE(what.find(row.message), std::string::npos) << row.name << ": " << what;
      EXPECT_NE(what.find("vertices of feature 7 would need about"), std::string::npos) << what;
    }
  }
}

}  // namespace
}  // namespace ribbon::cli
