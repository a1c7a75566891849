// ribbon-plan end to end: the plug-in's diagnostics on stderr with -v (never in the GeoJSON on
// stdout), and --all planning every line feature of a layer, each into its own files.
#include "CliTestSupport.h"

#include <gtest/gtest.h>

namespace ribbon::cli::test {
namespace {

using nlohmann::json;

// Checks which stream each kind of text lands on and how --all spreads a layer over files and an
// exit status. The arguments built here send the coast route to stdout, which pushes the summary
// to stderr; the two diagnostics tests run them with and without -v and look for the same markers
// in both cases. The --all tests write their own layer or use the road example, then read back the
// files named after each feature's id.
std::vector<std::string> coastToStdout() {
  return {example("sardinia-west-coast.geojson").string(), "-s",
          example("radar-aircraft.json").string(), "-o", "-"};
}

TEST(RibbonPlanDiagnostics, VerboseShowsThePlugInsLinesOnStderrOnly) {
  ScratchFolder folder;
  std::vector<std::string> arguments = coastToStdout();
  arguments.push_back("-v");
  const ToolResult run = runRibbonPlan(arguments, folder.path());
  ASSERT_EQ(run.status, 0) << run.err;
  // accept reports invalid JSON as false instead of throwing, so any text mixed into the route
  // shows up here as a plain failure.
  EXPECT_TRUE(json::accept(run.out)) << "stdout must stay pure GeoJSON";
  EXPECT_EQ(json::parse(run.out)["type"], "FeatureCollection");
  // The two markers must be absent here and present in stderr below; the pair of checks shows that
  // the lines were printed, and where.
  EXPECT_EQ(run.out.find("[Debug]"), std::string::npos);
  EXPECT_EQ(run.out.find("preTurnSide"), std::string::npos);
  EXPECT_NE(run.err.find("[Debug] -> lineCount = 4"), std::string::npos) << run.err;
  EXPECT_NE(run.err.find("preTurnSide: "), std::string::npos) << "the coast needs loops";
  EXPECT_NE(run.err.find("waypoints:"), std::string::npos) << "the summary goes to stderr";
}

// The same run without -v: the debug lines disappear, but the summary still has to reach stderr.
TEST(RibbonPlanDiagnostics, QuietRunHidesDebugLines) {
  ScratchFolder folder;
  const ToolResult run = runRibbonPlan(coastToStdout(), folder.path());
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_TRUE(json::accept(run.out));
  EXPECT_EQ(run.err.find("[Debug]"), std::string::npos) << run.err;
  EXPECT_EQ(run.err.find("preTurnSide"), std::string::npos) << run.err;
  EXPECT_NE(run.err.find("route length:"), std::string::npos) << run.err;
}

// Three usable lines, a point and a line of one vertex: every usable line is planned into its
// own files; the unusable one is reported and makes the exit status say so.
TEST(RibbonPlanAll, PlansEveryLineFeatureIntoItsOwnFiles) {
  ScratchFolder folder;
  // Feature 8 has two vertices at the same place, so only one distinct vertex. Feature 9 is a
  // MultiLineString with a single part and counts as a usable line.
  writeText(folder / "roads.geojson", R"({"type": "FeatureCollection", "features": [
    {"type": "Feature", "id": 3, "properties": {}, "geometry": {"type": "LineString",
      "coordinates": [[8.641, 39.9125], [8.6476, 39.9179], [8.6569, 39.9207]]}},
    {"type": "Feature", "id": 5, "properties": {}, "geometry": {"type": "Point",
      "coordinates": [8.6, 39.9]}},
    {"type": "Feature", "id": 7, "properties": {}, "geometry": {"type": "LineString",
      "coordinates": [[8.70, 39.90], [8.71, 39.905], [8.72, 39.907]]}},
    {"type": "Feature", "id": 8, "properties": {}, "geometry": {"type": "LineString",
      "coordinates": [[8.70, 39.80], [8.70, 39.80]]}},
    {"type": "Feature", "id": 9, "properties": {}, "geometry": {"type": "MultiLineString",
      "coordinates": [[[8.60, 39.95], [8.61, 39.955], [8.62, 39.96]]]}}]})");
  const ToolResult run =
      runRibbonPlan({"roads.geojson", "-s", example("small-drone.json").string(), "--all", "-o",
                     "route.geojson", "-o", "route.svg", "-j", "3"},
                    folder.path());
  // EXPECT rather than ASSERT: status 2 is the expected result here, and the files of the usable
  // lines must exist all the same.
  EXPECT_EQ(run.status, 2) << "feature 8 is not a usable line\n" << run.err;
  EXPECT_NE(run.err.find("feature 8: the line has fewer than two distinct vertices"),
            std::string::npos)
      << run.err;
  // The id goes in front of the extension, so route.geojson becomes route.3.geojson for feature 3.
  for (const char* id : {"3", "7", "9"}) {
    const json route = readJson(folder / ("route." + std::string(id) + ".geojson"));
    EXPECT_GT(pointCount(route), 0) << id;
    EXPECT_EQ(countSvgClass(readText(folder / ("route." + std::string(id) + ".svg")), "stripe"), 3)
        << id;
  }
  EXPECT_FALSE(std::filesystem::exists(folder / "route.8.geojson"));
  EXPECT_FALSE(std::filesystem::exists(folder / "route.5.geojson"));
  // Four, not five: features 3, 7, 8 and 9 are lines, and the point, feature 5, is not counted at
  // all.
  EXPECT_NE(run.out.find("planned 3 of 4 line features"), std::string::npos) << run.out;
}

// With --all even a layer with a single line gets the id in its file name, here route.1.plan.
TEST(RibbonPlanAll, ExitsZeroWhenEveryFeaturePlanned) {
  ScratchFolder folder;
  const ToolResult run =
      runRibbonPlan({example("drone-road.geojson").string(), "-s",
                     example("small-drone.json").string(), "--all", "-o", "route.plan"},
                    folder.path());
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_TRUE(std::filesystem::exists(folder / "route.1.plan"));
}

}  // namespace
}  // namespace ribbon::cli::test
