// GeoSpheroid: geodesy on the WGS84 ellipsoid (the solutions of Wgs84Geodesic.h, accurate to
// nanometres). Positions are Coordinates with x longitude and y latitude in degrees; distances
// are metres; bearings are degrees clockwise from north in [0, 360); longitudes returned are in
// [-180, 180). Finite input with |latitude| <= 90 never yields NaN; a NaN or a latitude beyond
// the poles in the input gives NaN in the result.
#pragma once

#include "kv/wen/HostExport.h"
#include "kv/wen/qel/Coordinate.h"

namespace kv::wen::qel {

class KV_QEL_API GeoSpheroid {
 public:
  GeoSpheroid() = default;

  // Initial bearing of the geodesic from `from` to `to`. Coincident points give 0.
  double getBearing(const Coordinate& from, const Coordinate& to) const;

  // Point reached from `start` after `distance_m` metres along the geodesic that leaves `start`
  // at `bearing_deg`; a negative distance goes backwards along that geodesic (the same as the
  // opposite bearing). The result's z is start.z + heightChange_m; its w is start.w.
  Coordinate getDestination(const Coordinate& start, double distance_m, double bearing_deg,
                            double heightChange_m) const;

  // Geodesic distance in metres.
  double getDistance(const Coordinate& from, const Coordinate& to) const;

  // Angle at `vertex` between the directions to `a` and to `b`, in [0, 180]; 180 is straight on.
  // When `a` or `b` coincides with `vertex` there is no direction and the answer is 180.
  double getIncludedAngle(const Coordinate& vertex, const Coordinate& a, const Coordinate& b) const;

  // Sign of the turn at `vertex` on the path previous -> vertex -> next, from the heading on
  // arrival at `vertex` to the heading on departure: 1 when it turns clockwise (towards growing
  // bearing), -1 counter-clockwise, 0 straight on or when a neighbour coincides with `vertex`.
  // A reversal (a turn of exactly 180 degrees) gives 1.
  int checkClockwiseSign(const Coordinate& previous, const Coordinate& vertex,
                         const Coordinate& next) const;
};

}  // namespace kv::wen::qel
