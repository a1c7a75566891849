// FeaturePlan: one feature's line planned into its route, as ribbon-plan plans it: the line
// generalised with target.simplify (each candidate planned through the plug-in), planned through
// the plug-in's driver (plugin/HostPlan.h), the route entered and finished (altitudes, home), and
// with payload.fov its swaths and the target line's coverage measured. Every call works on its
// own objects, so calls on different threads do not share state.
#pragma once

#include "base/CliError.h"
#include "base/DiagnosticsCapture.h"
#include "base/PhaseTimes.h"
#include "coverage/Coverage.h"
#include "coverage/Swaths.h"
#include "input/Settings.h"
#include "input/TargetReader.h"
#include "plugin/RouteEntry.h"
#include "route/PlannedRoute.h"

#include <cpl_port.h>

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

namespace kv::wen::msn {
class PlannerDriver;
}

namespace ribbon::cli {

struct FeatureResult {
  GIntBig featureId = -1;
  ExitStatus status = ExitStatus::planned;
  std::optional<PlannedRoute> route;        // set when planned
  std::string message;                      // why it was not planned
  std::vector<DiagnosticLine> diagnostics;  // the lines sent through GDAL while planning
  std::string consoleTrace;                 // what the plug-in wrote to std::cout
  // "plan" (the plug-in's replan), "route" (the host's objects set up, the route entered and
  // copied out of them with each point's stripe from the builder's result, and they released;
  // the line's generalisation with the plans that rank its candidates), "stripes" (the copy
  // finished: the altitudes and home set) and "coverage" (the swaths and their coverage).
  PhaseTimes times;
  bool reversed = false;  // the route was entered at its last waypoint
};

// What the payload images along a planned route: its swaths and what they cover.
struct RouteImaging {
  std::vector<Swath> swaths;
  RouteCoverage coverage;
};

// Plans `line`. A "[Failure]" or "[Fatal]" line from the plug-in, an exception from the host or
// the plug-in, or an empty route make the result planningFailed with the plug-in's message.
// The planned route is then entered as `entry` asks (RouteEntry.h), and with payload.fov gets
// its swaths and the target line's coverage (Swaths.h, Coverage.h). The console trace is caught
// only while a ConsoleCapture lives. The diagnostics hold every line with `keepDebugLines`,
// else only failures, GDAL's warnings and errors. The coverage is measured on at most
// `coverageThreads` threads (0: one per core).
FeatureResult planFeature(kv::wen::msn::PlannerDriver& driver, const Settings& settings,
                          const TargetLine& line, const RouteEntry& entry = {},
                          bool keepDebugLines = true, unsigned coverageThreads = 0);

// planFeature in steps, so that other work on the route can run while its coverage is measured.
// planFeatureRoute plans and enters the route as planFeature does, without swaths and coverage.
// imageRoute measures the swaths and coverage of its planned route with payload.fov (none
// without, or without a route), and checks a route entered at its last waypoint as planFeature
// does; it only reads the route. PlanningError, with the message planFeature gives, when the
// check or the measuring fails. adoptImaging gives the route the swaths and coverage, and puts
// the warning of a coverage that could not be measured at `warningIndex` of its warnings.
FeatureResult planFeatureRoute(kv::wen::msn::PlannerDriver& driver, const Settings& settings,
                               const TargetLine& line, const RouteEntry& entry, bool keepDebugLines,
                               unsigned coverageThreads);
std::optional<RouteImaging> imageRoute(const FeatureResult& result, const Settings& settings,
                                       const RouteEntry& entry, unsigned coverageThreads);
void adoptImaging(PlannedRoute& route, RouteImaging imaging, std::size_t warningIndex);

}  // namespace ribbon::cli
