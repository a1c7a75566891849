// The short-line geodesic on the WGS84 ellipsoid as a power series in its length, in Earth-centred
// coordinates scaled by the equatorial radius (the ellipsoid is x^2 + y^2 + z^2 / (1 - e^2) = 1).
//
// A geodesic r(s) parametrised by length has its acceleration along the surface normal:
// r'' = -q A r, with A = diag(1, 1, 1 / (1 - e^2)) the gradient of the ellipsoid's equation and
// q = (r' . A r') / |A r|^2 the factor that keeps r on the surface. The series coefficients of
// r follow from that equation one order at a time (products and quotients of power series), and
// the displacement from the start is summed without ever subtracting two positions, so short
// lines keep their full relative precision.
#pragma once

#include "qel/EarthCentred.h"

namespace kv::wen::qel::shortline {

using earth::Vec3;

constexpr double kPolarScale = 1.0 / (1.0 - earth::kEccentricity2);  // A's z entry

// Where a geodesic arc ends, relative to its start: the displacement (in equatorial radii) and
// the tangent there (a unit vector to the series' accuracy).
struct ArcEnd {
  Vec3 displacement;
  Vec3 tangent;
};

// Follows the geodesic that leaves `start` (on the ellipsoid) along the unit tangent `tangent`
// for the signed length `length` (in equatorial radii). Accurate to 1e-8 m in position and
// 1e-12 rad in direction for lengths up to 120 km; the series is cut at the order that length
// needs.
ArcEnd followGeodesic(const Vec3& start, const Vec3& tangent, double length);

}  // namespace kv::wen::qel::shortline
