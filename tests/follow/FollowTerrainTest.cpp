// Terrain following over elevation models written by the tests themselves.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <limits>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "FollowTestSupport.h"
#include "kv/wen/msn/Planner.h"

namespace {

using follow_test::GeoGrid;
using follow_test::routeThrough;
using follow_test::throwsWith;
using kv::wen::msn::Planner;
using kv::wen::msn::Route;
using kv::wen::qel::Coordinate;

// The models cover lon 8.0 - 8.1, lat 45.0 - 45.1 in pixels of 0.0005 degrees (39 m east-west,
// 56 m north-south).
constexpr double kWest = 8.0;
constexpr double kNorth = 45.1;
constexpr double kPixel = 0.0005;
// Pixels per side: 200 x 0.0005 = 0.1 degrees, which takes the model from the north edge down to
// lat 45.0.
constexpr int kSize = 200;
constexpr double kHeight = 50.0;

// A plane, which bilinear interpolation reproduces, so results can be compared with this function
// directly. At (8.01, 45.01) it gives 100 + 20 + 10 = 130 m.
double slope(double lon, double lat) {
  return 100.0 + 2000.0 * (lon - 8.0) + 1000.0 * (lat - 45.0);
}

// A north-south ridge 300 m high and about 400 m wide on flat ground at 100 m.
double ridge(double lon, double /*lat*/) {
  // In units of 0.005 degrees from the crest. The ground is 400 m at lon 8.05, about 210 m at lon
  // 8.055, and practically 100 m at lon 8.01, eight units away.
  const double across = (lon - 8.05) / 0.005;
  return 100.0 + 300.0 * std::exp(-across * across);
}

// The flight line between points half a pixel apart is checked by the planner; between them
// the bilinear ground of the ridge bends by up to (its change of slope at a pixel centre,
// 0.15) x (the spacing, 20 m) / 4, about 0.75 m.
constexpr double kBetweenChecks_m = 1.0;

// These tests call the operations directly on a plain Planner, since terrain following needs the
// elevation model but no target. useModel hands the grid back so that a test checks against the
// same values it wrote.
class TerrainFollowTest : public testing::Test {
 protected:
  // Writes `grid` as a GeoTIFF and makes it the planner's elevation model.
  GeoGrid useModel(const GeoGrid& grid, const std::string& name = "model.tif") {
    const std::string path = dir.file(name);
    follow_test::writeGeoTiff(grid, path);
    planner.result().properties()["elevationModel"] = path.c_str();
    return grid;
  }

  follow_test::TempDir dir;
  Planner planner;
};

TEST_F(TerrainFollowTest, EvenSlopeIsFollowedWithoutAddedPoints) {
  const GeoGrid ground = useModel(follow_test::gridOf(kWest, kNorth, kPixel, kSize, kSize, slope));
  // Four waypoints, hence last index 3 in the checks below. The legs run in different directions,
  // so the plane climbs and falls along them at different rates.
  const Route route = routeThrough({{8.01, 45.01}, {8.09, 45.02}, {8.05, 45.09}, {8.02, 45.05}});

  Route followed = planner.doFollowTerrain(route, kHeight, 0, route.count(), 1.0);

  ASSERT_EQ(followed.count(), route.count());
  EXPECT_EQ(followed.altitudeFrame().getAsString(), "terrain");
  EXPECT_TRUE(follow_test::waypointsOnTerrain(followed, 0, 3, ground, kHeight));
  for (int i = 0; i < followed.count(); ++i) {
    const Coordinate p = followed.at(i).position();
    // Tighter than a check against the grid alone: on a plane only the Float32 rounding of the
    // file separates the two.
    EXPECT_NEAR(p.z, slope(p.x, p.y) + kHeight, 1e-3) << "waypoint " << i;
  }
  EXPECT_TRUE(follow_test::legsStayWithin(followed, 0, 3, ground, kHeight, 1.0, 1.0));
}

TEST_F(TerrainFollowTest, LegOverARidgeGetsPointsThatHoldTheHeight) {
  const GeoGrid ground = useModel(follow_test::gridOf(kWest, kNorth, kPixel, kSize, kSize, ridge));
  // The first leg crosses the ridge squarely, the second comes back over it at a slant. All three
  // waypoints stand on the flat, so the ridge shows only between them.
  const Route route = routeThrough({{8.01, 45.05}, {8.09, 45.05}, {8.02, 45.08}});
  struct Row {
    const char* name;
    double tolerance_m;
  };
  // Keep these ordered from tight to loose: each count is compared with that of the row before.
  const Row rows[] = {{"tight", 0.5}, {"moderate", 5.0}, {"loose", 50.0}};
  // Starts at the largest int so that the first row has nothing to fall short of.
  int previousCount = std::numeric_limits<int>::max();
  for (const Row& row : rows) {
    Route followed = planner.doFollowTerrain(route, kHeight, 0, route.count(), row.tolerance_m);
    const int last = followed.count() - 1;
    EXPECT_GT(followed.count(), route.count()) << row.name;
    EXPECT_LE(followed.count(), previousCount) << row.name << ": a looser tolerance adds more";
    previousCount = followed.count();
    EXPECT_TRUE(follow_test::waypointsOnTerrain(followed, 0, last, ground, kHeight)) << row.name;
    // The margin is added on both sides because the planner holds the tolerance only at its own
    // check points, while this samples in between. With tolerance 0.5 the flight may be 1.5 m off.
    EXPECT_TRUE(follow_test::legsStayWithin(followed, 0, last, ground, kHeight,
                                            row.tolerance_m + kBetweenChecks_m,
                                            row.tolerance_m + kBetweenChecks_m))
        << row.name;
    // The route's own waypoints come first and last, added ones are plain.
    EXPECT_EQ(followed.at(0).position().x, 8.01) << row.name;
    EXPECT_EQ(followed.at(last).position().x, 8.02) << row.name;
    EXPECT_EQ(followed.at(1).entityType(), "ENT_Waypoint") << row.name;
  }
}

TEST_F(TerrainFollowTest, ProjectedModelGivesTheHeightsOfTheGeographicOne) {
  // Broad and smooth, 200 m high on a scale of 0.02 degrees, so that 30 m and 0.0005 degree pixels
  // both follow it closely.
  const auto hill = [](double lon, double lat) {
    const double east = (lon - 8.05) / 0.02;
    const double north = (lat - 45.05) / 0.02;
    return slope(lon, lat) + 200.0 * std::exp(-east * east - north * north);
  };
  const GeoGrid geographic = follow_test::gridOf(kWest, kNorth, kPixel, kSize, kSize, hill);
  follow_test::writeGeoTiff(geographic, dir.file("geographic.tif"));
  // EPSG:32632 is UTM zone 32N, in metres and with its central meridian at 9 degrees east. At lon
  // 8 its grid is turned slightly against the meridians, so pixel rows do not follow parallels and
  // real coordinate conversion is needed.
  follow_test::writeProjectedTiff(geographic, 32632, 30.0, hill, dir.file("utm32n.tif"));
  const Route route = routeThrough({{8.01, 45.01}, {8.03, 45.06}, {8.05, 45.05}, {8.08, 45.09}});
  // An infinite tolerance is accepted, unlike NaN or a negative one. It keeps the waypoint count
  // unchanged, so both results can be compared index by index.
  const double noInsertions = std::numeric_limits<double>::infinity();

  planner.result().properties()["elevationModel"] = dir.file("geographic.tif").c_str();
  Route fromGeographic = planner.doFollowTerrain(route, kHeight, 0, route.count(), noInsertions);
  // The same planner gets a new path, so the second call must read the setting afresh and not stay
  // with the first model.
  planner.result().properties()["elevationModel"] = dir.file("utm32n.tif").c_str();
  Route fromProjected = planner.doFollowTerrain(route, kHeight, 0, route.count(), noInsertions);

  ASSERT_EQ(fromProjected.count(), route.count());
  for (int i = 0; i < route.count(); ++i) {
    const Coordinate p = route.at(i).position();
    const double projectedGround =
        fromProjected.at(i).properties().at("terrainHeight").getAsDouble();
    // Bilinear on either grid is within centimetres of the smooth surface.
    EXPECT_NEAR(projectedGround, hill(p.x, p.y), 0.1) << "waypoint " << i;
    EXPECT_NEAR(projectedGround,
                fromGeographic.at(i).properties().at("terrainHeight").getAsDouble(), 0.1)
        << "waypoint " << i;
    // The height flown rests on the recorded terrainHeight itself, hence the far smaller tolerance
    // than for the ground.
    EXPECT_NEAR(fromProjected.at(i).position().z, projectedGround + kHeight, 1e-9);
  }
}

TEST_F(TerrainFollowTest, BadModelsAndPointsOffTheModelAreNamed) {
  GeoGrid holed = follow_test::gridOf(kWest, kNorth, kPixel, kSize, kSize, slope);
  // The hole spans lon 8.045 to 8.055 and lat 45.045 to 45.055, around the point (8.05, 45.05).
  // Interpolation meets it just past the centre of column 89, at lon 8.04475, which is why the
  // leg's message is expected to contain "lon 8.04".
  for (int row = 90; row < 110; ++row) {
    for (int column = 90; column < 110; ++column) holed.at(column, row) = holed.noData;
  }
  follow_test::writeGeoTiff(holed, dir.file("holed.tif"));
  follow_test::writeGeoTiff(follow_test::gridOf(kWest, kNorth, kPixel, kSize, kSize, slope),
                            dir.file("slope.tif"));
  // The temporary stream closes at the end of the statement, so the text is on disk before a
  // planner tries to open it.
  std::ofstream(dir.file("notes.txt")) << "not a raster\n";

  enum class Fails { kInvalidArgument, kRuntimeError };
  struct Row {
    const char* name;
    std::optional<std::string> model;  // the "elevationModel" setting; none: not set
    std::vector<std::pair<double, double>> waypoints;
    Fails fails;
    std::vector<std::string> messageParts;
  };
  const std::vector<std::pair<double, double>> acrossTheMiddle = {{8.01, 45.05}, {8.09, 45.05}};
  // A missing or empty setting is the caller's mistake and expects invalid_argument; trouble with
  // the model or its coverage expects runtime_error. Waypoint rows look for full coordinates,
  // while the hole row gives only leading digits because the exact point depends on the check
  // spacing.
  const Row rows[] = {
      {"leg over a no-data hole",
       dir.file("holed.tif"),
       acrossTheMiddle,
       Fails::kRuntimeError,
       {"no data", "lon 8.04", "lat 45.05", dir.file("holed.tif")}},
      {"waypoint in a no-data hole",
       dir.file("holed.tif"),
       {{8.05, 45.05}},
       Fails::kRuntimeError,
       {"no data", "(lon 8.0500000, lat 45.0500000)", "holed.tif"}},
      {"waypoint outside the model",
       dir.file("slope.tif"),
       {{8.05, 45.05}, {8.2, 45.05}},
       Fails::kRuntimeError,
       {"outside", "(lon 8.2000000, lat 45.0500000)", "slope.tif"}},
      {"leg far beyond the model",
       dir.file("slope.tif"),
       {{8.05, 45.05}, {100.0, 10.0}},
       Fails::kRuntimeError,
       {"leg from waypoint 0", "leaves the elevation model", "slope.tif"}},
      {"no model set",
       std::nullopt,
       acrossTheMiddle,
       Fails::kInvalidArgument,
       {"doFollowTerrain", "\"elevationModel\""}},
      {"empty model setting",
       std::string(),
       acrossTheMiddle,
       Fails::kInvalidArgument,
       {"\"elevationModel\""}},
      {"model file missing",
       dir.file("missing.tif"),
       acrossTheMiddle,
       Fails::kRuntimeError,
       {"cannot open", dir.file("missing.tif")}},
      {"model is not a raster",
       dir.file("notes.txt"),
       acrossTheMiddle,
       Fails::kRuntimeError,
       {"cannot open", dir.file("notes.txt")}},
  };
  for (const Row& row : rows) {
    // A fresh planner for each row: a shared one would still hold the previous model when the "no
    // model set" row runs.
    Planner local;
    if (row.model) local.result().properties()["elevationModel"] = row.model->c_str();
    const Route route = routeThrough(row.waypoints);
    const auto follow = [&] { local.doFollowTerrain(route, kHeight, 0, route.count(), 1.0); };
    if (row.fails == Fails::kInvalidArgument) {
      EXPECT_TRUE(throwsWith<std::invalid_argument>(follow, row.messageParts)) << row.name;
    } else {
      // invalid_argument derives from logic_error, not runtime_error, so neither branch can accept
      // the other's exception.
      EXPECT_TRUE(throwsWith<std::runtime_error>(follow, row.messageParts)) << row.name;
    }
  }
}

// Rotorcraft legs are level or vertical: no climbing flight between two positions.
testing::AssertionResult levelOrVertical(const Route& route) {
  for (int i = 0; i + 1 < route.count(); ++i) {
    const Coordinate a = route.at(i).position();
    const Coordinate b = route.at(i + 1).position();
    // Exact comparison is intended: a vertical step must repeat the position and a level leg the
    // height, bit for bit. Routes of fewer than two waypoints pass.
    if (a.z != b.z && (a.x != b.x || a.y != b.y)) {
      return testing::AssertionFailure()
             << "leg " << i << " climbs from " << a.z << " m to " << b.z << " m while it moves";
    }
  }
  return testing::AssertionSuccess();
}

TEST_F(TerrainFollowTest, RotorcraftFliesLevelWithVerticalSteps) {
  const GeoGrid ground = useModel(follow_test::gridOf(kWest, kNorth, kPixel, kSize, kSize, ridge));
  const Route route = routeThrough({{8.01, 45.05}, {8.09, 45.05}, {8.02, 45.08}});
  const double tolerance_m = 20.0;

  Route followed = planner.doRotorFollowTerrain(route, kHeight, 0, route.count(), tolerance_m);

  const int last = followed.count() - 1;
  EXPECT_GT(followed.count(), route.count());
  EXPECT_TRUE(levelOrVertical(followed));
  EXPECT_TRUE(follow_test::waypointsOnTerrain(followed, 0, last, ground, kHeight));
  // Only the lower side is bounded. A level leg stays high while the ground falls away below it,
  // so its height above ground may exceed the tolerance.
  EXPECT_TRUE(follow_test::legsStayWithin(followed, 0, last, ground, kHeight, kBetweenChecks_m,
                                          std::numeric_limits<double>::infinity()));
  // The route's own waypoints are within the tolerance above their required height.
  for (const int i : {0, last}) {
    const Coordinate p = followed.at(i).position();
    // Together with waypointsOnTerrain this brackets the ends: over ground at 100 m they fly
    // between 150 m and 170 m. Added points are left out, since one end of a vertical step may be
    // higher.
    EXPECT_LE(p.z, ground.heightAt(p.x, p.y) + kHeight + tolerance_m + 1e-6) << "waypoint " << i;
  }
}

TEST_F(TerrainFollowTest, MonitoringHoldsOneHeightOverTheHighestGround) {
  const GeoGrid ground = useModel(follow_test::gridOf(kWest, kNorth, kPixel, kSize, kSize, ridge));
  const Route route = routeThrough({{8.01, 45.05}, {8.09, 45.05}, {8.02, 45.08}});

  Route followed = planner.doMonitoringFollowTerrain(route, kHeight, 0, route.count(), 1.0);

  ASSERT_EQ(followed.count(), route.count());
  const double z = followed.at(0).position().z;
  for (int i = 0; i < followed.count(); ++i) EXPECT_EQ(followed.at(i).position().z, z);
  EXPECT_TRUE(follow_test::waypointsOnTerrain(followed, 0, 2, ground, kHeight));
  // This is what proves that the ridge counts. The waypoints all stand on ground at about 100 m,
  // so a height taken from them alone would be 150 m, far below the 450 m needed at the crest.
  EXPECT_TRUE(follow_test::legsStayWithin(followed, 0, 2, ground, kHeight, kBetweenChecks_m,
                                          std::numeric_limits<double>::infinity()));
  EXPECT_LE(z, 400.0 + kHeight + 1e-6);  // the crest's height + relativeHeight at most
}

}  // namespace
