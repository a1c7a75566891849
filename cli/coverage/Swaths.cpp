/*
 * Turns a route's waypoints into swaths, then shapes them for output. A swath holds two positions
 * and a band of offsets at each, copied without solving a geodesic. The swaths' order matters:
 * grouping compares neighbours and yields index ranges into the same vector, so a run is valid
 * only while that vector is unchanged. Corners are worked out per swath on request, and the closed
 * ring is those corners reordered.
 */
#include "coverage/Swaths.h"

#include "base/Geodesy.h"
#include "route/PlannedRoute.h"

#include <cmath>
#include <numbers>

namespace ribbon::cli {
namespace {

bool imagesFrom(const RouteWaypoint& point) {
  return point.stripe >= 0 && point.kind != WaypointKind::preturn;
}

Coordinate lonLat(double longitude_deg, double latitude_deg) {
  Coordinate point;
  point.x = longitude_deg;
  point.y = latitude_deg;
  return point;
}

// `across_m` to the right of `point` (left when negative), square to `azimuth_deg`.
Coordinate beside(const Coordinate& point, double azimuth_deg, double across_m) {
  const geodesy::Destination reached =
      geodesy::shortLineDestination(point.y, point.x, azimuth_deg + 90.0, across_m);
  // The remainder brings the longitude back to -180..180 when the offset crosses the antimeridian:
  // 180.5 becomes -179.5.
  return lonLat(std::remainder(reached.longitude_deg, 360.0), reached.latitude_deg);
}

// The leg's direction at its start, degrees clockwise from north, on a sphere: enough to tell
// how far a run has turned.
double roughAzimuth_deg(const Swath& swath) {
  const double toRadians = std::numbers::pi / 180.0;
  // Taking the short way round keeps a leg over the antimeridian right: from 179.9 to -179.9 is
  // 0.2 degrees east, not 359.8 west.
  const double east = std::remainder(swath.legEnd.x - swath.legStart.x, 360.0) *
                      std::cos(swath.legStart.y * toRadians);
  return std::atan2(east, swath.legEnd.y - swath.legStart.y) / toRadians;
}

}  // namespace

std::vector<SwathRun> swathRuns(const std::vector<Swath>& swaths) {
  std::vector<SwathRun> runs;
  double runAzimuth_deg = 0.0;
  for (std::size_t k = 0; k < swaths.size(); ++k) {
    const Swath& swath = swaths[k];
    const double azimuth_deg = roughAzimuth_deg(swath);
    // The first swath opens a run, so k - 1 is read only from the second on. Exact equality
    // suffices, as adjoining legs copy the same waypoint.
    const bool continues =
        !runs.empty() && runs.back().stripe == swath.stripe &&
        swaths[k - 1].legEnd.x == swath.legStart.x && swaths[k - 1].legEnd.y == swath.legStart.y &&
        std::abs(std::remainder(azimuth_deg - runAzimuth_deg, 360.0)) <= kStraightRun_deg;
    if (continues) {
      runs.back().last = k + 1;
    } else {
      runs.push_back({swath.stripe, k, k + 1});
      // Set only when a run opens, so slow bends add up: legs at 0, 20 and 40 degrees split before
      // the third.
      runAzimuth_deg = azimuth_deg;
    }
  }
  return runs;
}

std::array<Coordinate, 4> swathOutline(const Swath& swath) {
  const geodesy::Leg leg =
      geodesy::shortLineLeg(swath.legStart.y, swath.legStart.x, swath.legEnd.y, swath.legEnd.x);
  // A geodesic's azimuth changes along it, so each end is squared to its own.
  return {beside(swath.legStart, leg.departure_deg, swath.atStart.start_m),
          beside(swath.legEnd, leg.arrival_deg, swath.atEnd.start_m),
          beside(swath.legEnd, leg.arrival_deg, swath.atEnd.end_m),
          beside(swath.legStart, leg.departure_deg, swath.atStart.end_m)};
}

std::array<Coordinate, 5> swathRing(const Swath& swath) {
  const std::array<Coordinate, 4> corners = swathOutline(swath);
  return {corners[0], corners[3], corners[2], corners[1], corners[0]};
}

std::vector<Swath> routeSwaths(const PlannedRoute& route,
                               const kv::wen::msn::SensorFootprint& footprint,
                               double relativeHeight_m) {
  const auto heightAboveGround_m = [&](const RouteWaypoint& point) {
    return route.frame == AltitudeFrame::terrain ? point.altitude_m : relativeHeight_m;
  };
  std::vector<Swath> swaths;
  for (std::size_t i = 1; i < route.waypoints.size(); ++i) {
    const RouteWaypoint& from = route.waypoints[i - 1];
    const RouteWaypoint& to = route.waypoints[i];
    if (!imagesFrom(from) || !imagesFrom(to) || from.stripe != to.stripe) continue;
    // A repeated waypoint gives no direction; the next leg starts at the same position, so the run
    // carries on.
    if (from.longitude_deg == to.longitude_deg && from.latitude_deg == to.latitude_deg) continue;
    Swath swath;
    swath.stripe = from.stripe;
    swath.legStart = lonLat(from.longitude_deg, from.latitude_deg);
    swath.legEnd = lonLat(to.longitude_deg, to.latitude_deg);
    swath.atStart = footprint.band(heightAboveGround_m(from));
    swath.atEnd = footprint.band(heightAboveGround_m(to));
    // A leg with width at only one end is kept, as a tapering swath.
    if (swath.atStart.width_m() <= 0.0 && swath.atEnd.width_m() <= 0.0) continue;
    swaths.push_back(swath);
  }
  return swaths;
}

}  // namespace ribbon::cli
