// RouteEntry: where the planned route is entered, and the feeder leg from home, both through the
// host's own planning frame. A host planner whose route generation hands back the route already
// planned replans it with the chosen entry point (switchEnterPointByIndex: 0 its first waypoint,
// 1 its last, the route then flown backwards) and, on request, with the feeder from the plan's
// home position (replan's withFeeder, which calls planFeederRoute).
#pragma once

#include "RouteTypes.h"

#include "kv/wen/msn/SensorFootprint.h"
#include "kv/wen/qel/Coordinate.h"

#include <optional>
#include <string>

namespace kv::wen::msn {
class Plan;
class Target;
}  // namespace kv::wen::msn

namespace ribbon::cli {

enum class RouteStart { first, last, nearest };

struct RouteEntry {
  RouteStart start = RouteStart::first;
  bool feeder = false;  // a leg from the home position to the route's start
};

// How the route was entered: the feeder points now before its own first point, and whether it
// is flown backwards (entered at its last waypoint).
struct EnteredRoute {
  int feederPoints = 0;
  bool reversed = false;
};

// Re-enters the route of `plan` (planned over `target`) as `entry` asks; "nearest" enters at the
// end nearer `home` (geodesic distance). The route keeps its altitude frame.
EnteredRoute enterRoute(kv::wen::msn::Plan& plan, kv::wen::msn::Target& target,
                        const RouteEntry& entry,
                        const std::optional<kv::wen::qel::Coordinate>& home);

// A route flown backwards flies each stripe the other way, so a payload that looks to one side
// looks at the other side of the line. PlanningError, naming both figures, when `entered`, whose
// target line's coverage is `enteredCoverage`, images less of its target line than the same
// route flown forwards by more than one percent of the line; `option` is the choice that
// reversed it.
void checkReversedCoverage(const PlannedRoute& entered, const LineCoverage& enteredCoverage,
                           const std::string& option,
                           const kv::wen::msn::SensorFootprint& footprint, double relativeHeight_m,
                           unsigned coverageThreads);

}  // namespace ribbon::cli
