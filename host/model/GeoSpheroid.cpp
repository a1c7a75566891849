// GeoSpheroid on the WGS84 geodesic solutions of Wgs84Geodesic.h (short lines by the short-line
// method, the rest by GeographicLib), accurate to nanometres anywhere on the ellipsoid, poles
// and antimeridian included.
#include "kv/wen/qel/GeoSpheroid.h"

#include "kv/wen/qel/Wgs84Geodesic.h"

#include <GeographicLib/Math.hpp>

#include <cmath>

namespace kv::wen::qel {
namespace {

using GeographicLib::Math;

// Azimuths in (-180, 180] become bearings in [0, 360).
double toBearing(double azimuth_deg) {
  // fmod keeps the sign, so -90 stays -90 and becomes 270 on the next line.
  double bearing = std::fmod(azimuth_deg, 360.0);
  if (bearing < 0.0) bearing += 360.0;
  // A tiny negative azimuth such as -1e-20 rounds to exactly 360 when 360 is added, which would
  // fall outside the range.
  return bearing >= 360.0 ? 0.0 : bearing;
}

// Longitudes in [-180, 180).
double toLongitude(double longitude_deg) {
  const double normalised = Math::AngNormalize(longitude_deg);
  return normalised >= 180.0 ? normalised - 360.0 : normalised;
}

using Inverse = geodesic::InverseSolution;

Inverse solveInverse(const Coordinate& from, const Coordinate& to) {
  // In a Coordinate y is the latitude and x the longitude, while the solver takes latitude first.
  return geodesic::solveInverse(from.y, from.x, to.y, to.x);
}

}  // namespace

double GeoSpheroid::getBearing(const Coordinate& from, const Coordinate& to) const {
  const Inverse inverse = solveInverse(from, to);
  // Coincident points have no direction between them; they report north.
  if (inverse.distance_m == 0.0) return 0.0;
  return toBearing(inverse.departure_deg);
}

Coordinate GeoSpheroid::getDestination(const Coordinate& start, double distance_m,
                                       double bearing_deg, double heightChange_m) const {
  const geodesic::Position reached =
      geodesic::solveDirectPosition(start.y, start.x, bearing_deg, distance_m);
  Coordinate destination;
  destination.y = reached.latitude_deg;
  destination.x = toLongitude(reached.longitude_deg);
  // The height change is simply added; the distance is measured along the ellipsoid and is not
  // shortened by it.
  destination.z = start.z + heightChange_m;
  destination.w = start.w;
  return destination;
}

double GeoSpheroid::getDistance(const Coordinate& from, const Coordinate& to) const {
  return solveInverse(from, to).distance_m;
}

double GeoSpheroid::getIncludedAngle(const Coordinate& vertex, const Coordinate& a,
                                     const Coordinate& b) const {
  const Inverse toA = solveInverse(vertex, a);
  const Inverse toB = solveInverse(vertex, b);
  // A vertex that coincides with a neighbour counts as lying on a straight line.
  if (toA.distance_m == 0.0 || toB.distance_m == 0.0) return 180.0;
  // AngDiff takes the short way round, so departures of 350 and 10 degrees enclose 20, not 340.
  return std::fabs(Math::AngDiff(toA.departure_deg, toB.departure_deg));
}

int GeoSpheroid::checkClockwiseSign(const Coordinate& previous, const Coordinate& vertex,
                                    const Coordinate& next) const {
  const Inverse incoming = solveInverse(previous, vertex);
  const Inverse outgoing = solveInverse(vertex, next);
  if (incoming.distance_m == 0.0 || outgoing.distance_m == 0.0) return 0;
  // The arrival azimuth is the direction in which the incoming line would carry on past the
  // vertex, so the difference is the turn itself: arriving at 80 and leaving at 100 gives +20,
  // clockwise.
  double turn_deg = Math::AngDiff(incoming.arrival_deg, outgoing.departure_deg);
  if (turn_deg == -180.0) turn_deg = 180.0;  // a reversal counts once, as a clockwise turn
  if (turn_deg > 0.0) return 1;
  if (turn_deg < 0.0) return -1;
  return 0;
}

}  // namespace kv::wen::qel
