// The altitude profile's figures against an independent reckoning: the route's waypoints read
// back from its GeoJSON, the ground from the formula the elevation model was made from, the
// clearance sampled every two metres along each leg.
#include "CliTestSupport.h"

#include <gtest/gtest.h>
#include <GeographicLib/Geodesic.hpp>

#include <cmath>
#include <limits>

namespace ribbon::cli::test {
namespace {

using nlohmann::json;

// A smooth hill 80 m high across the road, 2.5 km east of the model's west edge.
double hill(double east_km, double /*north_km*/) {
  const double x = (east_km - 2.5) / 0.6;
  return 20.0 + 80.0 * std::exp(-x * x);
}

// The ground writeElevationModel puts at a position: each cell holds the formula at the cell's
// north-west corner (8.63 E, 39.94 N, 200 x 200 cells of 0.0003 by 0.0002 degrees), heights are
// bilinear between cell centres.
double groundAt(double longitude_deg, double latitude_deg) {
  const double column = (longitude_deg - 8.63) / 0.0003 - 0.5;
  const double row = (39.94 - latitude_deg) / 0.0002 - 0.5;
  return hill(column * 0.0003 * 85.3, (200 - row) * 0.0002 * 111.0);
}

struct Sample {
  double distance_m;
  double clearance_m;
};

// The route's clearance every two metres along it and at each waypoint.
std::vector<Sample> clearances(const json& route) {
  const std::vector<json> points = routePoints(route);
  std::vector<Sample> samples;
  double along_m = 0.0;
  for (std::size_t i = 0; i < points.size(); ++i) {
    const json& a = points[i]["geometry"]["coordinates"];
    samples.push_back({along_m, a[2].get<double>() - groundAt(a[0], a[1])});
    if (i + 1 == points.size()) break;
    const json& b = points[i + 1]["geometry"]["coordinates"];
    double leg_m = 0.0;
    GeographicLib::Geodesic::WGS84().Inverse(a[1], a[0], b[1], b[0], leg_m);
    const int steps = static_cast<int>(std::ceil(leg_m / 2.0));
    for (int k = 1; k < steps; ++k) {
      const double t = static_cast<double>(k) / steps;
      const double longitude = a[0].get<double>() + t * (b[0].get<double>() - a[0].get<double>());
      const double latitude = a[1].get<double>() + t * (b[1].get<double>() - a[1].get<double>());
      const double height = a[2].get<double>() + t * (b[2].get<double>() - a[2].get<double>());
      samples.push_back({along_m + t * leg_m, height - groundAt(longitude, latitude)});
    }
    along_m += leg_m;
  }
  return samples;
}

double clearanceAt(const std::vector<Sample>& samples, double distance_m) {
  for (std::size_t i = 0; i + 1 < samples.size(); ++i) {
    if (samples[i + 1].distance_m < distance_m) continue;
    const double t = (distance_m - samples[i].distance_m) /
                     std::max(samples[i + 1].distance_m - samples[i].distance_m, 1e-9);
    return samples[i].clearance_m + t * (samples[i + 1].clearance_m - samples[i].clearance_m);
  }
  return samples.back().clearance_m;
}

TEST(RibbonPlanProfile, FindsTheLowestClearanceOverAHillBetweenWaypoints) {
  ScratchFolder folder;
  writeElevationModel(folder / "dem.tif", hill);
  // The drone follows the road's own heights; the hill is only in the elevation model.
  const ToolResult run =
      runRibbonPlan({example("drone-road.geojson").string(), "-s",
                     example("small-drone.json").string(), "--set", "plan.elevationModel=dem.tif",
                     "-o", "route.geojson", "-o", "route.profile.svg", "-o", "route.svg"},
                    folder.path());
  ASSERT_EQ(run.status, 0) << run.err;
  const std::vector<Sample> samples = clearances(readJson(folder / "route.geojson"));
  const Sample lowest = *std::min_element(
      samples.begin(), samples.end(),
      [](const Sample& a, const Sample& b) { return a.clearance_m < b.clearance_m; });
  ASSERT_LT(lowest.clearance_m, 40.0) << "the hill should come within 40 m of the route";

  for (const char* file : {"route.profile.svg", "route.svg"}) {
    const auto marks = svgElements(readText(folder / file), "lowest-clearance");
    ASSERT_EQ(marks.size(), 1U) << file;
    const double clearance_m = std::stod(marks[0].at("data-clearance-m"));
    const double distance_m = std::stod(marks[0].at("data-distance-m"));
    EXPECT_NEAR(clearance_m, lowest.clearance_m, 1.0) << file;
    // Near a smooth minimum the clearance changes slowly: the place is checked by its clearance.
    EXPECT_NEAR(clearanceAt(samples, distance_m), lowest.clearance_m, 1.0)
        << file << ": the lowest clearance is at " << lowest.distance_m << " m, not " << distance_m
        << " m";
  }
}

TEST(RibbonPlanProfile, MarksEachStripesEndsAndShowsARelativeRouteAboveTakeOff) {
  ScratchFolder folder;
  const ToolResult run =
      runRibbonPlan(coastArguments({"-o", "route.profile.svg", "-o", "route.svg"}), folder.path());
  ASSERT_EQ(run.status, 0) << run.err;
  const std::string profile = readText(folder / "route.profile.svg");
  EXPECT_EQ(svgElements(profile, "lowest-clearance").size(), 0U) << "no ground to clear";
  EXPECT_NE(profile.find(">height above the take-off point<"), std::string::npos);
  const auto boundaries = svgElements(profile, "stripe-boundary");
  std::map<std::string, int> perStripe;
  for (const auto& boundary : boundaries) ++perStripe[boundary.at("data-stripe")];
  EXPECT_EQ(perStripe, (std::map<std::string, int>{{"0", 2}, {"1", 2}, {"2", 2}, {"3", 2}}));
  EXPECT_EQ(countSvgClass(readText(folder / "route.svg"), "profile"), 0)
      << "the picture of a route without heights has no profile panel";
}

}  // namespace
}  // namespace ribbon::cli::test
