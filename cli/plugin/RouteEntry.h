// RouteEntry: where the planned route is entered, and the feeder leg from home, both through the
// host's own planning frame. A host planner whose route generation hands back the route already
// planned replans it with the chosen entry point (switchEnterPointByIndex: 0 its first waypoint,
// 1 its last, the route then flown backwards) and, on request, with the feeder from the plan's
// home position (replan's withFeeder, which calls planFeederRoute).
#pragma once

#include "kv/wen/qel/Coordinate.h"

#include <optional>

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

}  // namespace ribbon::cli
