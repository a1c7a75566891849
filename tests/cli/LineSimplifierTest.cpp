// LineSimplifier: distances to a geodesic checked against dense sampling of the geodesic, and
// simplification that keeps the ends and stays within its tolerance.
#include "LineSimplifier.h"

#include "GeodesicSampling.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>

namespace ribbon::cli {
namespace {

using kv::wen::qel::Coordinate;

Coordinate at(double lon, double lat) {
  Coordinate c;
  c.x = lon;
  c.y = lat;
  return c;
}

TEST(LineSimplifier, DistanceToAGeodesicAgreesWithSamplingIt) {
  struct Row {
    const char* name;
    Coordinate point;
    Coordinate a;
    Coordinate b;
  };
  const std::vector<Row> rows = {
      {"beside the middle of a short leg", at(8.005, 40.003), at(8.0, 40.0), at(8.01, 40.0)},
      {"beyond an end", at(7.99, 40.001), at(8.0, 40.0), at(8.01, 40.0)},
      {"on the leg", at(8.005, 40.0), at(8.0, 40.0), at(8.01, 40.0)},
      {"a long leg bowing away from the parallel", at(20.0, 60.5), at(0.0, 60.0), at(40.0, 60.0)},
      {"across the antimeridian", at(180.0, -16.9), at(179.5, -17.0), at(-179.5, -17.0)},
      {"a leg of no length", at(8.0, 40.01), at(8.0, 40.0), at(8.0, 40.0)},
  };
  for (const Row& row : rows) {
    const double sampled_m = test::sampledDistance_m(row.point, row.a, row.b);
    EXPECT_NEAR(distanceToGeodesic_m(row.point, row.a, row.b), sampled_m, 0.01 + 1e-6 * sampled_m)
        << row.name;
  }
}

TEST(LineSimplifier, KeepsTheEndsAndDropsOnlyWhatLiesWithinTheTolerance) {
  // A line east along 40 N that rises 2 km to a peak and falls back, with a wiggle of 50 m at
  // every other vertex.
  std::vector<Coordinate> line;
  for (int i = 0; i <= 20; ++i) {
    const double north_m = 2000.0 * (1.0 - std::abs(i - 10) / 10.0) + (i % 2 == 1 ? 50.0 : 0.0);
    line.push_back(at(8.0 + 0.01 * i, 40.0 + north_m / 111000.0));
  }
  struct Row {
    double tolerance_m;
    std::size_t kept;
  };
  for (const Row& row : {Row{0.0, 21}, Row{10.0, 21}, Row{100.0, 3}, Row{5000.0, 2}}) {
    const SimplifiedLine simplified = simplifyLine(line, row.tolerance_m);
    EXPECT_EQ(simplified.vertices.size(), row.kept) << row.tolerance_m;
    EXPECT_EQ(simplified.vertices.front().x, line.front().x);
    EXPECT_EQ(simplified.vertices.back().x, line.back().x);
    EXPECT_LE(simplified.largestDeviation_m, row.tolerance_m + 1e-9) << row.tolerance_m;
  }
}

}  // namespace
}  // namespace ribbon::cli
