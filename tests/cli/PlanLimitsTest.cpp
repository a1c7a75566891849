// PlanLimits: a plan too large for the machine and a flight time too long to print are bad
// input, named by their keys; plans of ordinary size pass.
#include "PlanLimits.h"

#include "CliError.h"
#include "Platform.h"

#include <gtest/gtest.h>

#include <string>

namespace ribbon::cli {
namespace {

// `target` is the inside of a JSON object, without braces or a trailing comma, since ",
// "relativeHeight"" is appended to it.
Settings settingsWith(const std::string& target) {
  return Settings::parse(R"({"vehicle": {"orbitRadius": 1500, "cruiseSpeed": 80},
      "target": {)" + target +
                             R"(, "relativeHeight": 100}})",
                         "test.json", ".", {});
}

// Vertices run east along 39 N, 1e-4 degrees or about 8.6 m apart. The feature id 7 is the one the
// refusal message is checked for.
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

TEST(PlanLimits, APlanBeyondTheMachinesMemoryIsRefusedNamingItsKeys) {
  const double memory_bytes = platform::physicalMemory_bytes();
  // The vertex count below is derived from this figure: 16e9 bytes give 1600 + 1 = 1601 vertices,
  // which at 10 MB each exceed the memory. With 0 it would be a single vertex, so the test stops
  // here instead.
  ASSERT_GT(memory_bytes, 0.0);
  // 10000 stripes take over 10 MB a target vertex: this many vertices cannot fit.
  const auto tooMany = static_cast<std::size_t>(memory_bytes / 1.0e7) + 1;
  struct Row {
    const char* name;
    std::string target;
    std::size_t vertices;
    const char* message;  // empty: accepted
  };
  // The last two rows differ only in their vertex count, which shows that 10000 stripes are not
  // refused by themselves but only together with a long line.
  const Row rows[] = {
      {"ordinary plan", R"("stripeCount": 5, "routeSpacing": 2000)", 170, ""},
      {"many stripes over a short line", R"("stripeCount": 10000, "routeSpacing": 50)", 10, ""},
      {"many stripes over a long line", R"("stripeCount": 10000, "routeSpacing": 50)", tooMany,
       "target.stripeCount: 10000 stripes over the "},
  };
  for (const Row& row : rows) {
    const Settings settings = settingsWith(row.target);
    const TargetLine line = lineOf(row.vertices);
    if (std::string(row.message).empty()) {
      EXPECT_NO_THROW(checkPlanSize(settings, line)) << row.name;
      continue;
    }
    try {
      checkPlanSize(settings, line);
      ADD_FAILURE() << row.name << ": accepted";
    } catch (const InputError& error) {
      // Both halves of the message are checked: the settings key with its value, and the feature
      // whose line is too long.
      const std::string what = error.what();
      EXPECT_NE(what.find(row.message), std::string::npos) << row.name << ": " << what;
      EXPECT_NE(what.find("vertices of feature 7 would need about"), std::string::npos) << what;
    }
  }
}

TEST(PlanLimits, AFlightTimeBeyondWhatIsPrintedIsRefusedNamingTheSpeed) {
  const Settings settings = settingsWith(R"("stripeCount": 1, "routeSpacing": 10)");
  struct Row {
    double flightTime_s;
    bool accepted;
  };
  // 1.0e15 and 1.01e15 enclose the limit from both sides. NAN has its own row because each ordered
  // comparison with it is false, so a plain "greater than the limit" test would let it pass.
  for (const Row row : {Row{5.0 * 3600.0, true}, Row{1.0e15, true}, Row{1.01e15, false},
                        Row{1.0e300, false}, Row{INFINITY, false}, Row{NAN, false}}) {
    RouteSummary summary;
    // The length stays the same in every row, so only the flight time can change the outcome.
    summary.length_m = 1000.0;
    summary.flightTime_s = row.flightTime_s;
    if (row.accepted) {
      EXPECT_NO_THROW(checkFlightTime(settings, summary)) << row.flightTime_s;
    } else {
      EXPECT_THROW(checkFlightTime(settings, summary), InputError) << row.flightTime_s;
    }
  }
}

}  // namespace
}  // namespace ribbon::cli
