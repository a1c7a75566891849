// LinePlacer: placements against long and awkward lines identical to a scan over every segment,
// and the side and distance along of a point beside a straight line.
#include "route/LinePlacer.h"
#include "route/LocalProjection.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>
#include <random>
#include <string>

namespace ribbon::cli {
namespace {

using kv::wen::qel::Coordinate;

constexpr double latitude0_deg = 40.0;
constexpr double metresPerDegree = 111195.0;
constexpr double noValue = std::numeric_limits<double>::quiet_NaN();

Coordinate atMetres(double east_m, double north_m) {
  const double cosLatitude = std::cos(latitude0_deg * std::numbers::pi / 180.0);
  return {8.0 + east_m / (metresPerDegree * cosLatitude), latitude0_deg + north_m / metresPerDegree,
          noValue, noValue};
}

// A coast-like line running east: a long swell with short sharp wiggles and some noise, 10 m
// between vertices.
std::vector<Coordinate> wigglyLine(int vertexCount, unsigned seed) {
  std::mt19937 random(seed);
  std::normal_distribution<double> noise_m(0.0, 3.0);
  std::vector<Coordinate> line;
  for (int i = 0; i < vertexCount; ++i) {
    const double x = 10.0 * i;
    line.push_back(
        atMetres(x, 300.0 * std::sin(x / 500.0) + 150.0 * std::sin(x / 97.0) + noise_m(random)));
  }
  return line;
}

// What the placer must match: the nearest point over every segment in order, the first of
// least distance winning.
LinePlacement scanPlacement(const PlanePoint& p, const std::vector<PlanePoint>& plane) {
  LinePlacement best;
  double bestDistance = std::numeric_limits<double>::infinity();
  double before_m = 0.0;
  for (std::size_t i = 1; i < plane.size(); ++i) {
    const PlanePoint& a = plane[i - 1];
    const PlanePoint& b = plane[i];
    const double dx = b.x - a.x;
    const double dy = b.y - a.y;
    const double length2 = dx * dx + dy * dy;
    const double t =
        length2 > 0.0 ? std::clamp(((p.x - a.x) * dx + (p.y - a.y) * dy) / length2, 0.0, 1.0) : 0.0;
    const double distance = std::hypot(p.x - (a.x + t * dx), p.y - (a.y + t * dy));
    if (distance < bestDistance) {
      bestDistance = distance;
      const double cross = dx * (p.y - a.y) - dy * (p.x - a.x);
      best.side_m = cross >= 0.0 ? distance : -distance;
      best.along_m = before_m + t * std::sqrt(length2);
    }
    before_m += std::sqrt(length2);
  }
  return best;
}

TEST(LinePlacer, PlacesExactlyAsAScanOfEverySegment) {
  struct Row {
    std::string name;
    std::vector<Coordinate> line;
  };
  std::vector<Coordinate> doubledBack;  // out and back along itself: ties between segments
  for (int i = 0; i <= 40; ++i) doubledBack.push_back(atMetres(50.0 * i, 0.0));
  for (int i = 40; i >= 0; --i) doubledBack.push_back(atMetres(50.0 * i, 0.0));
  std::vector<Coordinate> repeated = wigglyLine(300, 3);  // repeated vertices: empty segments
  for (std::size_t i = 0; i < repeated.size(); i += 7)
    repeated.insert(repeated.begin() + i, repeated[i]);
  const std::vector<Row> rows = {
      {"two vertices", {atMetres(0, 0), atMetres(1000, 200)}},
      {"wiggly coast", wigglyLine(5000, 5)},
      {"doubled back", doubledBack},
      {"repeated vertices", repeated},
  };
  for (const Row& row : rows) {
    const LocalProjection projection = LocalProjection::around(row.line);
    std::vector<PlanePoint> plane;
    for (const Coordinate& vertex : row.line)
      plane.push_back(projection.project(vertex.x, vertex.y));
    LinePlacer placer(row.line);
    std::mt19937 random(99);
    std::uniform_real_distribution<double> east_m(-3000.0, 53000.0);
    std::uniform_real_distribution<double> north_m(-3000.0, 3000.0);
    for (int k = 0; k < 2000; ++k) {
      // Runs of near points, as a route gives, then a jump to a point far off the line.
      const Coordinate q = k % 50 == 49 ? atMetres(east_m(random) * 20.0, north_m(random) * 50.0)
                                        : atMetres(east_m(random), north_m(random));
      const LinePlacement got = placer.place(q.x, q.y);
      const LinePlacement want = scanPlacement(projection.project(q.x, q.y), plane);
      ASSERT_EQ(got.along_m, want.along_m) << row.name << ", point " << k;
      ASSERT_EQ(got.side_m, want.side_m) << row.name << ", point " << k;
    }
  }
}

TEST(LinePlacer, PlacesPointsAlongAndBesideTheLine) {
  const std::vector<Coordinate> line = {atMetres(0, 0), atMetres(4000, 0)};
  const LinePlacement left = placeOnLine(atMetres(1700, 100).x, atMetres(1700, 100).y, line);
  EXPECT_NEAR(left.side_m, 100.0, 1.0);
  EXPECT_NEAR(left.along_m, 1700.0, 20.0);
  EXPECT_NEAR(placeOnLine(atMetres(1700, -100).x, atMetres(1700, -100).y, line).side_m, -100.0,
              1.0);
}

}  // namespace
}  // namespace ribbon::cli
