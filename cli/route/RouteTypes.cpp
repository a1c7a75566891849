/*
 * Gives the route's enums their text names and holds small checks on longitudes and heights.
 */
#include "RouteTypes.h"

#include <algorithm>
#include <cmath>

namespace ribbon::cli {

const char* kindName(WaypointKind kind) {
  switch (kind) {
    case WaypointKind::preturn:
      return "preturn";
    case WaypointKind::repeat:
      return "repeat";
    case WaypointKind::action:
      return "action";
    case WaypointKind::waypoint:
      return "waypoint";
    case WaypointKind::feeder:
      return "feeder";
  }
  // Reached only by a value outside the enumerators, which is named as a plain waypoint.
  return "waypoint";
}

const char* frameName(AltitudeFrame frame) {
  switch (frame) {
    case AltitudeFrame::relative:
      return "relative";
    case AltitudeFrame::absolute:
      return "absolute";
    case AltitudeFrame::terrain:
      return "terrain";
  }
  return "relative";
}

double normalLongitude_deg(double longitude_deg) {
  // Values already within 180 degrees, and those not finite, pass unchanged, so 180 stays 180; 270
  // becomes -90.
  if (!std::isfinite(longitude_deg) || std::abs(longitude_deg) <= 180.0) return longitude_deg;
  return std::remainder(longitude_deg, 360.0);  // exact, within [-180, 180]
}

// One height that is not finite makes this false; a route without waypoints gives true.
bool routeHasHeights(const PlannedRoute& route) {
  return std::all_of(route.waypoints.begin(), route.waypoints.end(),
                     [](const RouteWaypoint& point) { return std::isfinite(point.height_m); });
}

bool targetHasHeights(const PlannedRoute& route) {
  return std::all_of(route.targetLine.begin(), route.targetLine.end(),
                     [](const Coordinate& vertex) { return std::isfinite(vertex.z); });
}

}  // namespace ribbon::cli
