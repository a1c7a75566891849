#include "ShortLineSeries.h"

#include <cmath>

namespace kv::wen::qel::shortline {
namespace {

Vec3 gradientOf(const Vec3& v) { return {v.x, v.y, v.z * kPolarScale}; }  // A v

// 1 / ((k + 1) (k + 2)): the s^(k + 2) term of r from the s^k term of r''.
constexpr double kTermFactor[] = {1.0 / 2, 1.0 / 6, 1.0 / 12, 1.0 / 20, 1.0 / 30};
constexpr double kInverse[] = {0.0, 1.0, 1.0 / 2, 1.0 / 3, 1.0 / 4, 1.0 / 5};

// The series of order `Order` (r up to length^Order), coefficients r[k] and g[k] = A r[k].
// By Joachimsthal's theorem (the distance from the centre to the tangent plane times the
// semi-diameter along the geodesic is constant), (r' . A r') |A r|^2 is constant along a
// geodesic, so q = K / w^2 with w = |A r|^2 and K its starting value. The series of w needs
// r only up to the order being found, which keeps the recurrence short.
template <int Order>
ArcEnd sumSeries(const Vec3& start, const Vec3& tangent, double length) {
  Vec3 r[Order + 1];
  Vec3 g[Order + 1];
  double w[Order - 1];
  double y[Order - 1];  // w^-2
  r[0] = start;
  g[0] = gradientOf(start);
  r[1] = tangent;
  g[1] = gradientOf(tangent);
  w[0] = dot(g[0], g[0]);
  const double inverseW0 = 1.0 / w[0];
  y[0] = inverseW0 * inverseW0;
  const double constant = dot(tangent, g[1]) * w[0];
  for (int k = 0; k + 2 <= Order; ++k) {
    if (k > 0) {
      // w[k] = sum g[i] . g[k - i], symmetric, so each pair is taken once.
      double wk = 0.0;
      for (int i = 0; 2 * i < k; ++i) wk += dot(g[i], g[k - i]);
      wk *= 2.0;
      if (k % 2 == 0) wk += dot(g[k / 2], g[k / 2]);
      w[k] = wk;
      // y = w^-2: k w0 y[k] = -sum_{j=1..k} (j + k) w[j] y[k - j].
      double yk = 0.0;
      for (int j = 1; j <= k; ++j) yk -= (j + k) * w[j] * y[k - j];
      y[k] = yk * inverseW0 * kInverse[k];
    }
    Vec3 acceleration{};  // the s^k term of r'' = -K y A r
    for (int i = 0; i <= k; ++i) acceleration = plus(acceleration, scaled(g[k - i], y[i]));
    r[k + 2] = scaled(acceleration, -constant * kTermFactor[k]);
    g[k + 2] = gradientOf(r[k + 2]);
  }
  // Horner's rule: r(s) - r(0) = s (r1 + s (r2 + ...)), r'(s) = r1 + s (2 r2 + s (3 r3 + ...)).
  Vec3 displacement = r[Order];
  Vec3 direction = scaled(r[Order], Order);
  for (int k = Order - 1; k >= 1; --k) {
    displacement = plus(r[k], scaled(displacement, length));
    direction = plus(scaled(r[k], k), scaled(direction, length));
  }
  return {scaled(displacement, length), direction};
}

}  // namespace

ArcEnd followGeodesic(const Vec3& start, const Vec3& tangent, double length) {
  // The lowest order whose truncation error stays below 1e-8 m in position and 1e-12 rad in
  // direction at that length (found against the series summed to order 12 in 30-digit
  // arithmetic; the error grows as length^(order + 1) and length^order).
  const double length_m = std::fabs(length) * earth::kEquatorialRadius_m;
  if (length_m <= 1000.0) return sumSeries<3>(start, tangent, length);
  if (length_m <= 12000.0) return sumSeries<4>(start, tangent, length);
  if (length_m <= 60000.0) return sumSeries<5>(start, tangent, length);
  return sumSeries<6>(start, tangent, length);
}

}  // namespace kv::wen::qel::shortline
