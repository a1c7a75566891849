// HostPlan: plans one target line through the plug-in's driver, exactly as the host
// does: a host Planner carrying the planner settings, a Plan whose performer's vehicle carries
// the payload, and a Target holding the line and its settings, handed to the driver's
// pfnReplan(hostPlanner, plan, target, false, progress). Every call builds its own objects, so
// calls on different threads do not share state (the plug-in is single-threaded per call).
#pragma once

#include "base/DiagnosticsCapture.h"
#include "base/PhaseTimes.h"
#include "input/LineSimplifier.h"
#include "input/Settings.h"
#include "plugin/RouteEntry.h"
#include "route/PlannedRoute.h"

#include "kv/wen/qel/Coordinate.h"

#include <cpl_port.h>

#include <optional>
#include <vector>

namespace kv::wen::msn {
class PlannerDriver;
}

namespace ribbon::cli {

// The route the plug-in planned, copied out of the host's objects with each point's stripe,
// from the ribbon the host's builder made for the plan, and how it was entered.
struct HostPlan {
  PlannedRoute route;
  EnteredRoute entered;
};

// Plans the target line `vertices` of feature `featureId` and enters the route as `entry` asks
// (RouteEntry.h). PlanningError with the plug-in's first "[Failure]" or "[Fatal]" line that
// `capture` caught; what the host or the plug-in throws passes through. The host's objects are
// released on return, so that the route is finished and measured without them. `routeClock`,
// running, is stopped while the plug-in plans, which `times` gets as "plan"; it runs on through
// the rest of the call, the release included.
HostPlan planRoute(kv::wen::msn::PlannerDriver& driver, const Settings& settings,
                   const std::vector<kv::wen::qel::Coordinate>& vertices, GIntBig featureId,
                   const RouteEntry& entry, const DiagnosticsCapture& capture,
                   PhaseClock& routeClock, PhaseTimes& times);

// What flying `vertices` costs as the plug-in plans it with `settings`, entered at its first
// point: its pre-turn loops and length, or none when planning fails. Its diagnostics and
// console trace are dropped.
std::optional<FlightCost> flightCost(kv::wen::msn::PlannerDriver& driver, const Settings& settings,
                                     const std::vector<kv::wen::qel::Coordinate>& vertices);

}  // namespace ribbon::cli
