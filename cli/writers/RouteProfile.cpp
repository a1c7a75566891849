/*
 * Samples a route by distance flown in two passes over the waypoints. The first measures the legs,
 * because the sampling step depends on the whole length; the second adds each waypoint and the
 * points between it and the next, growing the stripe spans as it goes. Every sample passes through
 * one lambda, which looks up the ground and keeps the least clearance.
 */
#include "writers/RouteProfile.h"

#include "base/Geodesy.h"

#include <GeographicLib/Geodesic.hpp>
#include <GeographicLib/GeodesicLine.hpp>

#include <algorithm>
#include <cmath>

namespace ribbon::cli {
namespace {

double flightHeight_m(const RouteWaypoint& point, bool aboveSeaLevel) {
  return aboveSeaLevel ? point.height_m : point.altitude_m;
}

}  // namespace

RouteProfile routeProfile(const PlannedRoute& route, const TerrainGrid* terrain) {
  RouteProfile profile;
  profile.aboveSeaLevel = routeHasHeights(route);
  const GeographicLib::Geodesic& wgs84 = GeographicLib::Geodesic::WGS84();
  const std::vector<RouteWaypoint>& points = route.waypoints;
  std::vector<double> legs_m;
  for (std::size_t i = 0; i + 1 < points.size(); ++i) {
    const double leg_m =
        geodesy::exactDistance_m(points[i].latitude_deg, points[i].longitude_deg,
                                 points[i + 1].latitude_deg, points[i + 1].longitude_deg);
    legs_m.push_back(leg_m);
    profile.length_m += leg_m;
  }
  const double step_m = profile.length_m / 4000.0;
  // Ground heights are above sea level, so they are not compared with altitudes above the take-off
  // point.
  const bool withGround = terrain != nullptr && profile.aboveSeaLevel;
  const auto add = [&](double distance_m, double flight_m, double longitude_deg,
                       double latitude_deg) {
    ProfileSample sample{distance_m, flight_m, noValue, longitude_deg, latitude_deg};
    if (withGround) sample.ground_m = terrain->heightAt(longitude_deg, latitude_deg);
    // A sample without ground holds NaN and cannot become the lowest. Of equal clearances the
    // first one flown is kept.
    if (std::isfinite(sample.ground_m) && std::isfinite(sample.flight_m) &&
        (!profile.lowestClearance ||
         sample.flight_m - sample.ground_m <
             profile.lowestClearance->flight_m - profile.lowestClearance->ground_m)) {
      profile.lowestClearance = sample;
    }
    profile.samples.push_back(sample);
  };
  double along_m = 0.0;
  for (std::size_t i = 0; i < points.size(); ++i) {
    const RouteWaypoint& point = points[i];
    const double from_m = flightHeight_m(point, profile.aboveSeaLevel);
    add(along_m, from_m, point.longitude_deg, point.latitude_deg);
    if (point.stripe >= 0) {
      // A span opens whenever the waypoint before was on another stripe or on none, so a stripe
      // left and flown again gets a second span: stripes 0, 0, -1, 0 give two.
      if (i == 0 || points[i - 1].stripe != point.stripe) {
        profile.stripes.push_back({point.stripe, along_m, along_m});
      }
      profile.stripes.back().to_m = along_m;
    }
    if (i + 1 == points.size()) break;
    const double leg_m = legs_m[i];
    const double to_m = flightHeight_m(points[i + 1], profile.aboveSeaLevel);
    // Rounded up, so no step is longer than step_m: on a route of 8000 m the step is 2 m, and a
    // leg of 501 m gets 251 steps. The floor of 1e-3 avoids dividing by 0 when all waypoints
    // coincide.
    const int steps = std::max(1, static_cast<int>(std::ceil(leg_m / std::max(step_m, 1e-3))));
    const GeographicLib::GeodesicLine line =
        wgs84.InverseLine(point.latitude_deg, point.longitude_deg, points[i + 1].latitude_deg,
                          points[i + 1].longitude_deg);
    // Only the points inside the leg; its ends are added as waypoints, so none appears twice.
    for (int k = 1; k < steps; ++k) {
      const double t = static_cast<double>(k) / steps;
      double latitude_deg = 0.0;
      double longitude_deg = 0.0;
      line.Position(t * leg_m, latitude_deg, longitude_deg);
      add(along_m + t * leg_m, from_m + t * (to_m - from_m), longitude_deg, latitude_deg);
    }
    along_m += leg_m;
  }
  return profile;
}

RouteProfile routeProfileOver(const PlannedRoute& route) {
  const std::optional<TerrainGrid> terrain = terrainUnder(route);
  return routeProfile(route, terrain ? &*terrain : nullptr);
}

}  // namespace ribbon::cli
