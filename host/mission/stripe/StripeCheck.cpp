#include "StripeCheck.h"

#include "StripeSpace.h"

#include "qel/EarthCentred.h"

#include <kv/wen/qel/DegreeTrig.h>

#include <cmath>
#include <sstream>
#include <stdexcept>
#include <string>

namespace kv::wen::msn::stripe {
namespace {

// Earth-centred position in metres from the sines and cosines of a latitude and a longitude.
Ecef ecefFromSines(double sinLat, double cosLat, double sinLon, double cosLon) {
  return scaled(qel::earth::ellipsoidPoint(sinLat, cosLat, sinLon, cosLon),
                qel::earth::kEquatorialRadius_m);
}

LegFrames::Anchor anchorAt(const LatLon& vertex) {
  LegFrames::Anchor anchor;
  anchor.position = vertex;
  qel::sinCosDegrees(vertex.latitude_deg, anchor.sinLatitude, anchor.cosLatitude);
  qel::sinCosDegrees(vertex.longitude_deg, anchor.sinLongitude, anchor.cosLongitude);
  anchor.origin = ecefFromSines(anchor.sinLatitude, anchor.cosLatitude, anchor.sinLongitude,
                                anchor.cosLongitude);
  return anchor;
}

// The left unit vector at `anchor` of a geodesic there with `azimuth_deg`: -cos(azimuth) east +
// sin(azimuth) north, normal to the surface normal and the direction.
Ecef leftAt(const LegFrames::Anchor& anchor, double azimuth_deg) {
  double sinAz = 0.0, cosAz = 0.0;
  qel::sinCosDegrees(azimuth_deg, sinAz, cosAz);
  const qel::earth::LocalFrame frame = qel::earth::localFrame(
      anchor.sinLatitude, anchor.cosLatitude, anchor.sinLongitude, anchor.cosLongitude);
  const Ecef& east = frame.east;
  const Ecef& north = frame.north;
  return {-cosAz * east.x + sinAz * north.x, -cosAz * east.y + sinAz * north.y,
          -cosAz * east.z + sinAz * north.z};
}

// Sine and cosine of an angle of at most a degree, in radians, by their series: the first
// term left out is below 1e-19 of the result.
void sinCosOfSmall(double angle, double& sine, double& cosine) {
  const double square = angle * angle;
  sine = angle * (1.0 - square / 6.0 * (1.0 - square / 20.0 * (1.0 - square / 42.0)));
  cosine =
      1.0 - square / 2.0 * (1.0 - square / 12.0 * (1.0 - square / 30.0 * (1.0 - square / 56.0)));
}

// sin(b + d) and cos(b + d) from those of b and a small d in degrees.
void sinCosShifted(double sinBase, double cosBase, double shift_deg, double& sine, double& cosine) {
  double sinShift = 0.0, cosShift = 0.0;
  sinCosOfSmall(shift_deg * qel::kRadiansPerDegree, sinShift, cosShift);
  sine = sinBase * cosShift + cosBase * sinShift;
  cosine = cosBase * cosShift - sinBase * sinShift;
}

// The quick signed distance of `point` from the geodesic of `leg` whose foot lies `along_m`
// from the leg's start, or false when the point lies beyond the quick measure's reach. The
// distance d from the plane is R sin(s / R) for a geodesic distance s on a sphere of radius R;
// its cubic term is restored.
bool quickDistanceFromLeg_m(const LegFrames& frames, int leg, double along_m, const Ecef& point,
                            double latitude_deg, double& distance_m) {
  const LegFrames::LegEnds& ends = frames.ends(leg);
  const bool nearStart = along_m <= ends.length_m / 2.0;
  const double reach_m = nearStart ? along_m : ends.length_m - along_m;
  if (!(std::fabs(reach_m) <= kQuickReach_m) || !(std::fabs(latitude_deg) <= 85.0)) return false;
  const Ecef& origin = nearStart ? frames.start(leg).origin : frames.end(leg).origin;
  const double d_m = dot(minus(point, origin), nearStart ? ends.startLeft : ends.endLeft);
  // The small cubic terms (at most half a millimetre at 5 km) take the Earth's mean radius, within
  // half a percent of the radius of curvature anywhere.
  distance_m = d_m + d_m * d_m * d_m / (6.0 * kMeanRadius_m * kMeanRadius_m);
  return true;
}

// The position of a point made near `anchor` (none: anywhere).
Ecef positionNear(const LegFrames::Anchor* anchor, const LatLon& point) {
  return anchor != nullptr ? ecefNear(*anchor, point) : ecefOf(point);
}

// The vertex where a corner's legs meet, near which its points lie; none for a lone point.
const LegFrames::Anchor* anchorOf(const LegFrames& frames, const Corner& corner) {
  if (corner.legIn >= 0) return &frames.end(corner.legIn);
  if (corner.legOut >= 0) return &frames.start(corner.legOut);
  return nullptr;
}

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

// Whether the quick measure settles that `measured_m` is within the tolerance of `expected_m`.
bool quicklyWithin(double measured_m, double expected_m, double offset_m) {
  return std::fabs(measured_m - expected_m) <= stripeTolerance_m(offset_m) - kQuickMargin_m;
}

// A point that should lie `offset_m` from `leg`, its foot `along_m` from the leg's start.
void checkFromLeg(const StripeLine& line, const LegFrames& frames, int leg, double along_m,
                  const LatLon& point, const Ecef& pointEcef, int vertex, double offset_m) {
  double quick_m = 0.0;
  const bool quick =
      std::fabs(offset_m) <= kQuickOffset_m &&
      quickDistanceFromLeg_m(frames, leg, along_m, pointEcef, point.latitude_deg, quick_m);
  if (quick && quicklyWithin(quick_m, offset_m, offset_m)) return;
  checkDistance(legName(line, leg), vertex, signedDistanceFromLeg_m(line, leg, along_m, point),
                offset_m, offset_m);
}

// A mitred or squared-off point lies |offset| from each of its legs, on the offset's side.
void checkOnOffsetCurves(const StripeLine& line, const LegFrames& frames, const Corner& corner,
                         double offset_m) {
  const Ecef arrival = positionNear(anchorOf(frames, corner), corner.arrival);
  if (corner.legIn >= 0) {
    checkFromLeg(line, frames, corner.legIn, corner.alongIn_m, corner.arrival, arrival,
                 corner.vertex, offset_m);
  }
  if (corner.legOut >= 0) {
    checkFromLeg(line, frames, corner.legOut, corner.alongOut_m, corner.departure,
                 corner.stepped ? ecefNear(frames.start(corner.legOut), corner.departure) : arrival,
                 corner.vertex, offset_m);
  }
}

// A clipped point lies kMitreLimit * |offset| from its apex and, unless pulled in, as far from
// one leg as from the other.
void checkClipped(const StripeLine& line, const LegFrames& frames, const Corner& corner,
                  double offset_m) {
  const double expectedApart_m = kMitreLimit * std::fabs(offset_m);
  const LegFrames::Anchor* anchor = anchorOf(frames, corner);
  const Ecef point = positionNear(anchor, corner.arrival);
  bool settled = false;
  if (std::fabs(offset_m) <= kQuickOffset_m) {
    // The chord, lengthened to the arc.
    const Ecef chord = minus(point, positionNear(anchor, corner.apex));
    const double chord_m = std::sqrt(dot(chord, chord));
    const double apart_m =
        chord_m + chord_m * chord_m * chord_m / (24.0 * kMeanRadius_m * kMeanRadius_m);
    settled = quicklyWithin(apart_m, expectedApart_m, offset_m);
  }
  if (!settled) {
    const double apart_m = inverse(corner.apex, corner.arrival).distance_m;
    checkDistance("its corner's apex", corner.vertex, apart_m, expectedApart_m, offset_m);
  }
  if (corner.pulledIn || corner.legIn < 0 || corner.legOut < 0) return;
  double quickIn_m = 0.0;
  double quickOut_m = 0.0;
  const double latitude_deg = corner.arrival.latitude_deg;
  if (std::fabs(offset_m) <= kQuickOffset_m &&
      quickDistanceFromLeg_m(frames, corner.legIn, corner.alongIn_m, point, latitude_deg,
                             quickIn_m) &&
      quickDistanceFromLeg_m(frames, corner.legOut, corner.alongOut_m, point, latitude_deg,
                             quickOut_m) &&
      std::fabs(quickOut_m - quickIn_m) <= stripeTolerance_m(offset_m) - 2.0 * kQuickMargin_m) {
    return;
  }
  const double fromIn_m =
      signedDistanceFromLeg_m(line, corner.legIn, corner.alongIn_m, corner.arrival);
  const double fromOut_m =
      signedDistanceFromLeg_m(line, corner.legOut, corner.alongOut_m, corner.arrival);
  checkDistance(legName(line, corner.legOut), corner.vertex, fromOut_m, fromIn_m, offset_m);
}

}  // namespace

double stripeTolerance_m(double offset_m) { return 0.01 + 1e-6 * std::fabs(offset_m); }

Ecef ecefOf(const LatLon& point) {
  double sinLat = 0.0, cosLat = 0.0, sinLon = 0.0, cosLon = 0.0;
  qel::sinCosDegrees(point.latitude_deg, sinLat, cosLat);
  qel::sinCosDegrees(point.longitude_deg, sinLon, cosLon);
  return ecefFromSines(sinLat, cosLat, sinLon, cosLon);
}

Ecef ecefNear(const LegFrames::Anchor& anchor, const LatLon& point) {
  const double latitudeShift_deg = point.latitude_deg - anchor.position.latitude_deg;
  const double longitudeShift_deg = point.longitude_deg - anchor.position.longitude_deg;
  if (!(std::fabs(latitudeShift_deg) <= 1.0) || !(std::fabs(longitudeShift_deg) <= 1.0)) {
    return ecefOf(point);
  }
  double sinLat = 0.0, cosLat = 0.0, sinLon = 0.0, cosLon = 0.0;
  sinCosShifted(anchor.sinLatitude, anchor.cosLatitude, latitudeShift_deg, sinLat, cosLat);
  sinCosShifted(anchor.sinLongitude, anchor.cosLongitude, longitudeShift_deg, sinLon, cosLon);
  return ecefFromSines(sinLat, cosLat, sinLon, cosLon);
}

LegFrames::LegFrames(const StripeLine& line) {
  const std::vector<Leg>& legs = line.legs();
  anchors_.reserve(legs.size() + 1);
  legs_.reserve(legs.size());
  anchors_.push_back(anchorAt(line.position(legs.front().fromVertex)));
  for (const Leg& leg : legs) {
    anchors_.push_back(anchorAt(line.position(leg.toVertex)));
    const Anchor& from = anchors_[anchors_.size() - 2];
    legs_.push_back({leftAt(from, leg.startAzimuth_deg),
                     leftAt(anchors_.back(), leg.endAzimuth_deg), leg.length_m});
  }
}

void checkStripe(const StripeLine& line, const LegFrames& frames,
                 const std::vector<Corner>& corners, double offset_m) {
  for (const Corner& corner : corners) {
    if (corner.clipped) {
      checkClipped(line, frames, corner, offset_m);
    } else {
      checkOnOffsetCurves(line, frames, corner, offset_m);
    }
  }
}

}  // namespace kv::wen::msn::stripe
