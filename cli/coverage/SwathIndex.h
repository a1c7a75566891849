// SwathIndex: the swaths of a route, each with the plane it is measured in (touching the Earth at
// its leg's start, into which the line's geodesics fall as straight lines), filed by the cells
// of a uniform grid over the Earth-centred frame that their pieces meet, so that each segment of
// a line is tested only against the swaths near it. The grid's cell grows with the swaths'
// typical size, and past that until a swath meets a bounded number of cells on average, so the
// index stays linear in the swaths however far they reach.
#pragma once

#include "coverage/Vec3.h"
#include "route/SwathCoverage.h"

#include <cstddef>
#include <memory>
#include <vector>

namespace ribbon::cli {

// A stretch of a line inside a swath of `stripe`, from_m to to_m along the line.
struct StripeStretch {
  int stripe;
  double from_m;
  double to_m;
};

// Shorter gaps are below what the plane approximation resolves, and image nothing anyway.
constexpr double closedGap_m = 0.1;

class SwathIndex {
 public:
  // Files `swaths`, which must outlive the index, on at most `threads` threads (the caller's
  // among them); inside() stops once the tests of all its calls together pass `mostTests`.
  SwathIndex(const std::vector<Swath>& swaths, std::size_t threads, double mostTests);
  ~SwathIndex();
  SwathIndex(const SwathIndex&) = delete;
  SwathIndex& operator=(const SwathIndex&) = delete;

  // The stretches of the polyline (Earth-centred `vertices`, `along_m` at each) inside each
  // swath, with the swath's stripe: each stripe's stretches less than closedGap_m apart joined,
  // in no order across stripes. Calls on several threads at once are safe.
  std::vector<StripeStretch> inside(const std::vector<Vec3>& vertices,
                                    const std::vector<double>& along_m) const;

  // Whether the tests ran past their most: what inside() found is then incomplete.
  bool exhausted() const;

 private:
  class Filing;
  std::unique_ptr<Filing> filing_;
};

}  // namespace ribbon::cli
