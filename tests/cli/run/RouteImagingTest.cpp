// adoptImaging: the route takes the swaths and coverage measured beside other work on it, and the
// warning of a coverage that could not be measured keeps the place it had before that work's.
#include "run/FeaturePlan.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace ribbon::cli {
namespace {

TEST(RouteImaging, TheUnmeasuredCoverageIsWarnedAboutWhereItWasMeasured) {
  struct Row {
    const char* name;
    std::size_t warningIndex;
    std::vector<std::string> warnings;
  };
  const Row rows[] = {
      {"before the mission's warning", 1, {"home", "unmeasured", "mission"}},
      {"first", 0, {"unmeasured", "home", "mission"}},
      {"past the end: last", 9, {"home", "mission", "unmeasured"}},
  };
  for (const Row& row : rows) {
    PlannedRoute route;
    route.warnings = {"home", "mission"};
    RouteImaging imaging;
    imaging.coverage.unmeasured = "unmeasured";
    adoptImaging(route, imaging, row.warningIndex);
    EXPECT_EQ(route.warnings, row.warnings) << row.name;
    EXPECT_EQ(route.coverageUnmeasured, "unmeasured") << row.name;
    EXPECT_FALSE(route.coverage) << row.name;
  }
}

TEST(RouteImaging, AMeasuredCoverageAddsNoWarning) {
  PlannedRoute route;
  route.warnings = {"home"};
  RouteImaging imaging;
  imaging.swaths.resize(3);
  imaging.coverage.targetLine.length_m = 10.0;
  imaging.coverage.targetLine.covered_m = 4.0;
  adoptImaging(route, imaging, 0);
  EXPECT_EQ(route.warnings, std::vector<std::string>{"home"});
  EXPECT_EQ(route.swaths.size(), 3U);
  ASSERT_TRUE(route.coverage);
  EXPECT_EQ(route.coverage->covered_m, 4.0);
  EXPECT_TRUE(route.coverageUnmeasured.empty());
}

}  // namespace
}  // namespace ribbon::cli
