// RouteStripes: the stripe of the ribbon each waypoint of a planned route flies on, and the
// target vertex each stripe point was made from, read from what the host's ribbon builder made
// for the plan (Builder::lastResultOver), not from the route's shape.
//
// Every stripe the builder makes has one vertex per target vertex, in flight order, and the
// planner lays the stripes one after another: an action point on each stripe vertex (when it
// does not aim, a vertex that repeats the one before may be dropped), the vertex crossed again
// (a repeat point) after its pre-turn loop. So the route's action points are matched, in the
// order the planner laid them, to the stripes' vertices by their exact position. Loop points
// belong to the stripe being flown; points a follow operation inserted to the leg they lie on
// (its stripe, or none on a leg between stripes); corner-route and feeder points to none.
#pragma once

#include "route/PlannedRoute.h"

#include <vector>

namespace kv::wen::msn {
class Target;
}

namespace ribbon::cli {

// Sets `stripe` and `targetVertex` of every waypoint and returns the number of stripes.
// `ribbon` is the builder's result for the plan (its feature 0 the line it built over, feature 2
// the stripes in the order built); `waypoints` the route as flown, its kinds known and its
// feeder points marked, the planner's own points flown backwards when `reversed`. Stripes are
// numbered in flight order; a target vertex is an index into `plannedTargetLine`, the target
// line as the planner left it (the line built over, or that line reversed). Without stripes in
// `ribbon` every point gets -1 and 0 is returned. PlanningError when a stripe has not one point
// per target vertex or the planner's action points do not follow the stripes.
int assignStripes(std::vector<RouteWaypoint>& waypoints, const kv::wen::msn::Target& ribbon,
                  const std::vector<Coordinate>& plannedTargetLine, bool reversed);

}  // namespace ribbon::cli
