/*
 * Computes the ground area imaged along each leg of the route. Only two neighbouring waypoints
 * that both image and share a stripe form a leg, so joins between stripes yield nothing. The
 * footprint gives the band seen at either end, and geodesic steps to the side turn the two bands
 * into four corners.
 */
#include "Swaths.h"

#include "PlannedRoute.h"

#include "kv/wen/qel/Wgs84Geodesic.h"

#include <cmath>

namespace ribbon::cli {
namespace {

namespace geodesic = kv::wen::qel::geodesic;

// A preturn carries the number of its stripe but takes no images, so the stripe alone is not
// enough.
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
Coordinate beside(const RouteWaypoint& point, double azimuth_deg, double across_m) {
  const geodesic::DirectSolution reached =
      geodesic::solveDirect(point.latitude_deg, point.longitude_deg, azimuth_deg + 90.0, across_m);
  // Brings the longitude back to -180..180: 181 becomes -179.
  return lonLat(std::remainder(reached.longitude_deg, 360.0), reached.latitude_deg);
}

}  // namespace

std::vector<Swath> routeSwaths(const PlannedRoute& route,
                               const kv::wen::msn::SensorFootprint& footprint,
                               double relativeHeight_m) {
  const auto heightAboveGround_m = [&](const RouteWaypoint& point) {
    // Only terrain routes know the height above ground of each point; the other frames use the
    // same given height throughout.
    return route.frame == AltitudeFrame::terrain ? point.altitude_m : relativeHeight_m;
  };
  std::vector<Swath> swaths;
  for (std::size_t i = 1; i < route.waypoints.size(); ++i) {
    const RouteWaypoint& from = route.waypoints[i - 1];
    const RouteWaypoint& to = route.waypoints[i];
    if (!imagesFrom(from) || !imagesFrom(to) || from.stripe != to.stripe) continue;
    const geodesic::InverseSolution leg = geodesic::solveInverse(
        from.latitude_deg, from.longitude_deg, to.latitude_deg, to.longitude_deg);
    // A leg of no length has no direction to measure across. Written as a negation so that a NaN
    // distance is skipped too.
    if (!(leg.distance_m > 0.0)) continue;
    Swath swath;
    swath.stripe = from.stripe;
    swath.legStart = lonLat(from.longitude_deg, from.latitude_deg);
    swath.legEnd = lonLat(to.longitude_deg, to.latitude_deg);
    swath.atStart = footprint.band(heightAboveGround_m(from));
    swath.atEnd = footprint.band(heightAboveGround_m(to));
    if (swath.atStart.width_m() <= 0.0 && swath.atEnd.width_m() <= 0.0) continue;
    // The order walks round the outline without crossing it: with a band from -30 to 30, left at
    // the start, left at the end, right at the end, right at the start. Each end uses its own
    // azimuth because a geodesic's bearing changes along the way.
    swath.corners = {beside(from, leg.departure_deg, swath.atStart.start_m),
                     beside(to, leg.arrival_deg, swath.atEnd.start_m),
                     beside(to, leg.arrival_deg, swath.atEnd.end_m),
                     beside(from, leg.departure_deg, swath.atStart.end_m)};
    swaths.push_back(swath);
  }
  return swaths;
}

}  // namespace ribbon::cli
