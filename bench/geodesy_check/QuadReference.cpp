/*
 * Finds the azimuths and length of the geodesic joining two points in quad precision, by shooting.
 * The points become Cartesian positions on an ellipsoid scaled to equatorial radius 1. A trial
 * azimuth and length are followed from the first point by a power series, and the miss at the
 * second corrects both until the ends meet. Lengths stay in equatorial radii and angles in radians
 * until the final return.
 */
#include "QuadReference.h"

#include <quadmath.h>

namespace geodesy_check {
namespace {

using Quad = __float128;

const Quad kPi = acosq(-1);
const Quad kA = 6378137;
// Built from whole numbers, because a decimal literal would first be rounded to double and spoil
// the quad digits.
const Quad kF = Quad(1) / (Quad(298257223563) / Quad(1000000000));
const Quad kE2 = kF * (2 - kF);
const Quad kPolar = 1 / (1 - kE2);
constexpr int kOrder = 14;

struct V {
  Quad x, y, z;
};
V operator+(V a, V b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
V operator-(V a, V b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
V operator*(Quad s, V a) { return {s * a.x, s * a.y, s * a.z}; }
Quad dot(V a, V b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
// Surface normal at a, as half the gradient of x² + y² + z² / (1 - e²), which is 1 on the
// ellipsoid. It is linear, so it applies to series coefficients too.
V gradient(V a) { return {a.x, a.y, a.z * kPolar}; }

Quad radians(double degrees) { return Quad(degrees) * (kPi / 180); }

// Position (in equatorial radii) and east, north unit vectors of a point.
struct Site {
  V position, east, north;
};

Site siteAt(double latitude_deg, double longitude_deg) {
  const Quad lat = radians(latitude_deg), lon = radians(longitude_deg);
  const Quad sl = sinq(lat), cl = cosq(lat), so = sinq(lon), co = cosq(lon);
  const Quad n = 1 / sqrtq(1 - kE2 * sl * sl);
  return {{n * cl * co, n * cl * so, n * (1 - kE2) * sl}, {-so, co, 0}, {-sl * co, -sl * so, cl}};
}

// r'' = -(r' . A r') / |A r|^2 A r, summed as a power series in the length.
void follow(V start, V tangent, Quad length, V& end, V& endTangent) {
  V r[kOrder + 1];
  V g[kOrder + 1];
  Quad u[kOrder], w[kOrder], q[kOrder];
  r[0] = start;
  r[1] = tangent;
  g[0] = gradient(start);
  g[1] = gradient(tangent);
  for (int k = 0; k + 2 <= kOrder; ++k) {
    u[k] = 0;
    w[k] = 0;
    for (int i = 0; i <= k; ++i) {
      // Coefficient k of r' . A r' needs r and g only up to k + 1, all known by now.
      u[k] += Quad((i + 1) * (k - i + 1)) * dot(r[i + 1], g[k - i + 1]);
      w[k] += dot(g[i], g[k - i]);
    }
    Quad qk = u[k];
    // Series division of u by w: for k = 1, q[1] = (u[1] - w[1] * q[0]) / w[0].
    for (int j = 1; j <= k; ++j) qk -= w[j] * q[k - j];
    q[k] = qk / w[0];
    V acceleration{0, 0, 0};
    for (int i = 0; i <= k; ++i) acceleration = acceleration - q[i] * g[k - i];
    r[k + 2] = (Quad(1) / Quad((k + 1) * (k + 2))) * acceleration;
    g[k + 2] = gradient(r[k + 2]);
  }
  end = start;
  endTangent = {0, 0, 0};
  Quad power = 1;
  for (int k = 1; k <= kOrder; ++k) {
    // Uses length^(k-1), so it must come before power is multiplied up for the position term.
    endTangent = endTangent + (Quad(k) * power) * r[k];
    power *= length;
    end = end + power * r[k];
  }
}

Quad degreesOf(Quad y, Quad x) { return atan2q(y, x) * (180 / kPi); }

}  // namespace

QuadInverse quadInverse(double latitude1_deg, double longitude1_deg, double latitude2_deg,
                        double longitude2_deg) {
  const Site from = siteAt(latitude1_deg, longitude1_deg);
  const Site to = siteAt(latitude2_deg, longitude2_deg);
  const V chord = to.position - from.position;
  // The chord starts the search: its direction in the first point's tangent plane, and its length,
  // slightly short of the geodesic's.
  Quad azimuth = atan2q(dot(chord, from.east), dot(chord, from.north));
  Quad length = sqrtq(dot(chord, chord));
  V end{}, endTangent{};
  const auto missAt = [&](Quad a, Quad s, V& reached, V& tangent) {
    follow(from.position, sinq(a) * from.east + cosq(a) * from.north, s, reached, tangent);
    return reached - to.position;
  };
  for (int step = 0; step < 8; ++step) {
    const V miss = missAt(azimuth, length, end, endTangent);
    // One step serves both unknowns, radians and radii; at 100 km the length is about 0.0157, so h
    // is about 1.6e-14.
    const Quad h = length * Quad(1e-12);
    V ignored{}, ignoredTangent{};
    const V byAzimuth = (1 / h) * (missAt(azimuth + h, length, ignored, ignoredTangent) - miss);
    const V byLength = (1 / h) * (missAt(azimuth, length + h, ignored, ignoredTangent) - miss);
    // Least squares on the 3 x 2 system (the miss lies in the tangent plane to first order).
    const Quad aa = dot(byAzimuth, byAzimuth), ab = dot(byAzimuth, byLength),
               bb = dot(byLength, byLength);
    const Quad am = dot(byAzimuth, miss), bm = dot(byLength, miss);
    const Quad determinant = aa * bb - ab * ab;
    azimuth -= (bb * am - ab * bm) / determinant;
    length -= (aa * bm - ab * am) / determinant;
  }
  // The loop's last tangent predates the final correction, so the line is followed once more for
  // the arrival azimuth.
  missAt(azimuth, length, end, endTangent);
  return {static_cast<double>(length * kA), static_cast<double>(azimuth * (180 / kPi)),
          static_cast<double>(degreesOf(dot(endTangent, to.east), dot(endTangent, to.north)))};
}

}  // namespace geodesy_check
