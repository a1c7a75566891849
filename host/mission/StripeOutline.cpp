/*
 * Finds the outermost stripe on either side in one pass and joins the two into a ring.
 */
#include "StripeOutline.h"

namespace kv::wen::msn::stripe {

Geometry ribbonOutline(const std::vector<Coordinate>& line,
                       const std::vector<std::vector<Coordinate>>& stripes,
                       const std::vector<double>& offsets_m) {
  const std::vector<Coordinate>* left = &line;
  const std::vector<Coordinate>* right = &line;
  double leftmost_m = 0.0;
  double rightmost_m = 0.0;
  for (std::size_t i = 0; i < stripes.size() && i < offsets_m.size(); ++i) {
    // Strict comparison keeps the first of equal offsets. Offsets 20, -10 and -30 select 20 and
    // -30.
    if (offsets_m[i] > leftmost_m) {
      leftmost_m = offsets_m[i];
      left = &stripes[i];
    }
    if (offsets_m[i] < rightmost_m) {
      rightmost_m = offsets_m[i];
      right = &stripes[i];
    }
  }
  std::vector<Coordinate> ring(left->begin(), left->end());
  ring.insert(ring.end(), right->rbegin(), right->rend());
  // With no points there is no first one to repeat, and the ring stays empty.
  if (!ring.empty()) ring.push_back(ring.front());
  return Geometry(std::move(ring));
}

}  // namespace kv::wen::msn::stripe
