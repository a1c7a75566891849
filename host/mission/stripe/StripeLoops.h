// Cutting the loops out of a stripe: wherever a later piece of the stripe crosses an earlier
// one, the part between them is dropped and the crossing point joins the two. One pass over the
// points with a uniform grid of the pieces kept so far: expected linear time.
#pragma once

#include "StripeGeodesy.h"

#include <vector>

namespace kv::wen::msn::stripe {

struct StripePoint {
  LatLon position;
  int vertex = 0;  // the target vertex whose height and time the point carries
};

// Cuts the loops out of the stripe `points`, which then never crosses itself. A crossing point
// carries the height and time of the first point that it replaces. `pieceLength_m` is the
// stripe's typical piece length, which sizes the grid's cells.
void cutLoops(std::vector<StripePoint>& points, double pieceLength_m);

}  // namespace kv::wen::msn::stripe
