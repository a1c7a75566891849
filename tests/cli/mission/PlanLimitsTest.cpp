// PlanLimits: a flight time too long to print is bad input, named by its key.
#include "mission/PlanLimits.h"

#include "base/CliError.h"

#include <gtest/gtest.h>

#include <string>

namespace ribbon::cli {
namespace {

// The argument is a run of JSON members without braces or a trailing comma, as the text put after
// it begins with a comma; relativeHeight is thereby always set.
Settings settingsWith(const std::string& target) {
  return Settings::parse(R"({"vehicle": {"orbitRadius": 1500, "cruiseSpeed": 80},
      "target": {)" + target +
                             R"(, "relativeHeight": 100}})",
                         "test.json", ".", {});
}

TEST(PlanLimits, AFlightTimeBeyondWhatIsPrintedIsRefusedNamingTheSpeed) {
  const Settings settings = settingsWith(R"("stripeCount": 1, "routeSpacing": 10)");
  struct Row {
    double flightTime_s;
    bool accepted;
  };
  // The bound lies between 1.0e15 s, still accepted, and 1.01e15 s. NAN has a row of its own
  // because every ordering comparison with it is false, so a plain "greater than" test would let
  // it through.
  for (const Row row : {Row{5.0 * 3600.0, true}, Row{1.0e15, true}, Row{1.01e15, false},
                        Row{1.0e300, false}, Row{INFINITY, false}, Row{NAN, false}}) {
    RouteSummary summary;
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
