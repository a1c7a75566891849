// The tracker's stripe check against points planted just off and just within the tolerance, over
// legs of many lengths, latitudes and azimuths, with offsets up to and beyond the quick measure's
// reach: its verdict is the geodesic measurement's every time.
#include "StripeCheck.h"
#include "StripeCorners.h"

#include <gtest/gtest.h>
#include <GeographicLib/Geocentric.hpp>
#include <GeographicLib/Geodesic.hpp>

#include <random>
#include <sstream>
#include <stdexcept>

namespace stripe_test {
namespace {

using kv::wen::msn::stripe::checkStripe;
using kv::wen::msn::stripe::Corner;
using kv::wen::msn::stripe::CornerMaker;
using kv::wen::msn::stripe::Ecef;
using kv::wen::msn::stripe::ecefNear;
using kv::wen::msn::stripe::LatLon;
using kv::wen::msn::stripe::LegFrames;
using kv::wen::msn::stripe::StripeLine;
using kv::wen::msn::stripe::stripeTolerance_m;

const GeographicLib::Geodesic& geodesic() { return GeographicLib::Geodesic::WGS84(); }

struct Case {
  double latitude_deg;
  double azimuth_deg;
  double legLength_m;
  double along_m;   // the foot, from the leg's start
  double offset_m;  // signed, positive to the left
};

std::string describe(const Case& c, double miss_m) {
  std::ostringstream text;
  text.precision(10);
  text << "latitude " << c.latitude_deg << ", azimuth " << c.azimuth_deg << ", leg "
       << c.legLength_m << " m, foot at " << c.along_m << " m, offset " << c.offset_m
       << " m, planted " << miss_m << " m off";
  return text.str();
}

// Whether the check passes a one-leg stripe whose end point lies |offset| + miss from the leg
// (on the offset's side), its foot where the case says.
bool passes(const Case& c, double miss_m) {
  kv::wen::qel::Coordinate start;
  start.x = 10.0;
  start.y = c.latitude_deg;
  kv::wen::qel::Coordinate end = start;
  geodesic().Direct(start.y, start.x, c.azimuth_deg, c.legLength_m, end.y, end.x);
  const StripeLine line({start, end});
  const LegFrames frames(line);
  double footLatitude = 0.0, footLongitude = 0.0, footAzimuth = 0.0;
  geodesic().Direct(start.y, start.x, c.azimuth_deg, c.along_m, footLatitude, footLongitude,
                    footAzimuth);
  const double side = c.offset_m >= 0.0 ? 1.0 : -1.0;
  Corner corner;
  corner.legIn = 0;
  corner.alongIn_m = c.along_m;
  corner.vertex = 1;
  geodesic().Direct(footLatitude, footLongitude, footAzimuth - 90.0 * side,
                    std::fabs(c.offset_m) + miss_m, corner.arrival.latitude_deg,
                    corner.arrival.longitude_deg);
  corner.departure = corner.arrival;
  try {
    checkStripe(line, frames, {corner}, c.offset_m);
    return true;
  } catch (const std::runtime_error& error) {
    EXPECT_NE(std::string(error.what()).find("target vertex 1"), std::string::npos) << error.what();
    return false;
  }
}

TEST(StripeCheck, PassesPointsJustWithinAndFailsPointsJustOff) {
  std::mt19937 random(2024);
  std::uniform_real_distribution<double> latitude_deg(-85.0, 85.0);
  std::uniform_real_distribution<double> azimuth_deg(-180.0, 180.0);
  std::uniform_real_distribution<double> unit(0.0, 1.0);
  std::vector<Case> cases;
  for (int k = 0; k < 1500; ++k) {
    Case c;
    c.latitude_deg = latitude_deg(random);
    c.azimuth_deg = azimuth_deg(random);
    c.legLength_m = 10.0 * std::pow(3000.0, unit(random));  // 10 m to 30 km
    // Feet near either end, or anywhere on the leg, or just beyond its ends.
    c.along_m = (k % 3 == 0   ? unit(random)
                 : k % 3 == 1 ? 1.0 + 0.01 * (unit(random) - 0.5)
                              : 0.01 * (unit(random) - 0.5)) *
                c.legLength_m;
    // Offsets of 10 m to 20 km either side: within the quick measure's reach and beyond it.
    c.offset_m = (unit(random) < 0.5 ? -1.0 : 1.0) * 10.0 * std::pow(2000.0, unit(random));
    cases.push_back(c);
  }
  for (const Case& c : cases) {
    const double tolerance_m = stripeTolerance_m(c.offset_m);
    for (const double miss_m : {tolerance_m - 2e-4, -(tolerance_m - 2e-4)}) {
      EXPECT_TRUE(passes(c, miss_m)) << describe(c, miss_m);
    }
    for (const double miss_m : {tolerance_m + 2e-4, -(tolerance_m + 2e-4), 1.0}) {
      EXPECT_FALSE(passes(c, miss_m)) << describe(c, miss_m);
    }
  }
}

// A clipped corner's point lies kMitreLimit x |offset| from its apex.
TEST(StripeCheck, MeasuresAClippedPointFromItsApex) {
  for (const double offset_m : {-4000.0, -300.0, 50.0, 1500.0, 12000.0}) {
    const double tolerance_m = stripeTolerance_m(offset_m);
    kv::wen::qel::Coordinate start;
    start.x = 8.0;
    start.y = 40.0;
    kv::wen::qel::Coordinate end = start;
    geodesic().Direct(start.y, start.x, 60.0, 800.0, end.y, end.x);
    const StripeLine line({start, end});
    const LegFrames frames(line);
    for (const double miss_m : {0.0, tolerance_m - 2e-4, tolerance_m + 2e-4, -tolerance_m - 2e-4}) {
      Corner corner;
      corner.clipped = true;
      corner.pulledIn = true;
      corner.vertex = 1;
      corner.apex = LatLon{end.y, end.x};
      geodesic().Direct(end.y, end.x, 150.0, 2.0 * std::fabs(offset_m) + miss_m,
                        corner.arrival.latitude_deg, corner.arrival.longitude_deg);
      corner.departure = corner.arrival;
      const bool within = std::fabs(miss_m) <= tolerance_m;
      if (within) {
        EXPECT_NO_THROW(checkStripe(line, frames, {corner}, offset_m))
            << "offset " << offset_m << ", planted " << miss_m << " m off";
      } else {
        EXPECT_THROW(checkStripe(line, frames, {corner}, offset_m), std::runtime_error)
            << "offset " << offset_m << ", planted " << miss_m << " m off";
      }
    }
  }
}

// A clipped corner made at a vertex lies on the bisector: the same point turned off it about
// the vertex, still twice the offset away, is refused.
TEST(StripeCheck, AClippedPointOffTheBisectorIsRefused) {
  kv::wen::qel::Coordinate start;
  start.x = 8.0;
  start.y = 40.0;
  kv::wen::qel::Coordinate vertex = start;
  kv::wen::qel::Coordinate end = start;
  geodesic().Direct(start.y, start.x, 90.0, 3000.0, vertex.y, vertex.x);
  geodesic().Direct(vertex.y, vertex.x, 240.0, 3000.0, end.y, end.x);  // a 150 degree turn
  const StripeLine line({start, vertex, end});
  const LegFrames frames(line);
  for (const double offset_m : {300.0, 1500.0}) {  // the outer side of the right turn
    Corner clipped = CornerMaker(line, offset_m).unplacedAt(0);
    CornerMaker::place(clipped);
    ASSERT_TRUE(clipped.clipped) << offset_m;
    EXPECT_NO_THROW(checkStripe(line, frames, {clipped}, offset_m)) << offset_m;
    double apart_m = 0.0, azimuth_deg = 0.0, arrival_deg = 0.0;
    geodesic().Inverse(vertex.y, vertex.x, clipped.arrival.latitude_deg,
                       clipped.arrival.longitude_deg, apart_m, azimuth_deg, arrival_deg);
    Corner turned = clipped;
    geodesic().Direct(vertex.y, vertex.x, azimuth_deg + 5.0, apart_m, turned.arrival.latitude_deg,
                      turned.arrival.longitude_deg);
    turned.departure = turned.arrival;
    EXPECT_THROW(checkStripe(line, frames, {turned}, offset_m), std::runtime_error) << offset_m;
  }
}

// Points near a vertex are placed from its sines and cosines: they land where GeographicLib puts
// them, within the degree the shortcut covers, beyond it, across the antimeridian and with
// longitudes that run on past 180 degrees.
TEST(StripeCheck, PlacesPointsNearAVertexWhereGeographicLibDoes) {
  struct Row {
    double vertexLatitude_deg, vertexLongitude_deg, latitudeShift_deg, longitudeShift_deg;
  };
  const Row rows[] = {
      {44.4, 8.9, 0.0, 0.0},       {44.4, 8.9, 0.003, -0.004},  {-33.9, 151.2, 1.0, -1.0},
      {84.9, -179.99, -0.9, 0.02}, {0.0, 179.995, 0.001, 0.01}, {-60.0, 540.0, 0.5, 0.5},
      {12.0, -45.0, 1.5, 0.2},     {12.0, -45.0, 0.2, -30.0},   {-89.9, 10.0, 0.05, 0.7},
  };
  const GeographicLib::Geocentric& earth = GeographicLib::Geocentric::WGS84();
  for (const Row& row : rows) {
    kv::wen::qel::Coordinate start;
    start.x = row.vertexLongitude_deg;
    start.y = row.vertexLatitude_deg;
    kv::wen::qel::Coordinate end = start;
    end.y += start.y > 0.0 ? -0.01 : 0.01;
    const LegFrames frames(StripeLine({start, end}));
    const LatLon point{row.vertexLatitude_deg + row.latitudeShift_deg,
                       row.vertexLongitude_deg + row.longitudeShift_deg};
    const Ecef placed = ecefNear(frames.start(0), point);
    double x = 0.0, y = 0.0, z = 0.0;
    earth.Forward(point.latitude_deg, point.longitude_deg, 0.0, x, y, z);
    std::ostringstream rowText;
    rowText << "vertex " << row.vertexLatitude_deg << ", " << row.vertexLongitude_deg << " shifted "
            << row.latitudeShift_deg << ", " << row.longitudeShift_deg;
    EXPECT_NEAR(placed.x, x, 1e-6) << rowText.str();
    EXPECT_NEAR(placed.y, y, 1e-6) << rowText.str();
    EXPECT_NEAR(placed.z, z, 1e-6) << rowText.str();
  }
}

}  // namespace
}  // namespace stripe_test
