// One stripe: the target line shifted sideways along the spheroid, one stripe vertex per target
// vertex. Corners are mitred up to kMitreLimit and clipped beyond; folds on the inner side of
// bends are removed (StripeFolds.h); loops left where distant parts of the line come close are
// cut out (StripeLoops.h) unless the line itself crosses or touches itself. The vertices of a
// removed part become exact copies of the point where the stripe goes on.
//
// Cost: one geodesic direct solution per vertex (the legs' inverse solutions come solved with
// the StripeLine), plus expected constant work per vertex for folds and loops.
#pragma once

#include "StripeCorners.h"
#include "StripeLine.h"
#include "StripeLineIndex.h"

#include "kv/wen/qel/Coordinate.h"

#include <vector>

namespace kv::wen::msn::stripe {

struct Stripe {
  // In the line's direction, point k made from target vertex k; each carries z and w of its
  // target vertex, except that a run of collapsed copies carries those of its first vertex.
  std::vector<qel::Coordinate> points;
  // The corners the points were made from, for checking: empty for offset 0 and unless asked
  // for (they take more memory than the points, and are let go as soon as the points are made).
  std::vector<Corner> corners;
};

// `vertices` are the line's own vertices (for z and w); offset_m is positive to the left. An
// offset of 0 gives the vertices themselves. `keepCorners` keeps the corners in the result.
Stripe offsetStripe(const StripeLine& line, const StripeLineIndex& index,
                    const std::vector<qel::Coordinate>& vertices, double offset_m,
                    bool keepCorners);

}  // namespace kv::wen::msn::stripe
