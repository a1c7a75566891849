// Earth-centred, Earth-fixed coordinates (x towards latitude 0 and longitude 0, z towards the
// north pole) of points on the WGS84 ellipsoid and of the local frame there, from the sines and
// cosines of the geodetic latitude and the longitude. Positions on the ellipsoid are in units of
// the equatorial radius (times kEquatorialRadius_m for metres); the frame's up vector is the unit
// surface normal, which is also the point of that latitude and longitude on the unit sphere.
// Internal to the host's libraries: not a part of the plug-in's contract.
#pragma once

#include "qel/Vec3.h"

#include <cmath>

namespace kv::wen::qel::earth {

// WGS84: equatorial radius in metres, flattening, and the derived squared eccentricity.
constexpr double kEquatorialRadius_m = 6378137.0;
constexpr double kFlattening = 1.0 / 298.257223563;
constexpr double kEccentricity2 = kFlattening * (2.0 - kFlattening);

// The point of the ellipsoid at a latitude and longitude, in equatorial radii: the prime
// vertical radius N / a = 1 / sqrt(1 - e^2 sin^2(latitude)) times (cos(lat) cos(lon),
// cos(lat) sin(lon), (1 - e^2) sin(lat)).
inline Vec3 ellipsoidPoint(double sinLat, double cosLat, double sinLon, double cosLon) {
  const double inverseW = 1.0 / std::sqrt(1.0 - kEccentricity2 * sinLat * sinLat);
  return {cosLat * inverseW * cosLon, cosLat * inverseW * sinLon,
          (1.0 - kEccentricity2) * sinLat * inverseW};
}

// The unit surface normal at a latitude and longitude.
inline Vec3 unitNormal(double sinLat, double cosLat, double sinLon, double cosLon) {
  return {cosLat * cosLon, cosLat * sinLon, sinLat};
}

// The local frame at a latitude and longitude: unit vectors east, north and up.
struct LocalFrame {
  Vec3 east;
  Vec3 north;
  Vec3 up;
};

inline LocalFrame localFrame(double sinLat, double cosLat, double sinLon, double cosLon) {
  return {{-sinLon, cosLon, 0.0},
          {-sinLat * cosLon, -sinLat * sinLon, cosLat},
          unitNormal(sinLat, cosLat, sinLon, cosLon)};
}

}  // namespace kv::wen::qel::earth
