// The walk of the action points' target points along the target vertex list: forward on the
// first, third, ... stripe and backward on the others, stopping at the ends of the list, so that
// one stripe's last target point is where the next stripe starts.
#pragma once

namespace ribbon::planner {

// 1 on the first, third, fifth ... stripe (index 0, 2, 4, ...): the lowest bit of index - 1.
constexpr int isOddStripe(int stripeIndex) { return (stripeIndex - 1) & 1; }

// The target index after `tgtJ` has been aimed at, in a list of `tgtAll` vertices.
constexpr int nextTargetIndex(int tgtJ, int isOdd, int tgtAll) {
  tgtJ += isOdd == 1 ? 1 : -1;
  if (tgtJ == -1) return 0;
  if (tgtJ == tgtAll) return tgtAll - 1;
  return tgtJ;
}

}  // namespace ribbon::planner
