// PlannedRoute: makes the route the writers see (RouteTypes.h) from the host's planned route.
#pragma once

#include "RouteTypes.h"

#include <vector>

namespace kv::wen::msn {
class Route;
class Target;
}  // namespace kv::wen::msn

namespace ribbon::cli {

// Where the host's route came from: the result of the ribbon builder the planner flew
// (Builder::lastResultOver of the plan's target; null when none is known, and then no point
// belongs to a stripe), and how the host entered it: `feederPoints` points of a feeder leg from
// home before the planner's own first point, which are flown backwards when `reversed`.
struct RouteOrigin {
  const kv::wen::msn::Target* ribbon = nullptr;
  int feederPoints = 0;
  bool reversed = false;
};

// Copies the host's planned route. A relative route (no following ran) flies every point at the
// target's relativeHeight above the take-off point: heights the line had are not used. Each
// point's stripe comes from the ribbon (RouteStripes.h). A home position more than 10 km from
// the route's start is warned about. The feeder points fly at the height of the route's own first
// point, over their own terrain height when they carry one (else the first point's).
// PlanningError when the route is empty or has nothing after its feeder leg, names an unknown
// altitude frame, has a point without the height its frame needs, or does not follow the
// ribbon's stripes.
PlannedRoute makePlannedRoute(const kv::wen::msn::Route& route,
                              const std::vector<Coordinate>& plannedTargetLine,
                              const Settings& settings, GIntBig featureId,
                              const RouteOrigin& origin = {});

// makePlannedRoute in two steps, so that the host's objects can be released in between: the
// first copies the host's route and its stripes; the second finishes the copy as
// makePlannedRoute does.
PlannedRoute copyPlannedRoute(const kv::wen::msn::Route& route,
                              const std::vector<Coordinate>& plannedTargetLine, GIntBig featureId,
                              const RouteOrigin& origin = {});
void completePlannedRoute(PlannedRoute& planned, const Settings& settings);

}  // namespace ribbon::cli
