// Trigonometry in degrees for the geodesy of short lines, where these calls are a large part of
// the cost: several times faster than GeographicLib's Math::sincosd and Math::AngDiff. Exact at
// multiples of 90 degrees, as those are, and within an ulp or two elsewhere; the reduction to a
// quadrant is exact.
#pragma once

#include <cmath>

namespace kv::wen::qel {

constexpr double kDegreesPerRadian = 180.0 / M_PI;
constexpr double kRadiansPerDegree = M_PI / 180.0;

// Sine and cosine of a finite angle in degrees.
inline void sinCosDegrees(double angle_deg, double& sine, double& cosine) {
  // angle - 90 q, with q the nearest whole number of quarter turns, is exact (Sterbenz: both
  // lie within a factor of two of each other); only huge angles need the remainder first.
  if (!(std::fabs(angle_deg) <= 1e9)) angle_deg = std::remainder(angle_deg, 360.0);
  const double quadrant = std::nearbyint(angle_deg / 90.0);
  const double radians = (angle_deg - 90.0 * quadrant) * kRadiansPerDegree;
  const double s = std::sin(radians);
  const double c = std::cos(radians);
  switch (static_cast<int>(quadrant) & 3) {
    case 0:
      sine = s;
      cosine = c;
      break;
    case 1:
      sine = c;
      cosine = -s;
      break;
    case 2:
      sine = -s;
      cosine = -c;
      break;
    default:
      sine = -c;
      cosine = s;
      break;
  }
  cosine += 0.0;  // no negative zero
}

// y - x reduced to [-180, 180], formed exactly before it is rounded once.
inline double angleDifferenceDegrees(double x_deg, double y_deg) {
  if (!(std::fabs(x_deg) <= 180.0)) x_deg = std::remainder(x_deg, 360.0);
  if (!(std::fabs(y_deg) <= 180.0)) y_deg = std::remainder(y_deg, 360.0);
  // Knuth's two-sum: difference + error == y - x exactly.
  const double difference = y_deg - x_deg;
  const double xPart = difference - y_deg;  // the -x that made it in
  const double yPart = difference - xPart;
  const double error = (y_deg - yPart) + (-x_deg - xPart);
  double reduced = difference;  // within [-360, 360]; a 360 off is exact
  if (reduced > 180.0) reduced -= 360.0;
  if (reduced < -180.0) reduced += 360.0;
  return reduced + error;
}

}  // namespace kv::wen::qel
