// The check that needCheck asks for, within stripeTolerance_m: every stripe point made at a
// corner lies |offset| from the geodesic of each leg it belongs to, except a clipped one, which
// lies kMitreLimit * |offset| from its apex and as far from one leg as from the other. Measured
// afresh: the foot on the leg is placed with a direct solution and the across-track distance
// taken with an inverse one.
#pragma once

#include "StripeCorners.h"
#include "StripeLine.h"

#include <vector>

namespace kv::wen::msn::stripe {

// The accuracy the builder promises: 1 cm plus one part in a million of the offset.
double stripeTolerance_m(double offset_m);

// Throws std::runtime_error naming the target vertex and the leg (or apex) when a point is off.
void checkStripe(const StripeLine& line, const std::vector<Corner>& corners, double offset_m);

}  // namespace kv::wen::msn::stripe
