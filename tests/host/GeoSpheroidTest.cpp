#include "kv/wen/qel/GeoSpheroid.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using kv::wen::qel::Coordinate;
using kv::wen::qel::GeoSpheroid;

Coordinate at(double longitude_deg, double latitude_deg, double z = 0.0) {
  Coordinate position;
  position.x = longitude_deg;
  position.y = latitude_deg;
  position.z = z;
  return position;
}

double degrees(double d, double m, double s) { return d + m / 60.0 + s / 3600.0; }

// Smallest difference of two bearings, in degrees.
double bearingGap(double a_deg, double b_deg) {
  const double gap = std::fmod(std::fabs(a_deg - b_deg), 360.0);
  return gap > 180.0 ? 360.0 - gap : gap;
}

const GeoSpheroid spheroid;

// Vincenty's published example (Flinders Peak to Buninyong, Victoria, Australia), recomputed
// for the GRS80 ellipsoid, which differs from WGS84 by far less than the tolerances used here.
TEST(GeoSpheroidTest, ReproducesPublishedGeodesics) {
  const Coordinate flinders = at(degrees(144, 25, 29.52440), -degrees(37, 57, 3.72030));
  const Coordinate buninyong = at(degrees(143, 55, 35.38390), -degrees(37, 39, 10.15610));
  EXPECT_NEAR(spheroid.getDistance(flinders, buninyong), 54972.271, 1e-3);
  EXPECT_NEAR(spheroid.getBearing(flinders, buninyong), degrees(306, 52, 5.37), 5e-6);
  EXPECT_NEAR(spheroid.getBearing(buninyong, flinders), degrees(127, 10, 25.07), 5e-6);

  // The same pair mirrored into the northern hemisphere: same length, mirrored bearing.
  const Coordinate north1 = at(flinders.x, -flinders.y);
  const Coordinate north2 = at(buninyong.x, -buninyong.y);
  EXPECT_NEAR(spheroid.getDistance(north1, north2), 54972.271, 1e-3);
  EXPECT_NEAR(spheroid.getBearing(north1, north2), 180.0 - (degrees(306, 52, 5.37) - 360.0), 5e-6);

  // WGS84 quarter meridian, equator to pole, and one degree along the equator (a * pi / 180).
  EXPECT_NEAR(spheroid.getDistance(at(7.0, 0.0), at(7.0, 90.0)), 10001965.729, 1e-3);
  EXPECT_NEAR(spheroid.getDistance(at(0.0, 0.0), at(1.0, 0.0)), 111319.490793, 1e-6);
  EXPECT_EQ(spheroid.getBearing(at(7.0, 10.0), at(7.0, 20.0)), 0.0);
  EXPECT_EQ(spheroid.getBearing(at(7.0, 20.0), at(7.0, 10.0)), 180.0);
  EXPECT_EQ(spheroid.getBearing(at(0.0, 0.0), at(-1.0, 0.0)), 270.0);
}

TEST(GeoSpheroidTest, CrossesTheAntimeridianAndThePoles) {
  const Coordinate west = at(179.5, 0.0);
  const Coordinate east = at(-179.5, 0.0);
  EXPECT_NEAR(spheroid.getDistance(west, east), 111319.490793, 1e-6);
  EXPECT_NEAR(spheroid.getBearing(west, east), 90.0, 1e-12);

  const Coordinate across = spheroid.getDestination(west, 111319.490793, 90.0, 0.0);
  EXPECT_NEAR(across.x, -179.5, 1e-9);
  EXPECT_NEAR(across.y, 0.0, 1e-12);
  const Coordinate onTheLine = spheroid.getDestination(at(179.0, 0.0), 111319.490793, 90.0, 0.0);
  EXPECT_GE(onTheLine.x, -180.0);
  EXPECT_LT(onTheLine.x, 180.0);
  EXPECT_NEAR(std::fabs(onTheLine.x), 180.0, 1e-9);

  // Over the pole: the bearing leaves due north and the length is two polar arcs.
  const Coordinate a = at(0.0, 89.9);
  const Coordinate b = at(180.0, 89.9);
  EXPECT_NEAR(spheroid.getBearing(a, b), 0.0, 1e-9);
  EXPECT_NEAR(spheroid.getDistance(a, b), 2.0 * spheroid.getDistance(a, at(0.0, 90.0)), 1e-6);

  // Leaving from the pole itself gives a finite point south of it.
  const Coordinate fromPole = spheroid.getDestination(at(0.0, 90.0), 1000.0, 180.0, 0.0);
  EXPECT_TRUE(std::isfinite(fromPole.x) && std::isfinite(fromPole.y));
  EXPECT_LT(fromPole.y, 90.0);
  EXPECT_NEAR(spheroid.getDistance(at(0.0, 90.0), fromPole), 1000.0, 1e-6);
}

TEST(GeoSpheroidTest, CoincidentPointsGiveFiniteAnswers) {
  const Coordinate p = at(8.5, 39.9);
  EXPECT_EQ(spheroid.getDistance(p, p), 0.0);
  EXPECT_EQ(spheroid.getBearing(p, p), 0.0);
  EXPECT_EQ(spheroid.getIncludedAngle(p, p, at(8.6, 39.9)), 180.0);
  EXPECT_EQ(spheroid.getIncludedAngle(p, at(8.6, 39.9), p), 180.0);
  EXPECT_EQ(spheroid.checkClockwiseSign(p, p, at(8.6, 39.9)), 0);
  EXPECT_EQ(spheroid.checkClockwiseSign(at(8.4, 39.9), p, p), 0);
  const Coordinate stay = spheroid.getDestination(p, 0.0, 123.0, 0.0);
  EXPECT_NEAR(stay.x, p.x, 1e-12);
  EXPECT_NEAR(stay.y, p.y, 1e-12);
}

struct RoundTripRow {
  const char* name;
  Coordinate start;
  double distance_m;
  double bearing_deg;
};

TEST(GeoSpheroidTest, DirectThenInverseRoundTrips) {
  const RoundTripRow rows[] = {
      {"one metre north-east, Sardinia", at(8.4, 40.0), 1.0, 45.0},
      {"one kilometre west, southern hemisphere", at(-58.4, -34.6), 1000.0, 270.0},
      {"1000 km south-east across the equator", at(30.0, 4.0), 1.0e6, 135.0},
      {"10000 km north-west over the antimeridian", at(-170.0, -20.0), 1.0e7, 300.0},
      {"50 km east near the pole", at(0.0, 89.0), 5.0e4, 90.0},
  };
  for (const RoundTripRow& row : rows) {
    const Coordinate end = spheroid.getDestination(row.start, row.distance_m, row.bearing_deg, 0.0);
    EXPECT_NEAR(spheroid.getDistance(row.start, end), row.distance_m, 1e-9 * row.distance_m + 1e-9)
        << row.name;
    // Rounding of the end point (about 1e-9 m) bounds how well a short line keeps its bearing.
    const double bearingTolerance_deg = 1e-9 + 1e-6 / row.distance_m;
    EXPECT_LT(bearingGap(spheroid.getBearing(row.start, end), row.bearing_deg),
              bearingTolerance_deg)
        << row.name;
    EXPECT_GE(end.x, -180.0) << row.name;
    EXPECT_LT(end.x, 180.0) << row.name;

    // A negative distance goes the other way along the same geodesic.
    const Coordinate back =
        spheroid.getDestination(row.start, -row.distance_m, row.bearing_deg, 0.0);
    const Coordinate reversed =
        spheroid.getDestination(row.start, row.distance_m, row.bearing_deg + 180.0, 0.0);
    EXPECT_LT(spheroid.getDistance(back, reversed), 1e-6) << row.name;
  }
}

TEST(GeoSpheroidTest, DestinationCarriesHeightChangeAndFourthValue) {
  Coordinate start = at(8.4, 40.0, 120.0);
  start.w = 42.0;
  const Coordinate end = spheroid.getDestination(start, 500.0, 10.0, -20.0);
  EXPECT_EQ(end.z, 100.0);
  EXPECT_EQ(end.w, 42.0);
}

// Incoming due east into the vertex, outgoing at bearing 240: the legs meet at 30 degrees and
// the path turns clockwise; outgoing at 300 instead mirrors it counter-clockwise.
TEST(GeoSpheroidTest, IncludedAngleAndTurnSideOfTheWorkedExample) {
  const Coordinate vertex = at(8.4, 40.0);
  const Coordinate previous = spheroid.getDestination(vertex, 1000.0, 270.0, 0.0);
  const Coordinate clockwiseNext = spheroid.getDestination(vertex, 1000.0, 240.0, 0.0);
  const Coordinate mirroredNext = spheroid.getDestination(vertex, 1000.0, 300.0, 0.0);

  EXPECT_NEAR(spheroid.getIncludedAngle(vertex, previous, clockwiseNext), 30.0, 1e-9);
  EXPECT_NEAR(spheroid.getIncludedAngle(vertex, clockwiseNext, previous), 30.0, 1e-9);
  EXPECT_EQ(spheroid.checkClockwiseSign(previous, vertex, clockwiseNext), 1);
  EXPECT_NEAR(spheroid.getIncludedAngle(vertex, previous, mirroredNext), 30.0, 1e-9);
  EXPECT_EQ(spheroid.checkClockwiseSign(previous, vertex, mirroredNext), -1);

  // A right angle each way, straight on, and a reversal.
  const Coordinate south = spheroid.getDestination(vertex, 1000.0, 180.0, 0.0);
  const Coordinate north = spheroid.getDestination(vertex, 1000.0, 0.0, 0.0);
  EXPECT_NEAR(spheroid.getIncludedAngle(vertex, previous, south), 90.0, 1e-9);
  EXPECT_EQ(spheroid.checkClockwiseSign(previous, vertex, south), 1);
  EXPECT_EQ(spheroid.checkClockwiseSign(previous, vertex, north), -1);
  EXPECT_EQ(spheroid.getIncludedAngle(at(0.0, 0.0), at(-1.0, 0.0), at(1.0, 0.0)), 180.0);
  EXPECT_EQ(spheroid.checkClockwiseSign(at(-1.0, 0.0), at(0.0, 0.0), at(1.0, 0.0)), 0);
  EXPECT_EQ(spheroid.getIncludedAngle(at(0.0, 0.0), at(-1.0, 0.0), at(-2.0, 0.0)), 0.0);
  EXPECT_EQ(spheroid.checkClockwiseSign(at(-1.0, 0.0), at(0.0, 0.0), at(-1.0, 0.0)), 1);
}

TEST(GeoSpheroidTest, NotANumberInGivesNotANumberOut) {
  const Coordinate unknown;  // NaN position
  EXPECT_TRUE(std::isnan(spheroid.getDistance(unknown, at(0.0, 0.0))));
  EXPECT_TRUE(std::isnan(spheroid.getDestination(unknown, 10.0, 0.0, 0.0).y));
}

}  // namespace
