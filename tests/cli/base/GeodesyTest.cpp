// Geodesy: the exact and the short-line solutions agree to well under a micrometre, within the
// short-line method's reach and beyond it; a Coordinate is read as longitude x, latitude y; a
// point reached along a geodesic lies back at the distance and azimuth it was reached by.
#include "base/Geodesy.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

namespace ribbon::cli {
namespace {

struct Line {
  const char* name;
  double latitude1_deg, longitude1_deg, latitude2_deg, longitude2_deg;
};

constexpr Line kLines[] = {
    {"a leg of a few hundred metres", 39.9, 8.4, 39.902, 8.403},
    {"a leg of 80 km", 39.9, 8.4, 40.5, 8.9},
    {"past the short-line reach", 39.9, 8.4, 42.0, 9.5},
    {"across the antimeridian", -16.0, 179.9, -16.1, -179.8},
    {"near a pole", 89.6, 10.0, 89.7, 100.0},
    {"across an ocean", 40.6, -73.8, 51.6, -0.5},
};

TEST(Geodesy, TheShortLineAndTheExactDistanceAgreeWithinAMicrometre) {
  for (const Line& row : kLines) {
    const double exact_m = geodesy::exactDistance_m(row.latitude1_deg, row.longitude1_deg,
                                                    row.latitude2_deg, row.longitude2_deg);
    EXPECT_GT(exact_m, 100.0) << row.name;
    EXPECT_NEAR(geodesy::shortLineDistance_m(row.latitude1_deg, row.longitude1_deg,
                                             row.latitude2_deg, row.longitude2_deg),
                exact_m, 1e-6)
        << row.name;
  }
}

TEST(Geodesy, ACoordinateIsLongitudeThenLatitude) {
  kv::wen::qel::Coordinate origin;
  origin.x = 0.0;
  origin.y = 0.0;
  kv::wen::qel::Coordinate east = origin;
  east.x = 1.0;
  // A degree of the equator: the equatorial radius times a degree in radians.
  const double degreeOfEquator_m = geodesy::equatorialRadius_m() * std::numbers::pi / 180.0;
  EXPECT_NEAR(geodesy::exactDistance_m(origin, east), degreeOfEquator_m, 1e-6);
  EXPECT_DOUBLE_EQ(geodesy::exactDistance_m(origin, east), geodesy::exactDistance_m(0, 0, 0, 1));
}

TEST(Geodesy, APointReachedLiesBackAtItsDistanceAndAzimuth) {
  for (const Line& row : kLines) {
    const geodesy::Leg leg = geodesy::shortLineLeg(row.latitude1_deg, row.longitude1_deg,
                                                   row.latitude2_deg, row.longitude2_deg);
    const geodesy::Destination reached = geodesy::shortLineDestination(
        row.latitude1_deg, row.longitude1_deg, leg.departure_deg, leg.distance_m);
    EXPECT_NEAR(reached.latitude_deg, row.latitude2_deg, 1e-9) << row.name;
    EXPECT_NEAR(std::remainder(reached.longitude_deg - row.longitude2_deg, 360.0), 0.0, 1e-9)
        << row.name;
    EXPECT_NEAR(std::remainder(reached.azimuth_deg - leg.arrival_deg, 360.0), 0.0, 1e-7)
        << row.name;
  }
}

}  // namespace
}  // namespace ribbon::cli
