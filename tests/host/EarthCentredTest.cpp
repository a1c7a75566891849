/*
 * Compares ellipsoidPoint and localFrame with GeographicLib's WGS84 geocentric conversion at
 * height zero. Each row's angles go through sinCosDegrees first, so that function's accuracy is
 * tested along with the two conversions.
 */
#include "qel/EarthCentred.h"

#include <kv/wen/qel/DegreeTrig.h>

#include <gtest/gtest.h>
#include <GeographicLib/Geocentric.hpp>

#include <sstream>
#include <string>
#include <vector>

namespace {

using kv::wen::qel::earth::ellipsoidPoint;
using kv::wen::qel::earth::kEquatorialRadius_m;
using kv::wen::qel::earth::LocalFrame;
using kv::wen::qel::earth::localFrame;
using kv::wen::qel::earth::Vec3;

void expectNear(const Vec3& actual, double x, double y, double z, double tolerance,
                const std::string& what) {
  EXPECT_NEAR(actual.x, x, tolerance) << what;
  EXPECT_NEAR(actual.y, y, tolerance) << what;
  EXPECT_NEAR(actual.z, z, tolerance) << what;
}

// The positions and local frames agree with GeographicLib's Earth-centred conversion (whose
// rotation matrix has east, north and up as its columns) at the equator, the poles, the
// antimeridian and points between.
TEST(EarthCentred, PositionsAndFramesAreGeographicLibs) {
  struct Row {
    double latitude_deg, longitude_deg;
  };
  // The last longitude, 540, is a full turn beyond 180 and checks that angles outside the usual
  // range still work. At the poles the longitude still decides where east and north point.
  const Row rows[] = {{0.0, 0.0},  {0.0, 90.0},    {90.0, 0.0},     {-90.0, 45.0},
                      {44.4, 8.9}, {-33.9, 151.2}, {12.0, -179.99}, {-60.0, 540.0}};
  const GeographicLib::Geocentric& earth = GeographicLib::Geocentric::WGS84();
  for (const Row& row : rows) {
    double sinLat = 0.0, cosLat = 0.0, sinLon = 0.0, cosLon = 0.0;
    kv::wen::qel::sinCosDegrees(row.latitude_deg, sinLat, cosLat);
    kv::wen::qel::sinCosDegrees(row.longitude_deg, sinLon, cosLon);
    double x = 0.0, y = 0.0, z = 0.0;
    // Forward fills the rotation matrix only when the vector already has nine elements.
    std::vector<double> m(9);
    earth.Forward(row.latitude_deg, row.longitude_deg, 0.0, x, y, z, m);
    std::ostringstream name;
    name << "at " << row.latitude_deg << ", " << row.longitude_deg;
    const Vec3 point = ellipsoidPoint(sinLat, cosLat, sinLon, cosLon);
    // ellipsoidPoint gives positions in units of the equatorial radius, so the metres are divided
    // by it; 1e-15 is then about 6 nanometres.
    expectNear(point, x / kEquatorialRadius_m, y / kEquatorialRadius_m, z / kEquatorialRadius_m,
               1e-15, name.str() + " position");
    const LocalFrame frame = localFrame(sinLat, cosLat, sinLon, cosLon);
    // The matrix is stored row by row, so a column is read in steps of three: 0, 3, 6 for east.
    expectNear(frame.east, m[0], m[3], m[6], 1e-15, name.str() + " east");
    expectNear(frame.north, m[1], m[4], m[7], 1e-15, name.str() + " north");
    expectNear(frame.up, m[2], m[5], m[8], 1e-15, name.str() + " up");
  }
}

}  // namespace
