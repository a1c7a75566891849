// --simplify on closed lines smaller than the tolerance: the generalised line must still be one
// the plug-in plans (it once shrank to its first vertex and the plug-in failed with status 1).
#include "CliTestSupport.h"
#include "ToolRun.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <string>

namespace ribbon::cli::test {
namespace {

constexpr const char* kSettings = R"({
  "vehicle": {"model": "KvFixedWing", "orbitRadius": 200, "minTurnAngle": 60, "cruiseSpeed": 50},
  "payload": {"model": "KvEO"},
  "target": {"stripeCount": 4, "routeSpacing": 500, "isTurningRight": true,
             "lateralEntryOffset": 0, "relativeHeight": 500},
  "planner": {"needTarget": true}
})";

// A closed ring of `vertices` about 8.45 E 40 N, `across_m` east-west and `along_m` north-south.
std::string ringGeoJson(double across_m, double along_m, int vertices) {
  std::string coordinates;
  for (int k = 0; k <= vertices; ++k) {
    const double angle = 2.0 * std::numbers::pi * (k % vertices) / vertices;
    if (k > 0) coordinates += ',';
    coordinates += '[';
    coordinates += std::to_string(8.45 + std::cos(angle) * across_m / 2.0 / 85000.0);
    coordinates += ',';
    coordinates += std::to_string(40.0 + std::sin(angle) * along_m / 2.0 / 111000.0);
    coordinates += ']';
  }
  return R"({"type":"FeatureCollection","features":[{"type":"Feature","properties":{},)"
         R"("geometry":{"type":"LineString","coordinates":[)" +
         coordinates + "]}}]}";
}

TEST(RibbonPlanSimplify, AClosedLineSmallerThanTheToleranceStillPlans) {
  struct Row {
    const char* name;
    double across_m;
    double along_m;
    int vertices;
  };
  for (const Row& row :
       {Row{"a square of 800 m", 800.0, 800.0, 4}, Row{"a thin loop of 2 km", 2000.0, 100.0, 60},
        Row{"a circle of 300 m", 300.0, 300.0, 40}}) {
    for (const char* tolerance : {"1000", "5000"}) {
      SCOPED_TRACE(std::string(row.name) + " within " + tolerance + " m");
      ScratchFolder folder;
      writeText(folder / "ring.geojson", ringGeoJson(row.across_m, row.along_m, row.vertices));
      writeText(folder / "settings.json", kSettings);
      const ToolResult run = runRibbonPlan(
          {"ring.geojson", "-s", "settings.json", "-o", "route.geojson", "--simplify", tolerance},
          folder.path());
      ASSERT_EQ(run.status, 0) << run.err;
      EXPECT_EQ(summaryNumber(run.out, "target line:"), row.vertices + 1) << run.out;
      EXPECT_GT(pointCount(readJson(folder / "route.geojson")), 0);
    }
  }
}

}  // namespace
}  // namespace ribbon::cli::test
