// PlannedRoute: makes the route the writers see (RouteTypes.h) from the host's planned route.
#pragma once

#include "RouteTypes.h"

#include <vector>

namespace kv::wen::msn {
class Route;
}

namespace ribbon::cli {

// Copies the host's planned route. A relative route (no following ran) flies every point at the
// target's relativeHeight above the take-off point: heights the line had are not used. Points a
// follow operation inserted belong to the stripe of the leg they lie on. A home position more
// than 10 km from the route's start is warned about. The first `feederPoints` points are a
// feeder leg from home: they fly at the height of the route's own first point, over their own
// terrain height when they carry one (else the first point's). PlanningError when
// the route is empty, names an unknown altitude frame, or has a point without the height its frame
// needs.
PlannedRoute makePlannedRoute(const kv::wen::msn::Route& route,
                              const std::vector<Coordinate>& plannedTargetLine,
                              const Settings& settings, GIntBig featureId, int feederPoints = 0);

// makePlannedRoute in two steps, so that the host's objects can be released in between: the
// first copies the host's route (PlanningError for an empty route or an unknown altitude
// frame); the second finishes the copy as makePlannedRoute does.
PlannedRoute copyPlannedRoute(const kv::wen::msn::Route& route,
                              const std::vector<Coordinate>& plannedTargetLine, GIntBig featureId);
void completePlannedRoute(PlannedRoute& planned, const Settings& settings, int feederPoints);

}  // namespace ribbon::cli
