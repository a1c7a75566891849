/*
 * Thins a line to the vertices that matter at a given tolerance: a span between two kept vertices
 * is split at its farthest vertex until that vertex lies within the tolerance. Spans wait on an
 * explicit stack, so a long line cannot exhaust the call stack.
 */
#include "DouglasPeucker.h"

#include "input/LineGeodesy.h"

#include <cstddef>
#include <utility>

namespace ribbon::reference {

std::vector<kv::wen::qel::Coordinate> douglasPeucker(
    const std::vector<kv::wen::qel::Coordinate>& line, double tolerance_m) {
  // The negated comparison also returns the line unchanged for a NaN tolerance.
  if (line.size() <= 2 || !(tolerance_m > 0.0)) return line;
  std::vector<cli::UnitVector> units;
  for (const kv::wen::qel::Coordinate& vertex : line) units.push_back(cli::unitOf(vertex));
  std::vector<bool> kept(line.size(), false);
  kept.front() = kept.back() = true;
  std::vector<std::pair<std::size_t, std::size_t>> spans = {{0, line.size() - 1}};
  while (!spans.empty()) {
    const auto [first, last] = spans.back();
    spans.pop_back();
    // The nearby distance finds the farthest vertex; the exact one decides.
    double farthest_m = 0.0;
    std::size_t farthestAt = first;
    for (std::size_t i = first + 1; i < last; ++i) {
      const double distance_m =
          cli::nearbyDistance_m(line[i], cli::nearestOnArc(units[i], units[first], units[last]));
      if (distance_m > farthest_m) {
        farthest_m = distance_m;
        farthestAt = i;
      }
    }
    // farthestAt stays at first when the span has no inner vertex or none is measured off the arc;
    // a distance equal to the tolerance also ends the splitting.
    if (farthestAt == first ||
        cli::distanceToGeodesic_m(line[farthestAt], line[first], line[last]) <= tolerance_m) {
      continue;
    }
    kept[farthestAt] = true;
    spans.emplace_back(first, farthestAt);
    spans.emplace_back(farthestAt, last);
  }
  std::vector<kv::wen::qel::Coordinate> simplified;
  for (std::size_t i = 0; i < line.size(); ++i) {
    if (kept[i]) simplified.push_back(line[i]);
  }
  return simplified;
}

}  // namespace ribbon::reference
