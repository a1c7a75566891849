/*
 * Measures how far a point lies from a line, at two levels of cost. The quick path works on unit
 * vectors: find the nearest point of a great-circle arc, then turn the small gap into metres with
 * the ellipsoid's local radii. The exact path ignores the sphere and iterates on the WGS84
 * ellipsoid. Nothing is kept between calls, so the functions can be used in any order.
 */
#include "input/LineGeodesy.h"

#include "base/Geodesy.h"

#include <GeographicLib/Geodesic.hpp>
#include <GeographicLib/Gnomonic.hpp>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace ribbon::cli {
namespace {

using kv::wen::qel::Coordinate;

constexpr double kRadiansPerDegree = std::numbers::pi / 180.0;

// Using both sine and cosine keeps tiny angles accurate; an arc cosine loses digits where the
// cosine is close to 1.
double angle(const UnitVector& a, const UnitVector& b) {
  const UnitVector normal = cross(a, b);
  return std::atan2(std::sqrt(dot(normal, normal)), dot(a, b));
}

}  // namespace

UnitVector unitOf(const Coordinate& position) {
  const double lat = position.y * kRadiansPerDegree;
  const double lon = position.x * kRadiansPerDegree;
  return {std::cos(lat) * std::cos(lon), std::cos(lat) * std::sin(lon), std::sin(lat)};
}

void placeAt(const UnitVector& unit, Coordinate& position) {
  position.x = std::atan2(unit.y, unit.x) / kRadiansPerDegree;
  // Only ratios of the components count, so a vector slightly off unit length gives the same
  // position.
  position.y = std::atan2(unit.z, std::hypot(unit.x, unit.y)) / kRadiansPerDegree;
}

UnitVector normalised(const UnitVector& v) {
  const double length = std::sqrt(dot(v, v));
  // Written as a negation so that a NaN length also ends here.
  if (!(length > 0.0)) return {};
  return {v.x / length, v.y / length, v.z / length};
}

// Removes from p its part along the arc's plane normal and rescales, which gives the foot on the
// great circle. The foot counts only if it lies past a and before b; otherwise the nearer end
// wins. With a at longitude 0 and b at 90 on the equator, a point at longitude 45, latitude 10
// gives longitude 45 on the equator, while one at longitude -10 gives a.
UnitVector nearestOnArc(const UnitVector& p, const UnitVector& a, const UnitVector& b) {
  const UnitVector n = normalised(cross(a, b));
  const double across = dot(p, n);
  const UnitVector foot = normalised({p.x - across * n.x, p.y - across * n.y, p.z - across * n.z});
  const bool between = dot(cross(a, foot), n) >= 0.0 && dot(cross(foot, b), n) >= 0.0;
  // Equal or opposite ends have no normal, and their zero products would pass as between; a p
  // square to the arc's plane has no foot.
  if (between && dot(n, n) > 0.0 && dot(foot, foot) > 0.0) return foot;
  return angle(p, a) <= angle(p, b) ? a : b;
}

double nearbyDistance_m(const Coordinate& position, const UnitVector& unit) {
  const double a = geodesy::equatorialRadius_m();
  const double f = geodesy::flattening();
  const double e2 = f * (2.0 - f);
  Coordinate other;
  placeAt(unit, other);
  const double dLat = (other.y - position.y) * kRadiansPerDegree;
  const double dLon = std::remainder(other.x - position.x, 360.0) * kRadiansPerDegree;
  const double midLat = (position.y * kRadiansPerDegree) + dLat / 2.0;
  const double w = std::sqrt(1.0 - e2 * std::sin(midLat) * std::sin(midLat));
  // North-south and east-west radii differ: at the equator 0.001 degrees is about 110.57 m north
  // but 111.32 m east on WGS84.
  const double meridional_m = a * (1.0 - e2) / (w * w * w);
  const double normal_m = a / w;
  return std::hypot(meridional_m * dLat, normal_m * std::cos(midLat) * dLon);
}

double distanceToGeodesic_m(const Coordinate& point, const Coordinate& a, const Coordinate& b) {
  // Geodesics are nearly straight in a gnomonic projection centred close to them, and exactly
  // straight through its centre: centred at the nearest point found so far, the foot of the
  // perpendicular in the plane converges to the nearest point on the ellipsoid.
  const GeographicLib::Gnomonic gnomonic(GeographicLib::Geodesic::WGS84());
  double centreLat = 0.0;
  double centreLon = 0.0;
  const GeographicLib::GeodesicLine ab = GeographicLib::Geodesic::WGS84().InverseLine(
      a.y, a.x, b.y, b.x, GeographicLib::Geodesic::LATITUDE | GeographicLib::Geodesic::LONGITUDE);
  // Starts from the segment's midpoint, so that neither end is farther from the first centre than
  // need be.
  ab.ArcPosition(ab.Arc() / 2.0, centreLat, centreLon);
  for (int iteration = 0; iteration < 20; ++iteration) {
    double ax = 0.0, ay = 0.0, bx = 0.0, by = 0.0, px = 0.0, py = 0.0;
    gnomonic.Forward(centreLat, centreLon, a.y, a.x, ax, ay);
    gnomonic.Forward(centreLat, centreLon, b.y, b.x, bx, by);
    gnomonic.Forward(centreLat, centreLon, point.y, point.x, px, py);
    if (!std::isfinite(ax + ay + bx + by + px + py)) break;  // beyond the projection's horizon
    const double dx = bx - ax;
    const double dy = by - ay;
    const double length2 = dx * dx + dy * dy;
    // Clamping holds the foot between the ends; a segment of no length uses a.
    const double t =
        length2 > 0.0 ? std::clamp(((px - ax) * dx + (py - ay) * dy) / length2, 0.0, 1.0) : 0.0;
    double footLat = 0.0;
    double footLon = 0.0;
    gnomonic.Reverse(centreLat, centreLon, ax + t * dx, ay + t * dy, footLat, footLon);
    const double moved_m = geodesy::exactDistance_m(centreLat, centreLon, footLat, footLon);
    centreLat = footLat;
    centreLon = footLon;
    // Stops once the centre moves less than 0.1 mm; the loop's limit bounds the work otherwise.
    if (moved_m < 1e-4) break;
  }
  const double toFoot_m = geodesy::exactDistance_m(point.y, point.x, centreLat, centreLon);
  // If the projection fails at once, the centre is still the midpoint, so the ends are measured
  // too.
  return std::min({toFoot_m, geodesy::exactDistance_m(point.y, point.x, a.y, a.x),
                   geodesy::exactDistance_m(point.y, point.x, b.y, b.x)});
}

}  // namespace ribbon::cli
