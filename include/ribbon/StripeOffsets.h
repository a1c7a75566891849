// Where the stripes of a ribbon lie beside the target line, in whole multiples of the route
// spacing. Stripe `index` (0 to stripeCount - 1) of `stripeCount` (at least 1) lies at a
// multiplier that runs from half the count down to minus half, with 0 skipped for an even count
// (its middle pair lies at +1 and -1); a single stripe lies at +1, not on the line. The offset
// in metres is the multiplier times the signed spacing. The plug-in lays its stripes out by
// this rule, and ribbon-plan checks the outermost one against the largest offset a ribbon can
// be built for before planning.
#pragma once

#include <optional>

namespace ribbon {

constexpr int stripeOffsetMultiplier(int stripeCount, int index) {
  if (stripeCount == 1) return 1;
  const int half = stripeCount / 2;
  const int multiplier = half - index;
  if (stripeCount % 2 == 0 && multiplier <= 0) return multiplier - 1;
  return multiplier;
}

// The largest multiplier, in magnitude, of the stripes of `stripeCount` (at least 1): half the
// count, and 1 for a single stripe.
constexpr int outermostStripeMultiplier(int stripeCount) {
  return stripeCount / 2 > 1 ? stripeCount / 2 : 1;
}

// Whether the first stripe is flown forward along the target line: a positive spacing with a
// right turn or a negative one with a left turn, and not for the other two. A zero or NaN
// spacing has no side and decides nothing (nullopt).
constexpr std::optional<bool> firstStripeStartsForward(double spacing_m, bool turningRight) {
  if (spacing_m > 0.0) return turningRight;
  if (spacing_m < 0.0) return !turningRight;
  return std::nullopt;
}

}  // namespace ribbon
