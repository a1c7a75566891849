// RouteSummary: the route's length, flight time and aim distances are geodesic on WGS84 wherever
// the route flies: short legs, long legs, legs across the antimeridian and near a pole, repeated
// points. GeographicLib's general solution, summed here leg by leg, is the reference.
#include "route/RouteSummary.h"

#include <gtest/gtest.h>
#include <GeographicLib/Geodesic.hpp>

#include <algorithm>
#include <vector>

namespace ribbon::cli {
namespace {

// Longitude comes first here, as in the rows of the table below, while GeographicLib takes
// latitude first. referenceDistance_m makes the swap.
struct Point {
  double longitude_deg;
  double latitude_deg;
};

// This overload of Inverse solves for the distance alone. It accepts longitudes on either side of
// ±180 and takes the short way round, so legs across the antimeridian need no special case here.
double referenceDistance_m(const Point& from, const Point& to) {
  double distance_m = 0.0;
  GeographicLib::Geodesic::WGS84().Inverse(from.latitude_deg, from.longitude_deg, to.latitude_deg,
                                           to.longitude_deg, distance_m);
  return distance_m;
}

// A route through `points`, each aimed at the point `aimOffset` away from it.
PlannedRoute routeThrough(const std::vector<Point>& points, const Point& aimOffset) {
  PlannedRoute route;
  // The flight time expected below divides by the same 50 m/s, so the two numbers must change
  // together.
  route.vehicle.cruiseSpeed_mps = 50.0;
  for (const Point& point : points) {
    RouteWaypoint waypoint;
    waypoint.longitude_deg = point.longitude_deg;
    waypoint.latitude_deg = point.latitude_deg;
    waypoint.kind = WaypointKind::action;
    waypoint.stripe = 0;
    waypoint.targetPointIndex = 0;
    Coordinate target;
    // The sum is deliberately left unwrapped: 179.999 + 0.005 gives 180.004. The reference target
    // in the test is built by the same sum, so both sides measure to the same place.
    target.x = point.longitude_deg + aimOffset.longitude_deg;
    target.y = point.latitude_deg + aimOffset.latitude_deg;
    // Every waypoint gets a target, which is why the test expects aimedPoints to equal the number
    // of points, even in the row where the offset is zero and each aim distance is 0.
    waypoint.targetPoint = target;
    route.waypoints.push_back(waypoint);
  }
  return route;
}

TEST(RouteSummary, LengthAndAimDistancesAreTheGeodesicOnesWhereverTheRouteFlies) {
  struct Row {
    const char* name;
    std::vector<Point> points;
    Point aimOffset;
  };
  const Row rows[] = {
      {"short legs at mid latitude",
       {{8.0, 39.0}, {8.0001, 39.0002}, {8.0003, 39.0001}, {8.01, 39.02}, {8.02, 39.0}},
       {0.02, 0.01}},
      {"legs across the antimeridian",
       {{179.999, -40.0}, {-179.999, -40.0001}, {-179.99, -40.01}, {179.98, -40.0}},
       {0.005, -0.005}},
      {"near the north pole, where the general solution serves",
       {{20.0, 89.6}, {60.0, 89.7}, {140.0, 89.8}, {-100.0, 89.9}},
       {1.0, -0.05}},
      {"legs and aims longer than 100 km",
       {{0.0, 0.0}, {1.5, 0.2}, {3.0, -0.5}, {10.0, 5.0}},
       {1.2, 0.3}},
      {"repeated points add nothing",
       {{8.0, 39.0}, {8.0, 39.0}, {8.001, 39.001}, {8.001, 39.001}},
       {0.0, 0.0}},
  };
  for (const Row& row : rows) {
    const RouteSummary summary = summarize(routeThrough(row.points, row.aimOffset));
    double length_m = 0.0;
    std::vector<double> aims_m;
    for (std::size_t i = 0; i < row.points.size(); ++i) {
      // A route of n points has n - 1 legs, so the first point adds an aim but no leg.
      if (i > 0) length_m += referenceDistance_m(row.points[i - 1], row.points[i]);
      const Point target{row.points[i].longitude_deg + row.aimOffset.longitude_deg,
                         row.points[i].latitude_deg + row.aimOffset.latitude_deg};
      aims_m.push_back(referenceDistance_m(row.points[i], target));
    }
    // Both the median and the maximum are read by position, so the distances must be sorted first.
    std::sort(aims_m.begin(), aims_m.end());
    EXPECT_NEAR(summary.length_m, length_m, 1e-6) << row.name;
    // A length off by 1e-6 m changes the time by 2e-8 s at 50 m/s, so 1e-7 s is a little looser
    // than the length check.
    EXPECT_NEAR(summary.flightTime_s, length_m / 50.0, 1e-7) << row.name;
    // Index size / 2 is the middle of five distances, and the upper of the two middle ones for
    // four: index 2 in both cases. The median is not averaged for an even count.
    EXPECT_NEAR(summary.aimDistanceMedian_m, aims_m[aims_m.size() / 2], 1e-6) << row.name;
    EXPECT_NEAR(summary.aimDistanceMax_m, aims_m.back(), 1e-6) << row.name;
    EXPECT_EQ(summary.aimedPoints, static_cast<int>(row.points.size())) << row.name;
  }
}

}  // namespace
}  // namespace ribbon::cli
