/*
 * Derives unit up, east and north vectors from longitude and latitude, then scales up, the
 * ellipsoid's normal, into a surface position, so a caller already holding the frame repeats no
 * sines or cosines.
 */
#include "coverage/EarthCentred.h"

#include "base/Geodesy.h"

#include <cmath>
#include <numbers>

namespace ribbon::cli {

using kv::wen::qel::Coordinate;

LocalFrame localFrame(const Coordinate& point) {
  const double latitude = point.y * std::numbers::pi / 180.0;
  const double longitude = point.x * std::numbers::pi / 180.0;
  const double sinLatitude = std::sin(latitude), cosLatitude = std::cos(latitude);
  const double sinLongitude = std::sin(longitude), cosLongitude = std::cos(longitude);
  // East depends on longitude alone, so it keeps unit length even at the poles.
  return {{cosLatitude * cosLongitude, cosLatitude * sinLongitude, sinLatitude},
          {-sinLongitude, cosLongitude, 0.0},
          {-sinLatitude * cosLongitude, -sinLatitude * sinLongitude, cosLatitude}};
}

Vec3 earthCentred(const LocalFrame& frame) {
  static const double a = geodesy::equatorialRadius_m();
  static const double f = geodesy::flattening();
  static const double e2 = f * (2.0 - f);
  const double sinLatitude = frame.up.z;
  const double normalRadius = a / std::sqrt(1.0 - e2 * sinLatitude * sinLatitude);
  // At the north pole the sine is 1, so z is a * sqrt(1 - e2) = a * (1 - f), the polar radius.
  return {normalRadius * frame.up.x, normalRadius * frame.up.y,
          normalRadius * (1.0 - e2) * sinLatitude};
}

Vec3 earthCentred(const Coordinate& point) { return earthCentred(localFrame(point)); }

}  // namespace ribbon::cli
