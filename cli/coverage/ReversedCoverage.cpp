/*
 * Rebuilds the forward route from a reversed one, measures how much of the target line it images,
 * and throws when the reversed route images noticeably less.
 */
#include "coverage/ReversedCoverage.h"

#include "base/CliError.h"
#include "coverage/Coverage.h"
#include "coverage/Swaths.h"
#include "route/RouteSummary.h"

#include <algorithm>
#include <optional>
#include <vector>

namespace ribbon::cli {

void checkReversedCoverage(const PlannedRoute& entered, const LineCoverage& enteredCoverage,
                           const std::string& option,
                           const kv::wen::msn::SensorFootprint& footprint, double relativeHeight_m,
                           unsigned coverageThreads) {
  PlannedRoute forwards;
  forwards.targetLine = entered.targetLine;
  forwards.frame = entered.frame;
  // Feeder waypoints are left out, so only the other kinds take part in the forward route's
  // swaths; the entered route itself stays unchanged.
  for (const RouteWaypoint& point : entered.waypoints) {
    if (point.kind != WaypointKind::feeder) forwards.waypoints.push_back(point);
  }
  std::reverse(forwards.waypoints.begin(), forwards.waypoints.end());
  const std::vector<Swath> swaths = routeSwaths(forwards, footprint, relativeHeight_m);
  // No corridor edges are passed, since only the target line's share is compared.
  const LineCoverage planned =
      measureCoverage(forwards.targetLine, swaths, std::nullopt, coverageThreads).targetLine;
  const double share = enteredCoverage.coveredShare();
  // Shares are fractions of the line: against 0.95 forwards, 0.945 reversed passes and 0.90
  // throws. A reversed route that images more than the forward one passes too.
  if (share >= planned.coveredShare() - 0.01) return;
  throw PlanningError(
      option +
      ": flown from its last waypoint, the route flies every stripe the other way, and "
      "the payload, looking to one side (payload.frameXRotation), looks away from the target "
      "line where it looked at it: " +
      formatShare(share) + " of the line imaged instead of " + formatShare(planned.coveredShare()) +
      " from its first waypoint. Enter it at its first "
      "(--start first), or reverse the target line to plan a route that begins at its other end");
}

}  // namespace ribbon::cli
