// LineSimplifier: generalises a line for flying, so that wiggles within a tolerance neither
// become turns nor sharpen the corners left (as keeping the line's extreme vertices does).
//
// Each candidate is the taut string of the line's corridor at one tolerance: the shortest line
// from the first vertex to the last that passes, in order, through a gate across every vertex,
// a segment along the bisector of the line's turn there that reaches the tolerance on either
// side, stopping short of where it would cross a nearby vertex's gate. Each vertex of the line
// lies within the tolerance of where the candidate crosses its gate, and each piece of the
// candidate within it of the leg it spans: the candidate keeps within the tolerance of the line
// both ways, and it turns only at the end of a gate, where the corridor makes it. A wider
// tolerance widens every gate, so the string gets no longer as the tolerance grows.
//
// The candidates are the line itself and the taut strings at 10, 15, 20, 25, 30, 40, 50, 60
// and 80 m times each power of ten up to the tolerance; each is ranked by what flying it costs,
// as the caller finds out (the pre-turn loops of the route planned along it, then the route's
// length), then by its vertices, and the first of the lowest rank is the result. The same
// candidates lie below any larger tolerance, so a larger tolerance never gives a route of more
// loops, nor, with as many, a longer one; with fewer loops the route may be longer. Linear in
// the vertices for each candidate, besides the ranking.
#pragma once

#include "kv/wen/qel/Coordinate.h"

#include <functional>
#include <optional>
#include <vector>

namespace ribbon::cli {

struct SimplifiedLine {
  // The line's first and last vertex, unchanged, and between them the points where the result
  // turns: each on the gate of a vertex of the line, with that vertex's height (z) and w. Never
  // fewer than two distinct points.
  std::vector<kv::wen::qel::Coordinate> vertices;
  // The farthest, in metres on the ellipsoid, a vertex of the line lies from the result.
  double largestDeviation_m = 0.0;
};

// What flying a candidate costs, compared in this order: the pre-turn loops of its route, then
// the route's length in metres.
struct FlightCost {
  int preturnLoops = 0;
  double routeLength_m = 0.0;
};

// The cost of flying a candidate line, or none when no route can be planned along it. Called
// once for each distinct candidate, so it must give the same cost for the same line.
using FlightCostOf =
    std::function<std::optional<FlightCost>(const std::vector<kv::wen::qel::Coordinate>&)>;

// `line` generalised within `tolerance_m` (metres), the candidate of the lowest rank by
// `costOf`; the line itself (its repeated vertices once) when none can be flown. A tolerance
// under 10 m (or not a number), or a line of two distinct vertices, keeps the line as it is
// without ranking it.
SimplifiedLine simplifyLine(const std::vector<kv::wen::qel::Coordinate>& line, double tolerance_m,
                            const FlightCostOf& costOf);

}  // namespace ribbon::cli
