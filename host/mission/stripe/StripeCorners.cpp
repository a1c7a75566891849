/*
 * Works out where the offset copies of two legs meet, and gives each result as a Corner holding
 * the point and its feet along both legs. One planar-style solution on a local sphere serves both
 * adjacent legs and legs joined across a removed fold; square-offs cover the stripe's ends and
 * steps. Corners at vertices leave their point unsolved until it is asked for, while the other
 * makers solve theirs at once because the fold removal tests those points against the line
 * straight away.
 */
#include "StripeCorners.h"

#include <kv/wen/qel/DegreeTrig.h>

#include <cmath>
#include <limits>

namespace kv::wen::msn::stripe {
namespace {

constexpr double kInfinity = std::numeric_limits<double>::infinity();

// Vertices whose distances from a point differ by no more than this are equally near it: on a
// regular line they differ only by the geodesy's round-off, which must not pick between them.
constexpr double kEqualDistance_m = 1e-4;

}  // namespace

// Keeps a reference to `line`, which must outlive the maker. A zero offset counts as left, with
// distance 0.
CornerMaker::CornerMaker(const StripeLine& line, double offset_m)
    : line_(line),
      offset_m_(offset_m),
      distance_m_(std::fabs(offset_m)),
      side_(offset_m < 0.0 ? -1.0 : 1.0) {}

// On the sphere of the vertex's Gaussian curvature, with turn angle tau (positive clockwise):
// the mitre point lies on the bisector at distance D with sin(D/R) = sin(h/R) / cos(tau/2), so
// that it is h from both geodesics, and its feet lie R atan(tan(D/R) sin(tau/2)) past the vertex
// on the arriving geodesic and as far before it on the leaving one. On the outer side D is
// clipped at kMitreLimit * h; where the offset curves never meet on the inner side, there is no
// corner.
CornerMaker::Shape CornerMaker::shapeAt(const LatLon& vertex, double in_deg, double out_deg) const {
  const double h = distance_m_;
  const double radius_m = gaussianRadius_m(vertex.latitude_deg);
  // The turn is signed, so its product with side_ is negative exactly when the stripe runs on the
  // inside of the bend.
  const double turn_deg = qel::angleDifferenceDegrees(in_deg, out_deg);
  double sinHalfTurn = 0.0;
  double cosHalfTurn = 0.0;
  qel::sinCosDegrees(0.5 * turn_deg, sinHalfTurn, cosHalfTurn);
  const bool inner = side_ * turn_deg < 0.0;
  const double sinOffset = std::sin(h / radius_m);
  // Also keeps the asin argument below 1, since a half turn near 90 degrees drives its cosine
  // towards zero.
  const bool curvesMeet = cosHalfTurn > sinOffset;

  Shape shape;
  if (inner && !curvesMeet) {
    shape.inShift_m = -kInfinity;
    shape.outShift_m = kInfinity;
    shape.reachable = false;
    return shape;
  }
  double mitre_m = curvesMeet ? radius_m * std::asin(sinOffset / cosHalfTurn) : kInfinity;
  // The clip also replaces an infinite mitre on the outer side before it reaches tan below. An
  // inner mitre is not shortened: at a 150 degree turn it lies about 3.86 h out, so
  // withinMitreLimit stays false and the fold removal has to measure it against its legs.
  if (!inner && mitre_m > kMitreLimit * h) {
    mitre_m = kMitreLimit * h;
    shape.clipped = true;
  }
  shape.withinMitreLimit = mitre_m <= kMitreLimit * h;
  // For h = 100 m to the left and a 90 degree clockwise turn, the mitre is about 141.4 m and this
  // shift about +100 m; to the right it is about -100 m. Two such inner corners fold a leg shorter
  // than about 200 m, as their feet then pass each other.
  const double inShift_m = radius_m * std::atan(std::tan(mitre_m / radius_m) * side_ * sinHalfTurn);
  shape.inShift_m = inShift_m;
  shape.outShift_m = -inShift_m;
  shape.pointAzimuth_deg = in_deg + 0.5 * turn_deg - 90.0 * side_;
  shape.pointDistance_m = mitre_m;
  return shape;
}

LatLon CornerMaker::squareOff(const LatLon& vertex, double azimuth_deg) const {
  return destination(vertex, azimuth_deg - 90.0 * side_, distance_m_);
}

Corner CornerMaker::start() const { return startOn(0); }

Corner CornerMaker::end() const { return endOn(static_cast<int>(line_.legs().size()) - 1); }

// The infinite foot stands for the side that has no leg; the finite one is 0 because a
// square-off's foot is the vertex itself.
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

// Keeps alongOut_m, so the start may lie well along its leg or even past its end. The corner
// should already be placed, because the point is copied here and then tested against the line.
Corner CornerMaker::startingAt(const Corner& corner) {
  Corner start = corner;
  start.legIn = -1;
  start.alongIn_m = -kInfinity;
  start.arrival = corner.departure;
  start.stepped = false;
  start.borrowedEnd = true;
  return start;
}

Corner CornerMaker::endingAt(const Corner& corner) {
  Corner end = corner;
  end.legOut = -1;
  end.alongOut_m = kInfinity;
  end.departure = corner.arrival;
  end.stepped = false;
  end.borrowedEnd = true;
  return end;
}

Corner CornerMaker::unplacedAt(int legIn) const {
  const Leg& in = line_.leg(legIn);
  const Leg& out = line_.leg(legIn + 1);
  const LatLon& vertex = line_.position(in.toVertex);
  const Shape shape = shapeAt(vertex, in.endAzimuth_deg, out.startAzimuth_deg);
  Corner corner;
  corner.legIn = legIn;
  corner.legOut = legIn + 1;
  // Shifts are relative to the vertex, so the arriving foot is counted from the leg's length and
  // the leaving one from 0. An unreachable shape carries its infinities through to both feet.
  corner.alongIn_m = in.length_m + shape.inShift_m;
  corner.alongOut_m = shape.outShift_m;
  corner.clipped = shape.clipped;
  corner.apex = vertex;
  corner.reachable = shape.reachable;
  corner.nearVertex = shape.withinMitreLimit;
  corner.vertex = in.toVertex;
  if (shape.reachable) {
    corner.placed = false;
    corner.pointAzimuth_deg = shape.pointAzimuth_deg;
    corner.pointDistance_m = shape.pointDistance_m;
  } else {
    corner.arrival = vertex;
    corner.departure = vertex;
  }
  return corner;
}

void CornerMaker::place(Corner& corner) {
  if (corner.placed) return;
  corner.arrival = destination(corner.apex, corner.pointAzimuth_deg, corner.pointDistance_m);
  corner.departure = corner.arrival;
  corner.placed = true;
}

std::optional<Corner> CornerMaker::joining(int legIn, int legOut, double reach_m) const {
  const Leg& in = line_.leg(legIn);
  const Leg& out = line_.leg(legOut);
  // Both rays start at the vertices nearest the removed part, so the meeting's distances are
  // signed from there: negative on the arriving leg means before its end.
  const GeodesicRay inAtEnd{line_.position(in.toVertex), in.endAzimuth_deg};
  const GeodesicRay outAtStart{line_.position(out.fromVertex), out.startAzimuth_deg};
  const std::optional<Meeting> meeting = meetNear(inAtEnd, outAtStart, reach_m);
  if (!meeting) return std::nullopt;
  const RayPoint onIn = pointAlong(inAtEnd, meeting->alongA_m);
  const RayPoint onOut = pointAlong(outAtStart, meeting->alongB_m);
  // The azimuths are taken at the meeting point, not at the vertices, because a geodesic's azimuth
  // changes along its length.
  const Shape shape = shapeAt(onIn.position, onIn.azimuth_deg, onOut.azimuth_deg);
  if (!shape.reachable) return std::nullopt;
  const LatLon point = destination(onIn.position, shape.pointAzimuth_deg, shape.pointDistance_m);
  Corner corner;
  corner.legIn = legIn;
  corner.legOut = legOut;
  // With a leg of 500 m, a meeting 30 m past its end and a shift of -20 m, the foot is at 510 m,
  // beyond the leg. nearVertex stays false, so such a point is still checked for distance at the
  // end.
  corner.alongIn_m = in.length_m + meeting->alongA_m + shape.inShift_m;
  corner.alongOut_m = meeting->alongB_m + shape.outShift_m;
  corner.arrival = point;
  corner.departure = point;
  corner.clipped = shape.clipped;
  corner.apex = onIn.position;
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
  corner.stepped = true;
  corner.vertex = in.toVertex;
  return corner;
}

// Expects a placed corner with one point, as both points are overwritten by the same one. The feet
// keep the values from `far` and no longer describe the moved point, which is why the pulledIn
// flag rules out the foot test in nearItsLegs.
Corner CornerMaker::pulledIn(const Corner& far) const {
  Corner corner = far;
  double nearest_m = kInfinity;
  double toward_deg = 0.0;
  const auto consider = [&](int vertex) {
    const LatLon& position = line_.position(vertex);
    const auto [distance_m, azimuth_deg, arrival_deg] = inverse(position, far.arrival);
    // The margin makes a tie go to the vertex considered first; a second vertex must be nearer by
    // more than 0.1 mm to win.
    if (distance_m < nearest_m - kEqualDistance_m) {
      nearest_m = distance_m;
      toward_deg = azimuth_deg;
      corner.apex = position;
    }
  };
  // Of two equally near vertices, the one the arriving leg ends at.
  if (far.legIn >= 0) consider(line_.leg(far.legIn).toVertex);
  if (far.legOut >= 0) consider(line_.leg(far.legOut).fromVertex);
  corner.arrival = destination(corner.apex, toward_deg, kMitreLimit * distance_m_);
  corner.departure = corner.arrival;
  corner.clipped = true;
  corner.pulledIn = true;
  return corner;
}

}  // namespace kv::wen::msn::stripe
