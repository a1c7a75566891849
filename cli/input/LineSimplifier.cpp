#include "LineSimplifier.h"

#include <GeographicLib/Geodesic.hpp>
#include <GeographicLib/Gnomonic.hpp>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <utility>

namespace ribbon::cli {
namespace {

using kv::wen::qel::Coordinate;

double inverse_m(double lat1, double lon1, double lat2, double lon2) {
  double distance = 0.0;
  GeographicLib::Geodesic::WGS84().Inverse(lat1, lon1, lat2, lon2, distance);
  return distance;
}

// A unit vector of a position on the sphere.
struct Unit {
  double x = 0.0;
  double y = 0.0;
  double z = 0.0;
};

Unit unitOf(const Coordinate& position) {
  const double lat = position.y * std::numbers::pi / 180.0;
  const double lon = position.x * std::numbers::pi / 180.0;
  return {std::cos(lat) * std::cos(lon), std::cos(lat) * std::sin(lon), std::sin(lat)};
}

Unit cross(const Unit& a, const Unit& b) {
  return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
double dot(const Unit& a, const Unit& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
double angle(const Unit& a, const Unit& b) {
  return std::atan2(std::sqrt(dot(cross(a, b), cross(a, b))), dot(a, b));
}

// The distance on a sphere of mean radius from `p` to the great-circle arc a-b: within 1% of
// the distance on the ellipsoid, and cheap, to find which vertices need the exact distance.
double sphereDistance_m(const Unit& p, const Unit& a, const Unit& b) {
  constexpr double meanRadius_m = 6371008.8;
  const Unit normal = cross(a, b);
  const double length = std::sqrt(dot(normal, normal));
  const double toEnds = std::min(angle(p, a), angle(p, b));
  if (length < 1e-15) return meanRadius_m * toEnds;
  const Unit n = {normal.x / length, normal.y / length, normal.z / length};
  const double across = dot(p, n);
  const Unit foot = {p.x - across * n.x, p.y - across * n.y, p.z - across * n.z};
  const bool between = dot(cross(a, foot), n) >= 0.0 && dot(cross(foot, b), n) >= 0.0;
  return meanRadius_m * (between ? std::asin(std::min(1.0, std::abs(across))) : toEnds);
}

// Vertices whose distance on the sphere is at least this share of a bound may have an exact
// distance beyond it: the sphere is within 1% of the ellipsoid, and this leaves room for more.
constexpr double sphereMargin = 0.95;

}  // namespace

double distanceToGeodesic_m(const Coordinate& point, const Coordinate& a, const Coordinate& b) {
  // Geodesics are nearly straight in a gnomonic projection centred close to them, and exactly
  // straight through its centre: centred at the nearest point found so far, the foot of the
  // perpendicular in the plane converges to the nearest point on the ellipsoid.
  const GeographicLib::Gnomonic gnomonic(GeographicLib::Geodesic::WGS84());
  double centreLat = 0.0;
  double centreLon = 0.0;
  const GeographicLib::GeodesicLine ab = GeographicLib::Geodesic::WGS84().InverseLine(
      a.y, a.x, b.y, b.x, GeographicLib::Geodesic::LATITUDE | GeographicLib::Geodesic::LONGITUDE);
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
    const double t =
        length2 > 0.0 ? std::clamp(((px - ax) * dx + (py - ay) * dy) / length2, 0.0, 1.0) : 0.0;
    double footLat = 0.0;
    double footLon = 0.0;
    gnomonic.Reverse(centreLat, centreLon, ax + t * dx, ay + t * dy, footLat, footLon);
    const double moved_m = inverse_m(centreLat, centreLon, footLat, footLon);
    centreLat = footLat;
    centreLon = footLon;
    if (moved_m < 1e-4) break;
  }
  const double toFoot_m = inverse_m(point.y, point.x, centreLat, centreLon);
  return std::min(
      {toFoot_m, inverse_m(point.y, point.x, a.y, a.x), inverse_m(point.y, point.x, b.y, b.x)});
}

SimplifiedLine simplifyLine(const std::vector<Coordinate>& line, double tolerance_m) {
  SimplifiedLine simplified;
  if (line.size() <= 2 || !(tolerance_m > 0.0)) {
    simplified.vertices = line;
    return simplified;
  }
  std::vector<Unit> units;
  units.reserve(line.size());
  for (const Coordinate& vertex : line) units.push_back(unitOf(vertex));
  std::vector<double> nearly_m(line.size(), 0.0);
  std::vector<bool> kept(line.size(), false);
  kept.front() = true;
  kept.back() = true;
  std::vector<std::pair<std::size_t, std::size_t>> spans = {{0, line.size() - 1}};
  while (!spans.empty()) {
    const auto [first, last] = spans.back();
    spans.pop_back();
    // The exact distance only where the sphere says it matters: at the vertex the sphere finds
    // farthest, which splits the span when it lies beyond the tolerance; otherwise at every
    // vertex that may lie beyond the tolerance or be the farthest.
    double nearlyFarthest_m = 0.0;
    std::size_t nearlyFarthestAt = first + 1;
    for (std::size_t i = first + 1; i < last; ++i) {
      nearly_m[i] = sphereDistance_m(units[i], units[first], units[last]);
      if (nearly_m[i] > nearlyFarthest_m) {
        nearlyFarthest_m = nearly_m[i];
        nearlyFarthestAt = i;
      }
    }
    double farthest_m = -1.0;
    std::size_t farthestAt = first;
    if (last > first + 1) {
      farthest_m = distanceToGeodesic_m(line[nearlyFarthestAt], line[first], line[last]);
      farthestAt = nearlyFarthestAt;
    }
    const double worthChecking_m = sphereMargin * std::min(tolerance_m, nearlyFarthest_m);
    for (std::size_t i = first + 1; i < last && farthest_m <= tolerance_m; ++i) {
      if (i == nearlyFarthestAt || nearly_m[i] < worthChecking_m) continue;
      const double distance_m = distanceToGeodesic_m(line[i], line[first], line[last]);
      if (distance_m > farthest_m) {
        farthest_m = distance_m;
        farthestAt = i;
      }
    }
    if (farthest_m > tolerance_m) {
      kept[farthestAt] = true;
      spans.emplace_back(first, farthestAt);
      spans.emplace_back(farthestAt, last);
    } else {
      simplified.largestDeviation_m = std::max(simplified.largestDeviation_m, farthest_m);
    }
  }
  for (std::size_t i = 0; i < line.size(); ++i) {
    if (kept[i]) simplified.vertices.push_back(line[i]);
  }
  return simplified;
}

}  // namespace ribbon::cli
