#include "StripeCheck.h"

#include <GeographicLib/Math.hpp>

#include <cmath>
#include <sstream>
#include <stdexcept>

namespace kv::wen::msn::stripe {
namespace {

// Distance from `point` to the geodesic of `leg` near the foot `along_m`, and on which side:
// positive to the left.
double signedDistanceFromLeg_m(const StripeLine& line, int leg, double along_m,
                               const LatLon& point) {
  const RayPoint foot = pointAlong(line.rayOf(leg), along_m);
  double distance_m = 0.0;
  double toward_deg = 0.0;
  double arrival_deg = 0.0;
  wgs84().Inverse(foot.position.latitude_deg, foot.position.longitude_deg, point.latitude_deg,
                  point.longitude_deg, distance_m, toward_deg, arrival_deg);
  double sinAngle = 0.0;
  double cosAngle = 0.0;
  GeographicLib::Math::sincosd(toward_deg - foot.azimuth_deg, sinAngle, cosAngle);
  // The across-track part stays the distance from the geodesic should the foot have slipped.
  const double across_m = distance_m * std::fabs(sinAngle);
  return sinAngle < 0.0 ? across_m : -across_m;
}

void checkPoint(const StripeLine& line, int leg, double along_m, const LatLon& point, int vertex,
                double offset_m) {
  const double measured_m = signedDistanceFromLeg_m(line, leg, along_m, point);
  const double error_m = std::fabs(measured_m - offset_m);
  if (error_m <= stripeTolerance_m(offset_m)) return;
  const Leg& l = line.leg(leg);
  std::ostringstream message;
  message.precision(10);
  message << "stripe at offset " << offset_m << " m: its point at target vertex " << vertex
          << " lies " << measured_m << " m from the leg from vertex " << l.fromVertex
          << " to vertex " << l.toVertex << ", " << error_m << " m off, beyond the "
          << stripeTolerance_m(offset_m) << " m allowed";
  throw std::runtime_error(message.str());
}

}  // namespace

double stripeTolerance_m(double offset_m) { return 0.01 + 1e-6 * std::fabs(offset_m); }

void checkStripe(const StripeLine& line, const std::vector<Corner>& corners, double offset_m) {
  for (const Corner& corner : corners) {
    if (corner.legIn >= 0) {
      checkPoint(line, corner.legIn, corner.alongIn_m, corner.arrival, corner.vertex, offset_m);
    }
    if (corner.legOut >= 0) {
      checkPoint(line, corner.legOut, corner.alongOut_m, corner.departure, corner.vertex, offset_m);
    }
  }
}

}  // namespace kv::wen::msn::stripe
