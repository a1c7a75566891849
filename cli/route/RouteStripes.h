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
// split with the larger side step). The same rule holds at every size: placing a point costs
// about the logarithm of the line's length and the split search is linear in the points for
// each stripe. Loop points belong to the stripe being flown; the other points
// lie between stripes and get stripe -1.
#pragma once

#include "RouteTypes.h"

#include <vector>

namespace ribbon::cli {

// Sets each waypoint's `stripe` and returns the number of stripes found. `expectedStripes` is
// the number of stripes planned. The split search keeps 4 bytes per stripe point and stripe:
// PlanningError when that would exceed 1 GiB (thousands of stripes without corner routes).
int assignStripes(std::vector<RouteWaypoint>& waypoints, const std::vector<Coordinate>& targetLine,
                  int expectedStripes);

}  // namespace ribbon::cli
