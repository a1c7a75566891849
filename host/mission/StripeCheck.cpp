#include "StripeCheck.h"

#include <kv/wen/qel/DegreeTrig.h>

#include <cmath>
#include <sstream>
#include <stdexcept>
#include <string>

namespace kv::wen::msn::stripe {
namespace {

// Distance from `point` to the geodesic of `leg` near the foot `along_m`, and on which side:
// positive to the left.
double signedDistanceFromLeg_m(const StripeLine& line, int leg, double along_m,
                               const LatLon& point) {
  const RayPoint foot = pointAlong(line.rayOf(leg), along_m);
  const auto [distance_m, toward_deg, arrival_deg] = inverse(foot.position, point);
  double sinAngle = 0.0;
  double cosAngle = 0.0;
  qel::sinCosDegrees(toward_deg - foot.azimuth_deg, sinAngle, cosAngle);
  // The across-track part stays the distance from the geodesic should the foot have slipped.
  const double across_m = distance_m * std::fabs(sinAngle);
  return sinAngle < 0.0 ? across_m : -across_m;
}

[[noreturn]] void reportOff(const std::string& what, int vertex, double measured_m,
                            double expected_m, double offset_m) {
  std::ostringstream message;
  message.precision(10);
  message << "stripe at offset " << offset_m << " m: its point at target vertex " << vertex
          << " lies " << measured_m << " m from " << what << ", "
          << std::fabs(measured_m - expected_m) << " m off the " << expected_m
          << " m it should, beyond the " << stripeTolerance_m(offset_m) << " m allowed";
  throw std::runtime_error(message.str());
}

std::string legName(const StripeLine& line, int leg) {
  const Leg& l = line.leg(leg);
  return "the leg from vertex " + std::to_string(l.fromVertex) + " to vertex " +
         std::to_string(l.toVertex);
}

void checkDistance(const std::string& what, int vertex, double measured_m, double expected_m,
                   double offset_m) {
  if (std::fabs(measured_m - expected_m) > stripeTolerance_m(offset_m)) {
    reportOff(what, vertex, measured_m, expected_m, offset_m);
  }
}

// A mitred or squared-off point lies |offset| from each of its legs, on the offset's side.
void checkOnOffsetCurves(const StripeLine& line, const Corner& corner, double offset_m) {
  if (corner.legIn >= 0) {
    checkDistance(legName(line, corner.legIn), corner.vertex,
                  signedDistanceFromLeg_m(line, corner.legIn, corner.alongIn_m, corner.arrival),
                  offset_m, offset_m);
  }
  if (corner.legOut >= 0) {
    checkDistance(legName(line, corner.legOut), corner.vertex,
                  signedDistanceFromLeg_m(line, corner.legOut, corner.alongOut_m, corner.departure),
                  offset_m, offset_m);
  }
}

// A clipped point lies kMitreLimit * |offset| from its apex and, unless pulled in, as far from
// one leg as from the other.
void checkClipped(const StripeLine& line, const Corner& corner, double offset_m) {
  const double apart_m = inverse(corner.apex, corner.arrival).distance_m;
  checkDistance("its corner's apex", corner.vertex, apart_m, kMitreLimit * std::fabs(offset_m),
                offset_m);
  if (corner.pulledIn || corner.legIn < 0 || corner.legOut < 0) return;
  const double fromIn_m =
      signedDistanceFromLeg_m(line, corner.legIn, corner.alongIn_m, corner.arrival);
  const double fromOut_m =
      signedDistanceFromLeg_m(line, corner.legOut, corner.alongOut_m, corner.arrival);
  checkDistance(legName(line, corner.legOut), corner.vertex, fromOut_m, fromIn_m, offset_m);
}

}  // namespace

double stripeTolerance_m(double offset_m) { return 0.01 + 1e-6 * std::fabs(offset_m); }

void checkStripe(const StripeLine& line, const std::vector<Corner>& corners, double offset_m) {
  for (const Corner& corner : corners) {
    if (corner.clipped) {
      checkClipped(line, corner, offset_m);
    } else {
      checkOnOffsetCurves(line, corner, offset_m);
    }
  }
}

}  // namespace kv::wen::msn::stripe
