// Stripes of long routes and placement against long lines: the same assignment rule at every
// size, and placements identical to a scan over every segment.
#include "CliError.h"
#include "LinePlacer.h"
#include "LocalProjection.h"
#include "RouteStripes.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>
#include <string>

namespace ribbon::cli {
namespace {

constexpr double latitude0_deg = 40.0;
constexpr double metresPerDegree = 111195.0;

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

// The stripe points of a ribbon flown without corner routes: stripe s is the line shifted left
// by (s - 7.5) x 100 m (along each vertex's normal in the plane), flown east for even s and
// west for odd s. Every stripe point is an action point.
std::vector<RouteWaypoint> ribbonOver(const std::vector<Coordinate>& line, int stripes) {
  const LocalProjection projection = LocalProjection::around(line);
  std::vector<PlanePoint> plane;
  for (const Coordinate& vertex : line) plane.push_back(projection.project(vertex.x, vertex.y));
  std::vector<RouteWaypoint> route;
  for (int s = 0; s < stripes; ++s) {
    const double offset_m = (s - (stripes - 1) / 2.0) * 100.0;
    const int n = static_cast<int>(line.size());
    for (int k = 0; k < n; ++k) {
      const int i = s % 2 == 0 ? k : n - 1 - k;
      const PlanePoint& before = plane[static_cast<std::size_t>(std::max(i - 1, 0))];
      const PlanePoint& after = plane[static_cast<std::size_t>(std::min(i + 1, n - 1))];
      const double dx = after.x - before.x;
      const double dy = after.y - before.y;
      const double length = std::hypot(dx, dy);
      const PlanePoint& at = plane[static_cast<std::size_t>(i)];
      const double cosLatitude = std::cos(latitude0_deg * std::numbers::pi / 180.0);
      // Metres of the plane back to degrees about the projection's centre (the line's middle).
      const double east_m = at.x - dy / length * offset_m;
      const double north_m = at.y + dx / length * offset_m;
      RouteWaypoint point;
      point.longitude_deg =
          line[static_cast<std::size_t>(i)].x + (east_m - at.x) / (metresPerDegree * cosLatitude);
      point.latitude_deg = line[static_cast<std::size_t>(i)].y + (north_m - at.y) / metresPerDegree;
      point.kind = WaypointKind::action;
      point.actionType = 1;
      route.push_back(point);
    }
  }
  return route;
}

// 16 stripes of 24 000 points: far more (boundary, stripe) pairs than a quadratic search could
// afford, with outer stripes over wiggles tighter than their offset, so that the side offset
// of their points jumps as their nearest point moves between wiggles.
TEST(RouteStripes, SixteenStripesOverALongWigglyLineAreFoundWhole) {
  const std::vector<Coordinate> line = wigglyLine(24000, 12);
  std::vector<RouteWaypoint> route = ribbonOver(line, 16);
  ASSERT_EQ(assignStripes(route, line, 16), 16);
  // Each stripe is one run that begins within one short wiggle (61 points) of where the flight
  // turns: near a turn, points of the outer stripes may lie behind their neighbours along the
  // line.
  const std::size_t perStripe = line.size();
  for (std::size_t i = 1; i < route.size(); ++i) {
    ASSERT_GE(route[i].stripe, route[i - 1].stripe) << "point " << i;
    ASSERT_LE(route[i].stripe, route[i - 1].stripe + 1) << "point " << i;
    if (route[i].stripe == route[i - 1].stripe) continue;
    const std::size_t turn = static_cast<std::size_t>(route[i].stripe) * perStripe;
    EXPECT_LE(std::max(i, turn) - std::min(i, turn), 61U)
        << "stripe " << route[i].stripe << " begins at point " << i << ", the turn is at " << turn;
  }
}

TEST(RouteStripes, ASplitTooLargeToSearchIsAPlanningError) {
  const std::vector<Coordinate> line = {atMetres(0, 0), atMetres(30000, 0)};
  std::vector<RouteWaypoint> route(30000);
  for (std::size_t i = 0; i < route.size(); ++i) {
    const Coordinate at = atMetres(static_cast<double>(i), 10.0);
    route[i].longitude_deg = at.x;
    route[i].latitude_deg = at.y;
    route[i].kind = WaypointKind::action;
    route[i].actionType = 1;
  }
  try {
    assignStripes(route, line, 10000);
    FAIL() << "10000 stripes over 30000 points were split";
  } catch (const PlanningError& error) {
    EXPECT_NE(std::string(error.what()).find("30000 stripe points into 10000 stripes"),
              std::string::npos)
        << error.what();
  }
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

}  // namespace
}  // namespace ribbon::cli
