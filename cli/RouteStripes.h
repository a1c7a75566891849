// RouteStripes: finds which stripe of the ribbon each waypoint of a planned route belongs to.
// The route does not say where one stripe ends and the next begins, but its geometry does:
// every stripe is the target line shifted sideways by a multiple of the route spacing. Walking
// the route in order, the side offset of each stripe point (action and repeat points; every
// point that is not a loop point when the route has none) from the target line is measured;
// a new stripe begins where it jumps by more than half the separation between neighbouring
// stripes. Loop points belong to the stripe being flown; other points (corner routes) lie
// between stripes and get stripe -1.
#pragma once

#include "PlannedRoute.h"

#include <vector>

namespace ribbon::cli {

// Sets each waypoint's `stripe` and returns the number of stripes. `separation_m` is the least
// side distance between two stripes; zero or less puts every stripe point in one stripe.
int assignStripes(std::vector<RouteWaypoint>& waypoints, const std::vector<Coordinate>& targetLine,
                  double separation_m);

// Signed side distance in metres of a point from a polyline (positive to the left of its
// direction), in a local equirectangular projection; 0 for a polyline of fewer than two points.
double sideOffset_m(double longitude_deg, double latitude_deg,
                    const std::vector<Coordinate>& line);

}  // namespace ribbon::cli
