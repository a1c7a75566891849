/*
 * Finds the stripes with the largest positive and most negative offsets, then joins them into one
 * closed ring. A side flown against the line is stored backwards, so its sweep decides which way
 * its points are read. The line itself stands in for a side without stripes.
 */
#include "StripeOutline.h"

#include <algorithm>

namespace kv::wen::msn::stripe {
namespace {

// The points of stripe `index` (or the line, when index < 0) and whether they are flown against
// the line's direction.
struct Side {
  const std::vector<Coordinate>& points;
  bool reversed;
};

Side sideOf(const std::vector<Coordinate>& line, const std::vector<Geometry>& flown,
            const std::vector<int>& sweeps, int index) {
  if (index < 0) return {line, false};
  const std::size_t i = static_cast<std::size_t>(index);
  // A stripe with no sweep entry counts as flown in the line's direction.
  return {flown[i].vertices(), i < sweeps.size() && sweeps[i] == 1};
}

}  // namespace

Geometry ribbonOutline(const std::vector<Coordinate>& line, const std::vector<Geometry>& flown,
                       const std::vector<double>& offsets_m, const std::vector<int>& sweeps) {
  // Index -1 means the line, at offset 0. Offsets {10, 30} give leftmost 1 and leave rightmost at
  // -1; equal offsets keep the first stripe found.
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
  const Side left = sideOf(line, flown, sweeps, leftmost);
  const Side right = sideOf(line, flown, sweeps, rightmost);
  std::vector<Coordinate> ring;
  ring.reserve(left.points.size() + right.points.size() + 1);
  // The left side in the line's direction, then the right side against it.
  if (left.reversed) {
    ring.insert(ring.end(), left.points.rbegin(), left.points.rend());
  } else {
    ring.insert(ring.end(), left.points.begin(), left.points.end());
  }
  if (right.reversed) {
    // Points flown against the line already run in the order the way back needs.
    ring.insert(ring.end(), right.points.begin(), right.points.end());
  } else {
    ring.insert(ring.end(), right.points.rbegin(), right.points.rend());
  }
  // front() needs a point to exist, so an empty ring stays empty.
  if (!ring.empty()) ring.push_back(ring.front());
  return Geometry(std::move(ring));
}

}  // namespace kv::wen::msn::stripe
