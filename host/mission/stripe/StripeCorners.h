// The corners of a stripe: where the stripe's side-shifted copies of two legs meet. A corner
// records on which legs its points lie and where along them their feet are, which is what the
// fold removal compares.
#pragma once

#include "StripeGeodesy.h"
#include "StripeLine.h"

namespace kv::wen::msn::stripe {

// A corner is mitred (one point on both legs' offset curves) while the mitre point lies within
// this many offsets of the vertex, that is for turns up to 120 degrees on the outer side.
// Beyond it the mitre point is clipped: it stays on the bisector, at this distance from the
// vertex, and so nearer than |offset| to the legs' geodesics. Inner corners are always mitred.
// Either way a corner made at a vertex is one stripe point.
constexpr double kMitreLimit = 2.0;

struct Corner {
  int legIn = -1;   // the leg arriving at the corner; -1 at the stripe's start
  int legOut = -1;  // the leg leaving it; -1 at the stripe's end
  // Feet of the arrival and departure points on their legs' geodesics, as signed distances
  // from each leg's first vertex. A stripe segment runs forward while the foot of its end lies
  // no earlier on its leg than the foot of its start.
  double alongIn_m = 0.0;
  double alongOut_m = 0.0;
  LatLon arrival;    // the stripe point on legIn's offset curve
  LatLon departure;  // the stripe point on legOut's offset curve; the arrival unless stepped
  // A step joins two legs by two points, the square-offs at the end of legIn and the start of
  // legOut; every other corner is one point.
  bool stepped = false;
  // The point lies kMitreLimit * |offset| from `apex`: the mitre clipped on the bisector of the
  // legs' azimuths at the apex (the vertex, or where joined legs' geodesics meet), or, when
  // `pulledIn`, a point that lay farther than that from both its legs (a joining far out, or a
  // stripe end at an inner mitre), pulled in along the geodesic towards the nearer of the
  // vertices where its legs end and begin (then the apex).
  bool clipped = false;
  bool pulledIn = false;
  LatLon apex;
  // The point lies within kMitreLimit * |offset| of the vertex where its legs meet (a mitre made
  // there, clipped or not), and so that near both legs.
  bool nearVertex = false;
  // False when the two offset curves never meet on this side (the mitre point is at infinity);
  // the feet are then -inf and +inf, so the corner always folds away.
  bool reachable = true;
  // The first target vertex the corner's point stands for (a step's departure stands for the
  // ones after it); it carries that vertex's height and time.
  int vertex = 0;
  // A stripe end placed at a corner's point (the rest of that corner folded away); such an end
  // may fall back to squaring off its leg.
  bool borrowedEnd = false;
  // A start or end that touches the line: a start waits where it is for the next corner to move
  // it on, an end is moved back once the stripe is complete.
  bool touchesLine = false;
  // A corner made at a vertex may wait for its point (CornerMaker::place): the fold removal
  // needs only its feet, and most corners that fold away are never placed. Until then arrival
  // and departure are unset; the point lies pointDistance_m from the apex along pointAzimuth_deg.
  bool placed = true;
  double pointAzimuth_deg = 0.0;
  double pointDistance_m = 0.0;
};

// Builds corners of the stripe `offset_m` to the side of `line` (positive to the left).
class CornerMaker {
 public:
  CornerMaker(const StripeLine& line, double offset_m);

  Corner start() const;                // square off leg 0 at its first vertex
  Corner end() const;                  // square off the last leg at its last vertex
  Corner unplacedAt(int legIn) const;  // where legIn meets legIn + 1, its point left for place()
  // Solves the point of a corner that waits for it; other corners are left as they are.
  static void place(Corner& corner);
  Corner startOn(int leg) const;  // the stripe starting square on `leg` at its first vertex
  Corner endOn(int leg) const;    // the stripe ending square on `leg` at its last vertex
  // The stripe starting at `corner`'s departure point (ending at its arrival point).
  static Corner startingAt(const Corner& corner);
  static Corner endingAt(const Corner& corner);
  // Where the offset curves of two legs meet, when they do near the end of `legIn` and the start
  // of `legOut` (within `reach_m`).
  std::optional<Corner> joining(int legIn, int legOut, double reach_m) const;
  // The two square-off points at the end of legIn and the start of legOut, joined directly.
  Corner stepping(int legIn, int legOut) const;
  // `far` with its point pulled in, along the geodesic towards the nearer of the vertices where
  // its legs end and begin, to kMitreLimit * |offset| from that vertex.
  Corner pulledIn(const Corner& far) const;

  double offset_m() const { return offset_m_; }

 private:
  // The corner at `vertex` between a geodesic arriving with azimuth `in_deg` and one leaving with
  // `out_deg`; feet relative to the vertex (positive forward).
  struct Shape {
    // The point: pointDistance_m from the vertex along pointAzimuth_deg (the vertex itself when
    // not reachable).
    double pointAzimuth_deg = 0.0;
    double pointDistance_m = 0.0;
    double inShift_m = 0.0;
    double outShift_m = 0.0;
    bool clipped = false;
    bool reachable = true;
    bool withinMitreLimit = false;  // the point lies within kMitreLimit * |offset| of the vertex
  };
  Shape shapeAt(const LatLon& vertex, double in_deg, double out_deg) const;
  LatLon squareOff(const LatLon& vertex, double azimuth_deg) const;

  const StripeLine& line_;
  double offset_m_;
  double distance_m_;  // |offset|
  double side_;        // +1 left, -1 right
};

}  // namespace kv::wen::msn::stripe
