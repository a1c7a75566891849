// The ribbon's outline: a closed ring around the target line and all its stripes. It runs
// along the leftmost stripe (the one with the largest positive offset, or the line itself when
// no stripe lies left of it) in the line's direction, then back along the rightmost one (the
// most negative offset, or the line), and closes on its first point.
#pragma once

#include "kv/wen/msn/Geometry.h"

#include <vector>

namespace kv::wen::msn::stripe {

// `stripes` in the line's direction, `offsets_m` one per stripe.
Geometry ribbonOutline(const std::vector<Coordinate>& line,
                       const std::vector<std::vector<Coordinate>>& stripes,
                       const std::vector<double>& offsets_m);

}  // namespace kv::wen::msn::stripe
