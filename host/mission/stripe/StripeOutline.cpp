#include "StripeOutline.h"

#include <algorithm>

namespace kv::wen::msn::stripe {
namespace {

// The points of stripe `index` in the line's direction, or the line when index < 0.
std::vector<Coordinate> inLineOrder(const std::vector<Coordinate>& line,
                                    const std::vector<Geometry>& flown,
                                    const std::vector<int>& sweeps, int index) {
  if (index < 0) return line;
  const std::size_t i = static_cast<std::size_t>(index);
  std::vector<Coordinate> points = flown[i].vertices();
  if (i < sweeps.size() && sweeps[i] == 1) std::reverse(points.begin(), points.end());
  return points;
}

}  // namespace

Geometry ribbonOutline(const std::vector<Coordinate>& line, const std::vector<Geometry>& flown,
                       const std::vector<double>& offsets_m, const std::vector<int>& sweeps) {
  int leftmost = -1;
  int rightmost = -1;
  double leftmost_m = 0.0;
  double rightmost_m = 0.0;
  const std::size_t count = std::min(flown.size(), offsets_m.size());
  for (std::size_t i = 0; i < count; ++i) {
    if (offsets_m[i] > leftmost_m) {
      leftmost_m = offsets_m[i];
      leftmost = static_cast<int>(i);
    }
    if (offsets_m[i] < rightmost_m) {
      rightmost_m = offsets_m[i];
      rightmost = static_cast<int>(i);
    }
  }
  std::vector<Coordinate> ring = inLineOrder(line, flown, sweeps, leftmost);
  const std::vector<Coordinate> right = inLineOrder(line, flown, sweeps, rightmost);
  ring.insert(ring.end(), right.rbegin(), right.rend());
  if (!ring.empty()) ring.push_back(ring.front());
  return Geometry(std::move(ring));
}

}  // namespace kv::wen::msn::stripe
