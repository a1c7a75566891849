// ribbon-plan end to end: what the payload images. The summary's coverage of both examples and
// its agreement with the JSON summary, and --min-coverage refusing a plan that images too little.
#include "CliTestSupport.h"

#include <gtest/gtest.h>
#include <GeographicLib/Geodesic.hpp>

#include <cmath>
#include <sstream>

namespace ribbon::cli::test {
namespace {

using nlohmann::json;

// The percentage on the summary's "coverage:" line, or NaN.
double printedCoverage_percent(const std::string& summary) {
  // The label is 11 characters long, counting its two leading spaces and the colon, so at + 11 is
  // where the number's text begins.
  const std::size_t at = summary.find("  coverage:");
  // NaN fails EXPECT_NEAR at any tolerance, so a summary without this line fails the caller
  // instead of passing as some number.
  if (at == std::string::npos) return std::nan("");
  std::istringstream line(summary.substr(at + 11));
  double percent = std::nan("");
  line >> percent;
  return percent;
}

// Plans each example without writing a route and holds the printed percentage, the JSON figures
// and the gap list against each other. No coverage value is fixed here: the examples may change as
// long as the first keeps no gaps and the second keeps some.
TEST(CoverageSummary, BothExamplesSayWhatTheyImageAndWhereTheGapsAre) {
  struct Row {
    const char* target;
    const char* settings;
    bool hasGaps;
  };
  const std::vector<Row> rows = {
      {"drone-road.geojson", "small-drone.json", false},
      {"sardinia-west-coast.geojson", "radar-aircraft.json", true},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.settings);
    ScratchFolder folder;
    const ToolResult run =
        runRibbonPlan({example(row.target).string(), "-s", example(row.settings).string(),
                       "--dry-run", "--summary-json", "summary.json"},
                      folder.path());
    // An ASSERT leaves the whole test, not just this row, so a failure on the first example means
    // the second is not tried.
    ASSERT_EQ(run.status, 0) << run.err;
    const json coverage = readJson(folder / "summary.json")["routes"][0]["coverage"];
    // Indexing a const json by key throws when it is not an object; this check fails first and
    // shows the summary instead.
    ASSERT_TRUE(coverage.is_object()) << run.out;
    const double share = coverage["coveredShare"].get<double>();
    // The summary rounds down to a tenth of a percent: a share of 0.9996 gives 999.6, floored to
    // 999, printed as 99.9. Rounding to nearest would claim 100 for a route that still has a gap.
    EXPECT_NEAR(printedCoverage_percent(run.out), std::floor(share * 1000.0) / 10.0, 1e-9)
        << run.out;
    EXPECT_NEAR(coverage["covered_m"].get<double>(), share * coverage["length_m"].get<double>(),
                1e-6);
    EXPECT_EQ(coverage["gaps"].empty(), !row.hasGaps) << run.out;
    double gapLength_m = 0.0;
    // Starting from 0 lets the first gap begin at the very start of the route but not before it.
    // Later gaps may not begin before the previous one has ended.
    double previousEnd_m = 0.0;
    for (const json& gap : coverage["gaps"]) {
      EXPECT_GE(gap[0].get<double>(), previousEnd_m) << "in order, apart";
      EXPECT_GT(gap[1].get<double>(), gap[0].get<double>());
      gapLength_m += gap[1].get<double>() - gap[0].get<double>();
      previousEnd_m = gap[1].get<double>();
    }
    // Gaps and covered length must add up to the route within a metre: 1500 m of gaps and 8500 m
    // covered fit a length of 10000 m.
    EXPECT_NEAR(gapLength_m + coverage["covered_m"].get<double>(),
                coverage["length_m"].get<double>(), 1.0)
        << "the gaps are what is not covered";
    EXPECT_NE(run.out.find(row.hasGaps ? "km not imaged" : "gaps:            none"),
              std::string::npos)
        << run.out;
  }
}

// The settings have no payload section, so there is no beam to measure with. That is fine for a
// plain plan, which exits with 0, but asking for a minimum then cannot be answered and exits with
// 2, naming the setting that is needed.
TEST(CoverageSummary, WithoutABeamWidthNothingIsMeasured) {
  ScratchFolder folder;
  writeText(folder / "settings.json", R"({
    "vehicle": {"orbitRadius": 100, "cruiseSpeed": 20},
    "target": {"stripeCount": 2, "routeSpacing": 100, "relativeHeight": 100}})");
  const std::vector<std::string> base = {example("drone-road.geojson").string(), "-s",
                                         "settings.json", "--dry-run"};
  const ToolResult run = runRibbonPlan(base, folder.path());
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_NE(run.out.find("coverage:        not measured"), std::string::npos) << run.out;
  std::vector<std::string> asking = base;
  asking.insert(asking.end(), {"--min-coverage", "50"});
  const ToolResult refused = runRibbonPlan(asking, folder.path());
  EXPECT_EQ(refused.status, 2);
  EXPECT_NE(refused.err.find("payload.fov"), std::string::npos) << refused.err;
}

// First measures the coast, then asks for minimums just above and just below the measured value,
// so the test follows the example and the planner without a hard-coded percentage.
TEST(MinCoverage, APlanImagingLessFailsWithItsGapsAndWritesNothing) {
  ScratchFolder measure;
  const std::vector<std::string> coast = {example("sardinia-west-coast.geojson").string(), "-s",
                                          example("radar-aircraft.json").string()};
  std::vector<std::string> dry = coast;
  // With "-" the JSON summary goes to stdout, and it must be alone there for the parse below to
  // succeed.
  dry.insert(dry.end(), {"--dry-run", "--summary-json", "-"});
  const ToolResult measured = runRibbonPlan(dry, measure.path());
  ASSERT_EQ(measured.status, 0) << measured.err;
  const double percent =
      json::parse(measured.out)["routes"][0]["coverage"]["coveredShare"].get<double>() * 100.0;
  // Keeps the refused minimum, half a point higher, below 100, and makes sure there is something
  // left to report as a gap.
  ASSERT_LT(percent, 99.0);

  struct Row {
    double minimum_percent;
    bool written;
  };
  // For a measured 90.2 the rows ask for 90.7, which is refused, then 89.7 and 0, which are both
  // met.
  for (const Row& row :
       std::vector<Row>{{percent + 0.5, false}, {percent - 0.5, true}, {0, true}}) {
    SCOPED_TRACE(row.minimum_percent);
    ScratchFolder folder;
    std::vector<std::string> arguments = coast;
    // std::to_string keeps six decimals, so its rounding is far smaller than the half point
    // between the limits and the measured value.
    arguments.insert(arguments.end(), {"--min-coverage", std::to_string(row.minimum_percent), "-o",
                                       "route.geojson", "-o", "route.svg"});
    const ToolResult run = runRibbonPlan(arguments, folder.path());
    if (row.written) {
      EXPECT_EQ(run.status, 0) << run.err;
      // Compares the whole folder listing, so a stray extra file fails as well as a missing one.
      EXPECT_EQ(folderEntries(folder.path()),
                (std::vector<std::string>{"route.geojson", "route.svg"}));
      EXPECT_NE(run.out.find("km not imaged"), std::string::npos) << "the summary says so";
    } else {
      // Status 1 means a valid request whose plan images too little; the request that cannot be
      // measured, in the test above, gives 2.
      EXPECT_EQ(run.status, 1);
      EXPECT_TRUE(folderEntries(folder.path()).empty());
      EXPECT_NE(run.err.find("--min-coverage"), std::string::npos) << run.err;
      EXPECT_NE(run.err.find("gaps: km "), std::string::npos) << run.err;
      EXPECT_NE(run.err.find(" more"), std::string::npos) << "at most 10 listed: " << run.err;
    }
  }
}

// The legs that image: consecutive points of one stripe, neither in a pre-turn loop, apart.
std::vector<std::pair<json, json>> imagingLegs(const json& route) {
  std::vector<json> points;
  for (const json& feature : route["features"]) {
    if (feature["geometry"]["type"] == "Point") points.push_back(feature);
  }
  std::vector<std::pair<json, json>> legs;
  // Starting at 1 compares each point with the one before it, and yields no legs for a route of
  // fewer than two points.
  for (std::size_t i = 1; i < points.size(); ++i) {
    const json& a = points[i - 1];
    const json& b = points[i];
    const int stripe = a["properties"]["stripe"].get<int>();
    // A negative stripe marks a point outside the stripes. For stripes 0, 0, 1, -1, -1 only the
    // first pair is a leg: the others change stripe or begin with a negative one.
    if (stripe < 0 || b["properties"]["stripe"].get<int>() != stripe) continue;
    if (a["properties"]["kind"] == "preturn" || b["properties"]["kind"] == "preturn") continue;
    // Two points at the same place have no length between them, so there is no ground strip to
    // expect.
    if (a["geometry"]["coordinates"] == b["geometry"]["coordinates"]) continue;
    legs.emplace_back(a, b);
  }
  return legs;
}

// Every output that shows geometry carries one swath feature per straight run of a stripe, a
// polygon per imaging leg in flight order; the camera looking straight down from 60 m with a 70
// degree beam images 60 tan 35 = 42.0 m either side.
TEST(Swaths, EveryGeometryOutputHasOneSwathPerStraightRunWithAPolygonPerLeg) {
  ScratchFolder folder;
  const ToolResult run = runRibbonPlan(
      {example("drone-road.geojson").string(), "-s", example("small-drone.json").string(), "-o",
       "route.geojson", "-o", "route.svg", "-o", "route.kml", "-o", "route.gpkg"},
      folder.path());
  ASSERT_EQ(run.status, 0) << run.err;
  const json route = readJson(folder / "route.geojson");
  const std::vector<std::pair<json, json>> legs = imagingLegs(route);
  ASSERT_GT(legs.size(), 10U);
  std::vector<json> swaths;
  std::vector<json> rings;  // every swath's polygons, in order
  // Kept in step with rings: entry k is the stripe of the swath that ring k came from.
  std::vector<int> ringStripes;
  for (const json& feature : route["features"]) {
    if (feature["properties"].value("role", "") != "swath") continue;
    swaths.push_back(feature);
    const json& geometry = feature["geometry"];
    const int stripe = feature["properties"]["stripe"].get<int>();
    // A swath may be a Polygon or a MultiPolygon. Both are flattened into one list, so that ring k
    // can be matched with leg k whatever the grouping.
    if (geometry["type"] == "Polygon") {
      rings.push_back(geometry["coordinates"][0]);
      ringStripes.push_back(stripe);
      continue;
    }
    ASSERT_EQ(geometry["type"], "MultiPolygon");
    for (const json& polygon : geometry["coordinates"]) {
      ASSERT_EQ(polygon.size(), 1U) << "no holes";
      rings.push_back(polygon[0]);
      ringStripes.push_back(stripe);
    }
  }
  // Must hold before the loop below, which uses one index for both lists.
  ASSERT_EQ(rings.size(), legs.size());
  EXPECT_LT(swaths.size(), legs.size() / 2) << "runs of legs, not a feature per leg";
  EXPECT_GE(swaths.size(), 3U) << "a run per stripe at least";
  const GeographicLib::Geodesic& wgs84 = GeographicLib::Geodesic::WGS84();
  const double halfWidth_m = 60.0 * std::tan(35.0 * M_PI / 180.0);
  for (std::size_t k = 0; k < rings.size(); ++k) {
    const json& ring = rings[k];
    EXPECT_EQ(ringStripes[k], legs[k].first["properties"]["stripe"]) << "swath " << k;
    // Four corners and the first one repeated, as GeoJSON closes its rings.
    ASSERT_EQ(ring.size(), 5U);
    EXPECT_EQ(ring[0], ring[4]) << "closed";
    // Ring: start's right, start's left, end's left, end's right (counter-clockwise).
    const json& start = legs[k].first["geometry"]["coordinates"];
    const json& end = legs[k].second["geometry"]["coordinates"];
    // GeoJSON stores longitude first while Inverse takes latitude first, hence the swapped
    // indices.
    const auto distance_m = [&](const json& a, const json& b) {
      double metres = 0.0;
      wgs84.Inverse(a[1].get<double>(), a[0].get<double>(), b[1].get<double>(), b[0].get<double>(),
                    metres);
      return metres;
    };
    // Corners 0 and 1 belong to the leg's start and 2 and 3 to its end; each must lie half a swath
    // width from its own point, within a centimetre.
    for (const auto& [corner, from] :
         std::vector<std::pair<int, json>>{{0, start}, {1, start}, {2, end}, {3, end}}) {
      EXPECT_NEAR(distance_m(ring[corner], from), halfWidth_m, 0.01) << "swath " << k;
    }
  }
  const std::string svg = readText(folder / "route.svg");
  EXPECT_EQ(countSvgClass(svg, "swath"), static_cast<int>(swaths.size()));
  EXPECT_NE(svg.find(">swath (ground imaged)<"), std::string::npos);
  // The legend shows the swaths in each stripe's colour, as they are drawn.
  std::map<std::string, std::string> drawnColours;  // stripe -> fill
  for (const auto& swath : svgElements(svg, "swath")) {
    // Several runs of one stripe write the same key, so one colour per stripe remains to compare
    // with the legend.
    drawnColours[swath.at("data-stripe")] = swath.at("fill");
  }
  std::map<std::string, std::string> legendColours;
  for (const auto& key : svgElements(svg, "swath-key")) {
    legendColours[key.at("data-stripe")] = key.at("fill");
  }
  EXPECT_EQ(legendColours, drawnColours);
  for (const char* file : {"route.kml", "route.gpkg"}) {
    // A missing layer reads as 0 through the map's operator[], which fails the comparison because
    // at least three swaths are expected.
    EXPECT_EQ(ogrFeatureCounts(folder / file)["swaths"], static_cast<int>(swaths.size())) << file;
  }
}

// The counterpart of the test above: without a beam width the route is still planned and written,
// only the swaths are left out.
TEST(Swaths, WithoutABeamWidthNoOutputHasSwaths) {
  ScratchFolder folder;
  writeText(folder / "settings.json", R"({
    "vehicle": {"orbitRadius": 100, "cruiseSpeed": 20},
    "target": {"stripeCount": 2, "routeSpacing": 100, "relativeHeight": 100}})");
  const ToolResult run =
      runRibbonPlan({example("drone-road.geojson").string(), "-s", "settings.json", "-o",
                     "route.geojson", "-o", "route.svg", "-o", "route.gpkg"},
                    folder.path());
  ASSERT_EQ(run.status, 0) << run.err;
  // Searches the raw text, so the word may not turn up in a role, a property name or a value.
  EXPECT_EQ(readText(folder / "route.geojson").find("swath"), std::string::npos);
  EXPECT_EQ(countSvgClass(readText(folder / "route.svg"), "swath"), 0);
  // Asks for the layer itself, since an empty swaths layer would also be wrong.
  EXPECT_EQ(ogrFeatureCounts(folder / "route.gpkg").count("swaths"), 0U);
}

}  // namespace
}  // namespace ribbon::cli::test
