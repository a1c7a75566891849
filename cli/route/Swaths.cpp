/*
 * Works out the ground imaged along each stripe leg and its outline as longitude and latitude
 * corners. Legs come from neighbouring waypoints, and the footprint gives the band seen at either
 * end.
 */
#include "Swaths.h"

#include "PlannedRoute.h"

#include "kv/wen/qel/Wgs84Geodesic.h"

#include <cmath>

namespace ribbon::cli {
namespace {

namespace geodesic = kv::wen::qel::geodesic;

// Pre-turn points can carry the number of the stripe being flown, so the stripe alone does not
// rule them out.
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
  const geodesic::DirectSolution reached =
      geodesic::solveDirect(point.y, point.x, azimuth_deg + 90.0, across_m);
  // Brings the longitude back within 180 degrees: 181 becomes -179.
  return lonLat(std::remainder(reached.longitude_deg, 360.0), reached.latitude_deg);
}

}  // namespace

std::array<Coordinate, 4> swathOutline(const Swath& swath) {
  const geodesic::InverseSolution leg =
      geodesic::solveInverse(swath.legStart.y, swath.legStart.x, swath.legEnd.y, swath.legEnd.x);
  // A geodesic's azimuth changes along the way, so each end is squared to its own. The corners run
  // around the outline without crossing.
  return {beside(swath.legStart, leg.departure_deg, swath.atStart.start_m),
          beside(swath.legEnd, leg.arrival_deg, swath.atEnd.start_m),
          beside(swath.legEnd, leg.arrival_deg, swath.atEnd.end_m),
          beside(swath.legStart, leg.departure_deg, swath.atStart.end_m)};
}

std::array<Coordinate, 5> swathRing(const Swath& swath) {
  const std::array<Coordinate, 4> corners = swathOutline(swath);
  // Runs the outline the other way round, counterclockwise when start_m lies left of end_m, and
  // repeats the first corner to close it.
  return {corners[0], corners[3], corners[2], corners[1], corners[0]};
}

std::vector<Swath> routeSwaths(const PlannedRoute& route,
                               const kv::wen::msn::SensorFootprint& footprint,
                               double relativeHeight_m) {
  const auto heightAboveGround_m = [&](const RouteWaypoint& point) {
    // Only terrain altitudes are heights above the ground; other frames use the one given height.
    return route.frame == AltitudeFrame::terrain ? point.altitude_m : relativeHeight_m;
  };
  std::vector<Swath> swaths;
  for (std::size_t i = 1; i < route.waypoints.size(); ++i) {
    const RouteWaypoint& from = route.waypoints[i - 1];
    const RouteWaypoint& to = route.waypoints[i];
    if (!imagesFrom(from) || !imagesFrom(to) || from.stripe != to.stripe) continue;
    // Two points at the same place give a leg no direction to set the band square to.
    if (from.longitude_deg == to.longitude_deg && from.latitude_deg == to.latitude_deg) continue;
    Swath swath;
    swath.stripe = from.stripe;
    swath.legStart = lonLat(from.longitude_deg, from.latitude_deg);
    swath.legEnd = lonLat(to.longitude_deg, to.latitude_deg);
    swath.atStart = footprint.band(heightAboveGround_m(from));
    swath.atEnd = footprint.band(heightAboveGround_m(to));
    // A leg is kept when at least one end has a band with width.
    if (swath.atStart.width_m() <= 0.0 && swath.atEnd.width_m() <= 0.0) continue;
    swaths.push_back(swath);
  }
  return swaths;
}

}  // namespace ribbon::cli
