// Coverage: how much of a line the swaths of a route image. A point of the line is covered when
// it lies inside at least one swath, and overlapped when swaths of two or more stripes cover it
// (neighbouring legs of one stripe overlapping inside a bend do not count). Distances are along
// the line's geodesics from its first vertex. Each swath is measured in a plane touching the
// Earth at its leg's start, into which the line's geodesics fall as straight lines: within
// centimetres for swaths of tens of kilometres. Gaps shorter than 10 cm are not gaps. The work
// is n log n in the line's vertices and the swaths, through a grid over the Earth-centred frame.
#pragma once

#include "Swaths.h"

#include <vector>

namespace ribbon::cli {

struct CoverageGap {
  double from_m = 0.0;  // along the line
  double to_m = 0.0;
};

struct LineCoverage {
  double length_m = 0.0;
  double covered_m = 0.0;         // inside at least one swath
  double overlapped_m = 0.0;      // inside the swaths of two or more stripes
  std::vector<CoverageGap> gaps;  // every stretch not covered, in order along the line

  double coveredShare() const { return length_m > 0.0 ? covered_m / length_m : 0.0; }
  double overlappedShare() const { return length_m > 0.0 ? overlapped_m / length_m : 0.0; }
};

// The coverage of the geodesic polyline `line` (longitude x, latitude y) by `swaths`.
LineCoverage lineCoverage(const std::vector<Coordinate>& line, const std::vector<Swath>& swaths);

}  // namespace ribbon::cli
