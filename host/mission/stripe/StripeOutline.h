// The ribbon's outline: a closed ring around the target line and all its stripes. It runs
// along the leftmost stripe (the one with the largest positive offset, or the line itself when
// no stripe lies left of it) in the line's direction, then back along the rightmost one (the
// most negative offset, or the line), and closes on its first point.
#pragma once

#include "kv/wen/msn/Geometry.h"

#include <vector>

namespace kv::wen::msn::stripe {

// `flown` holds the stripes as flown, with their offsets and sweeps (1: flown against the
// line's direction), one entry each.
Geometry ribbonOutline(const std::vector<Coordinate>& line, const std::vector<Geometry>& flown,
                       const std::vector<double>& offsets_m, const std::vector<int>& sweeps);

}  // namespace kv::wen::msn::stripe
