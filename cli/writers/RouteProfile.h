// RouteProfile: the height of a route against the distance flown, and the ground under it. The
// flight height is the planned height above sea level when the route has one (line and terrain
// following), else the altitude above the take-off point; it changes linearly with distance
// between waypoints. The samples lie along each leg's geodesic, about 4000 steps of equal length
// along the whole route, and at every waypoint. The ground under them comes from the elevation
// model, only for heights above sea level: the clearance is the flight height less the ground's.
#pragma once

#include "route/PlannedRoute.h"
#include "writers/TerrainGrid.h"

#include <optional>
#include <vector>

namespace ribbon::cli {

struct ProfileSample {
  double distance_m = 0.0;  // geodesic distance flown from the first waypoint
  double flight_m = 0.0;
  double ground_m = noValue;  // NaN without a model or outside it
  double longitude_deg = 0.0;
  double latitude_deg = 0.0;
};

// A stretch flown along one stripe: from its first waypoint to its last.
struct StripeSpan {
  int stripe = 0;
  double from_m = 0.0;
  double to_m = 0.0;
};

struct RouteProfile {
  bool aboveSeaLevel = false;  // else above the take-off point
  double length_m = 0.0;
  std::vector<ProfileSample> samples;  // in order, every waypoint among them
  std::vector<StripeSpan> stripes;
  std::optional<ProfileSample> lowestClearance;  // the sample of least flight - ground height
};

// The profile of `route` over `terrain` (terrainUnder(route); null without one).
RouteProfile routeProfile(const PlannedRoute& route, const TerrainGrid* terrain);
// The profile over the route's own elevation model, when it has one. PlanningError naming the
// file when it cannot be read.
RouteProfile routeProfileOver(const PlannedRoute& route);

}  // namespace ribbon::cli
