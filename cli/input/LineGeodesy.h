// LineGeodesy: the measures a line generalisation works with. Unit vectors of positions on a
// sphere, on which great circles are planes through the centre (fast orientation and distance
// tests), and the exact geodesic distance on the WGS84 ellipsoid from a point to a geodesic
// segment, which decides what the sphere only estimates.
#pragma once

#include "kv/wen/qel/Coordinate.h"

namespace ribbon::cli {

// A position as a unit vector: the geodetic latitude and longitude taken on a unit sphere.
struct UnitVector {
  double x = 0.0;
  double y = 0.0;
  double z = 0.0;
};

UnitVector unitOf(const kv::wen::qel::Coordinate& position);
// The longitude (x) and latitude (y) of `unit`, in degrees; z and w are left as they are.
void placeAt(const UnitVector& unit, kv::wen::qel::Coordinate& position);

inline UnitVector cross(const UnitVector& a, const UnitVector& b) {
  return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
inline double dot(const UnitVector& a, const UnitVector& b) {
  return a.x * b.x + a.y * b.y + a.z * b.z;
}
// `v` scaled to length 1; a zero vector stays zero.
UnitVector normalised(const UnitVector& v);

// The point nearest `p` on the great-circle arc from `a` to `b`, on the unit sphere.
UnitVector nearestOnArc(const UnitVector& p, const UnitVector& a, const UnitVector& b);

// The distance in metres on the ellipsoid between `position` and the nearby `unit`, from the
// ellipsoid's radii of curvature midway: true to a few parts in a million over tens of
// kilometres, and cheap, to find which points need the exact distance.
double nearbyDistance_m(const kv::wen::qel::Coordinate& position, const UnitVector& unit);

// The geodesic distance in metres from `point` to the geodesic segment from `a` to `b`.
double distanceToGeodesic_m(const kv::wen::qel::Coordinate& point,
                            const kv::wen::qel::Coordinate& a, const kv::wen::qel::Coordinate& b);

}  // namespace ribbon::cli
