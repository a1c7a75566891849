// RouteStripes: finds which stripe of the ribbon each waypoint of a planned route belongs to.
// The route does not mark its stripes, but its shape does: the stripes are the target line
// shifted sideways, flown one after another in alternating directions along the line, joined
// by corner routes (plain waypoints) where the vehicle cannot turn between them.
//
// Stripe points are the action and repeat points (every point but loop points when the route
// has no action point). When the plain waypoints between stripe points form exactly one run
// fewer than the expected stripes, those runs are the joins. Otherwise the stripe points are
// split into the expected number of runs that best alternate forward and backward along the
// target line: each point is placed along the line at its nearest point, and the split
// maximises the distance travelled along the line in each run's direction (ties go to the
// split with the larger side step). For very large ribbons, where that search would be slow, a
// new stripe begins where a point's side offset from the line jumps by more than half the
// separation between stripes. Loop points belong to the stripe being flown; the other points
// lie between stripes and get stripe -1.
#pragma once

#include "PlannedRoute.h"

#include <vector>

namespace ribbon::cli {

// Sets each waypoint's `stripe` and returns the number of stripes found. `expectedStripes` is
// the number of stripes planned; `separation_m` the least side distance between two of them.
int assignStripes(std::vector<RouteWaypoint>& waypoints, const std::vector<Coordinate>& targetLine,
                  int expectedStripes, double separation_m);

// Where a point lies against a polyline, in a local equirectangular projection: the distance
// along the line to its nearest point, and its signed side distance (positive to the left of
// the line's direction), both in metres. Zero for a polyline of fewer than two points.
struct LinePlacement {
  double along_m = 0.0;
  double side_m = 0.0;
};
LinePlacement placeOnLine(double longitude_deg, double latitude_deg,
                          const std::vector<Coordinate>& line);

}  // namespace ribbon::cli
