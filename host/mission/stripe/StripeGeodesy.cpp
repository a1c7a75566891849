#include "StripeGeodesy.h"

#include "qel/EarthCentred.h"

#include <kv/wen/qel/DegreeTrig.h>
#include <GeographicLib/Math.hpp>

#include <cmath>

namespace kv::wen::msn::stripe {
namespace {

using GeographicLib::Math;
using qel::earth::Vec3;

// Newton steps stop once both corrections fall below this; the solution is then good to far
// better than it, as the steps converge quadratically.
constexpr double kMeetingStep_m = 1e-7;
constexpr int kMeetingIterations = 30;

double cross(double ax, double ay, double bx, double by) { return ax * by - ay * bx; }

Vec3 along(const Vec3& a, double s, const Vec3& b, double t) {
  return {s * a.x + t * b.x, s * a.y + t * b.y, s * a.z + t * b.z};
}

// Signed angle from `from` to `to` turning about `axis` (a unit vector normal to both).
double angleAbout(const Vec3& from, const Vec3& to, const Vec3& axis) {
  return std::atan2(dot(cross(from, to), axis), dot(from, to));
}

}  // namespace

qel::geodesic::InverseSolution inverse(const LatLon& from, const LatLon& to) {
  return qel::geodesic::solveInverse(from.latitude_deg, from.longitude_deg, to.latitude_deg,
                                     to.longitude_deg);
}

double gaussianRadius_m(double latitude_deg) {
  const double e2 = qel::earth::kEccentricity2;
  const double sinLat = std::sin(latitude_deg * Math::degree());
  return qel::earth::kEquatorialRadius_m * std::sqrt(1.0 - e2) / (1.0 - e2 * sinLat * sinLat);
}

LatLon destination(const LatLon& from, double azimuth_deg, double distance_m) {
  const qel::geodesic::Position to = qel::geodesic::solveDirectPosition(
      from.latitude_deg, from.longitude_deg, azimuth_deg, distance_m);
  return {to.latitude_deg, to.longitude_deg};
}

RayPoint pointAlong(const GeodesicRay& ray, double distance_m) {
  const qel::geodesic::DirectSolution to = qel::geodesic::solveDirect(
      ray.origin.latitude_deg, ray.origin.longitude_deg, ray.azimuth_deg, distance_m);
  return {{to.latitude_deg, to.longitude_deg}, to.azimuth_deg};
}

std::optional<Meeting> meet(const GeodesicRay& a, double guessA_m, const GeodesicRay& b,
                            double guessB_m, double reach_m) {
  Meeting at{guessA_m, guessB_m};
  for (int iteration = 0; iteration < kMeetingIterations; ++iteration) {
    const RayPoint onA = pointAlong(a, at.alongA_m);
    const RayPoint onB = pointAlong(b, at.alongB_m);
    const auto [gap_m, towardB_deg, arrivalAtB_deg] = inverse(onA.position, onB.position);
    if (gap_m == 0.0) return at;
    // In the tangent plane at onA: the gap vector, A's direction, and B's direction carried
    // from onB along the short geodesic between them (its angle to that geodesic is kept).
    double gapX = 0.0, gapY = 0.0, aX = 0.0, aY = 0.0, bX = 0.0, bY = 0.0;
    qel::sinCosDegrees(towardB_deg, gapX, gapY);
    qel::sinCosDegrees(onA.azimuth_deg, aX, aY);
    qel::sinCosDegrees(towardB_deg + (onB.azimuth_deg - arrivalAtB_deg), bX, bY);
    const double denominator = cross(aX, aY, bX, bY);
    if (std::fabs(denominator) < 1e-12) return std::nullopt;
    const double stepA_m = gap_m * cross(gapX, gapY, bX, bY) / denominator;
    const double stepB_m = gap_m * cross(gapX, gapY, aX, aY) / denominator;
    at.alongA_m += stepA_m;
    at.alongB_m += stepB_m;
    if (!(std::fabs(at.alongA_m - guessA_m) <= reach_m) ||
        !(std::fabs(at.alongB_m - guessB_m) <= reach_m)) {
      return std::nullopt;
    }
    if (std::fabs(stepA_m) < kMeetingStep_m && std::fabs(stepB_m) < kMeetingStep_m) return at;
  }
  return std::nullopt;
}

std::optional<Meeting> meetNear(const GeodesicRay& a, const GeodesicRay& b, double reach_m) {
  const auto [gap_m, towardB_deg, atB_deg] = inverse(a.origin, b.origin);
  const double radius_m = gaussianRadius_m(a.origin.latitude_deg);
  // The unit sphere with a's origin at x and the geodesic towards b's origin along the equator
  // (towards y); z is then to the left of that geodesic at both origins. A direction turned
  // clockwise by t from the forward tangent f is cos(t) f - sin(t) z.
  const double gap = gap_m / radius_m;
  const Vec3 originA{1.0, 0.0, 0.0};
  const Vec3 originB{std::cos(gap), std::sin(gap), 0.0};
  const Vec3 left{0.0, 0.0, 1.0};
  const Vec3 forwardA{0.0, 1.0, 0.0};
  const Vec3 forwardB{-std::sin(gap), std::cos(gap), 0.0};
  double sinA = 0.0, cosA = 0.0, sinB = 0.0, cosB = 0.0;
  qel::sinCosDegrees(a.azimuth_deg - towardB_deg, sinA, cosA);
  qel::sinCosDegrees(b.azimuth_deg - atB_deg, sinB, cosB);
  const Vec3 normalA = cross(originA, along(forwardA, cosA, left, -sinA));
  const Vec3 normalB = cross(originB, along(forwardB, cosB, left, -sinB));
  Vec3 crossing = cross(normalA, normalB);
  const double size = std::sqrt(dot(crossing, crossing));
  if (size < 1e-12) return std::nullopt;
  crossing = scaled(crossing, 1.0 / size);
  if (dot(crossing, plus(originA, originB)) < 0.0) {
    crossing = scaled(crossing, -1.0);
  }
  const Meeting meeting{radius_m * angleAbout(originA, crossing, normalA),
                        radius_m * angleAbout(originB, crossing, normalB)};
  if (!(std::fabs(meeting.alongA_m) <= reach_m) || !(std::fabs(meeting.alongB_m) <= reach_m)) {
    return std::nullopt;
  }
  return meeting;
}

}  // namespace kv::wen::msn::stripe
