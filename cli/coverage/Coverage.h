// Coverage: how much of a line the swaths of a route image. A point of the line is covered when
// it lies inside at least one swath, and overlapped when swaths of two or more stripes cover it
// (neighbouring legs of one stripe overlapping inside a bend do not count). Distances are along
// the line's geodesics from its first vertex. Each swath is measured in a plane touching the
// Earth at its leg's start, into which the line's geodesics fall as straight lines: within
// centimetres for swaths of tens of kilometres. Gaps shorter than 10 cm are not gaps. The work
// is n log n in the line's vertices and the swaths, through a grid over the Earth-centred frame.
#pragma once

#include "coverage/Swaths.h"

#include <optional>
#include <string>
#include <vector>

namespace ribbon::cli {

// The coverage of the geodesic polyline `line` (longitude x, latitude y) by `swaths`.
LineCoverage lineCoverage(const std::vector<Coordinate>& line, const std::vector<Swath>& swaths);

// The side offsets of the route's leftmost and rightmost stripes from its target line (positive
// to the left): each stripe's median over up to 201 of its points spread along it, placed in a
// local plane (within a quarter of a percent).
struct CorridorEdges {
  double left_m = 0.0;
  double right_m = 0.0;
};

struct RouteCoverage {
  LineCoverage targetLine;
  std::optional<LineCoverage> corridor;  // when corridor edges were given
  // Why nothing was measured, when the work would have grown beyond bounds (the figures are
  // then empty); else empty.
  std::string unmeasured;
};

// The coverage of `line` by `swaths`, and with `corridorEdges` that of the corridor between
// them, measured on nine lines parallel to `line`, evenly across the corridor from edge to edge
// (each vertex shifted square to its legs' mean direction, mitred up to twice the offset). The
// corridor's distances are along `line`: its shares are the mean of the nine lines', and a gap
// is a stretch where any of them is not covered. The work is spread over at most `threads`
// threads, the caller's included (0: one per core); the figures do not depend on their number.
RouteCoverage measureCoverage(const std::vector<Coordinate>& line, const std::vector<Swath>& swaths,
                              std::optional<CorridorEdges> corridorEdges, unsigned threads = 0);

// None when the route has fewer than two stripes at least a metre apart.
std::optional<CorridorEdges> outermostStripes(const PlannedRoute& route);

}  // namespace ribbon::cli
