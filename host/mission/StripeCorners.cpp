/*
 * Computes where a stripe at a fixed offset passes the ends and corners of the target line.
 * shapeAt() solves one corner on a local sphere, as a mitre, a bevel or an unreachable inner
 * corner; at() applies it to neighbouring legs and joining() to legs prolonged until they meet.
 * stepping() links two legs without a meeting. Results are Corners, whose along values are
 * measured from the start of the leg concerned, so they can be compared with other positions on
 * that leg.
 */
#include "StripeCorners.h"

#include <GeographicLib/Math.hpp>

#include <cmath>
#include <limits>

namespace kv::wen::msn::stripe {
namespace {

using GeographicLib::Math;

// Marks a position before or beyond anything on a leg, so comparisons need no special case for a
// missing neighbour.
constexpr double kInfinity = std::numeric_limits<double>::infinity();

}  // namespace

// A positive offset lies to the left of the line's direction, a negative one to the right; the
// distance itself is kept unsigned.
CornerMaker::CornerMaker(const StripeLine& line, double offset_m)
    : line_(line),
      offset_m_(offset_m),
      distance_m_(std::fabs(offset_m)),
      side_(offset_m < 0.0 ? -1.0 : 1.0) {}

// On the sphere of the vertex's Gaussian curvature, with turn angle tau (positive clockwise):
// the mitre point lies on the bisector at distance D with sin(D/R) = sin(h/R) / cos(tau/2), so
// that it is h from both geodesics, and its feet lie R atan(tan(D/R) sin(tau/2)) past the vertex
// on the arriving geodesic and as far before it on the leaving one.
CornerMaker::Shape CornerMaker::shapeAt(const LatLon& vertex, double in_deg, double out_deg) const {
  const double h = distance_m_;
  const double radius_m = gaussianRadius_m(vertex.latitude_deg);
  const double turn_deg = Math::AngDiff(in_deg, out_deg);
  double sinHalfTurn = 0.0;
  double cosHalfTurn = 0.0;
  Math::sincosd(0.5 * turn_deg, sinHalfTurn, cosHalfTurn);
  // The stripe is on the inside when it lies on the side the line turns to: a left stripe (side 1)
  // in a left turn (negative angle).
  const bool inner = side_ * turn_deg < 0.0;
  const double sinOffset = std::sin(h / radius_m);

  Shape shape;
  // Keeps the arcsine's argument below 1; otherwise the two offset curves have no crossing on this
  // sphere.
  if (cosHalfTurn > sinOffset) {
    const double mitre_m = radius_m * std::asin(sinOffset / cosHalfTurn);
    // Inner corners are exempt from the mitre limit. For a left stripe at h = 100 in a right turn
    // of 90 degrees, mitre_m is about 141 and the shifts are about +100 and -100.
    if (inner || mitre_m <= kMitreLimit * h) {
      const double inShift_m =
          radius_m * std::atan(std::tan(mitre_m / radius_m) * side_ * sinHalfTurn);
      shape.inShift_m = inShift_m;
      shape.outShift_m = -inShift_m;
      shape.arrival = destination(vertex, in_deg + 0.5 * turn_deg - 90.0 * side_, mitre_m);
      shape.departure = shape.arrival;
      return shape;
    }
  } else if (inner) {
    // The vertex is a mere placeholder here; the infinite shifts put the crossing before the whole
    // arriving leg and after the whole leaving one.
    shape.arrival = vertex;
    shape.departure = vertex;
    shape.inShift_m = -kInfinity;
    shape.outShift_m = kInfinity;
    shape.reachable = false;
    return shape;
  }

  // Bevel: the points where the offset curves cross the square cut at kMitreLimit * h from the
  // vertex, t past the vertex on the arriving geodesic and t before it on the leaving one. Each
  // is the far corner of a right triangle with legs t (along the geodesic) and h.
  const double along_m = h * (kMitreLimit - cosHalfTurn) / std::fabs(sinHalfTurn);
  // The haversine form of the spherical right triangle, cos c = cos a cos b, which keeps its
  // precision for distances tiny against the radius.
  const double halfAlong = std::sin(0.5 * along_m / radius_m);
  const double halfOffset = std::sin(0.5 * h / radius_m);
  const double a = halfAlong * halfAlong;
  const double b = halfOffset * halfOffset;
  const double reach_m = 2.0 * radius_m * std::asin(std::sqrt(a + b - 2.0 * a * b));
  const double angle_deg =
      std::atan2(std::tan(h / radius_m), std::sin(along_m / radius_m)) / Math::degree();
  // The second point is seen from the vertex looking back along the leaving leg, where the sides
  // swap; hence the opposite sign of angle_deg.
  shape.arrival = destination(vertex, in_deg - side_ * angle_deg, reach_m);
  shape.departure = destination(vertex, out_deg + 180.0 + side_ * angle_deg, reach_m);
  shape.inShift_m = along_m;
  shape.outShift_m = -along_m;
  shape.bevelled = true;
  return shape;
}

LatLon CornerMaker::squareOff(const LatLon& vertex, double azimuth_deg) const {
  return destination(vertex, azimuth_deg - 90.0 * side_, distance_m_);
}

Corner CornerMaker::start() const { return startOn(0); }

Corner CornerMaker::end() const { return endOn(static_cast<int>(line_.legs().size()) - 1); }

// Begins a stripe square to the leg's first vertex, with nothing before it.
Corner CornerMaker::startOn(int leg) const {
  const Leg& l = line_.leg(leg);
  Corner corner;
  corner.legOut = leg;
  corner.alongIn_m = -kInfinity;
  corner.alongOut_m = 0.0;
  corner.arrival = squareOff(line_.position(l.fromVertex), l.startAzimuth_deg);
  corner.departure = corner.arrival;
  corner.vertex = l.fromVertex;
  return corner;
}

Corner CornerMaker::endOn(int leg) const {
  const Leg& l = line_.leg(leg);
  Corner corner;
  corner.legIn = leg;
  corner.alongIn_m = l.length_m;
  corner.alongOut_m = kInfinity;
  corner.arrival = squareOff(line_.position(l.toVertex), l.endAzimuth_deg);
  corner.departure = corner.arrival;
  corner.vertex = l.toVertex;
  return corner;
}

// Keeps the leaving half of a corner as the start of a piece: the arrival collapses onto the
// departure, so it no longer counts as a bevel.
Corner CornerMaker::startingAt(const Corner& corner) {
  Corner start = corner;
  start.legIn = -1;
  start.alongIn_m = -kInfinity;
  start.arrival = corner.departure;
  start.bevelled = false;
  start.borrowedEnd = true;
  return start;
}

// The counterpart of startingAt(): keeps the arriving half, ending the piece at the arrival point.
Corner CornerMaker::endingAt(const Corner& corner) {
  Corner end = corner;
  end.legOut = -1;
  end.alongOut_m = kInfinity;
  end.departure = corner.arrival;
  end.bevelled = false;
  end.borrowedEnd = true;
  return end;
}

// Needs a leg after legIn. On an inner 90 degree corner with h = 100 and a 1000 m arriving leg,
// the crossing lies about 900 m along that leg and 100 m along the next.
Corner CornerMaker::at(int legIn) const {
  const Leg& in = line_.leg(legIn);
  const Leg& out = line_.leg(legIn + 1);
  const Shape shape = shapeAt(line_.position(in.toVertex), in.endAzimuth_deg, out.startAzimuth_deg);
  Corner corner;
  corner.legIn = legIn;
  corner.legOut = legIn + 1;
  corner.alongIn_m = in.length_m + shape.inShift_m;
  corner.alongOut_m = shape.outShift_m;
  corner.arrival = shape.arrival;
  corner.departure = shape.departure;
  corner.bevelled = shape.bevelled;
  corner.reachable = shape.reachable;
  corner.vertex = in.toVertex;
  return corner;
}

// Prolongs both legs as geodesics and treats their meeting as the vertex. Returns nothing when
// they do not meet within reach_m or when the offset curves cannot cross there.
std::optional<Corner> CornerMaker::joining(int legIn, int legOut, double reach_m) const {
  const Leg& in = line_.leg(legIn);
  const Leg& out = line_.leg(legOut);
  const GeodesicRay inAtEnd{line_.position(in.toVertex), in.endAzimuth_deg};
  const GeodesicRay outAtStart{line_.position(out.fromVertex), out.startAzimuth_deg};
  const std::optional<Meeting> meeting = meetNear(inAtEnd, outAtStart, reach_m);
  if (!meeting) return std::nullopt;
  const RayPoint onIn = pointAlong(inAtEnd, meeting->alongA_m);
  const RayPoint onOut = pointAlong(outAtStart, meeting->alongB_m);
  const Shape shape = shapeAt(onIn.position, onIn.azimuth_deg, onOut.azimuth_deg);
  if (!shape.reachable) return std::nullopt;
  Corner corner;
  corner.legIn = legIn;
  corner.legOut = legOut;
  // The meeting is measured from the end of the arriving leg, so that leg's length is added; on
  // the leaving leg it is already measured from the start.
  corner.alongIn_m = in.length_m + meeting->alongA_m + shape.inShift_m;
  corner.alongOut_m = meeting->alongB_m + shape.outShift_m;
  corner.arrival = shape.arrival;
  corner.departure = shape.departure;
  corner.bevelled = shape.bevelled;
  corner.vertex = in.toVertex;
  return corner;
}

Corner CornerMaker::stepping(int legIn, int legOut) const {
  const Leg& in = line_.leg(legIn);
  const Leg& out = line_.leg(legOut);
  Corner corner;
  corner.legIn = legIn;
  corner.legOut = legOut;
  corner.alongIn_m = in.length_m;
  corner.alongOut_m = 0.0;
  corner.arrival = squareOff(line_.position(in.toVertex), in.endAzimuth_deg);
  corner.departure = squareOff(line_.position(out.fromVertex), out.startAzimuth_deg);
  // Arrival and departure differ here, and this flag is what makes both of them stripe points.
  corner.bevelled = true;
  corner.vertex = in.toVertex;
  return corner;
}

}  // namespace kv::wen::msn::stripe
