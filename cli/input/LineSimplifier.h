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
// The candidates are the taut strings at 10, 15, 20, 25, 30, 40, 50, 60 and 80 m times each
// power of ten up to the tolerance (the line itself among them); the result is the one with
// the fewest turns sharper than the vehicle flies without a loop, counted as the stripes fly
// them (turns that fold a stripe's leg between them away count as one), then the shortest.
// Since the same candidates lie below any larger tolerance, a larger tolerance never gives
// more of those turns, nor, with as many, a longer line. Linear in the vertices for each
// candidate.
#pragma once

#include "kv/wen/qel/Coordinate.h"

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

// `line` generalised within `tolerance_m` (metres) for a vehicle that flies through an
// included angle of `minTurnAngle_deg` or more without a loop, along stripes up to
// `stripeReach_m` beside the line. A tolerance under 10 m (or not a number), or a line of two
// distinct vertices, keeps the line as it is.
SimplifiedLine simplifyLine(const std::vector<kv::wen::qel::Coordinate>& line, double tolerance_m,
                            double minTurnAngle_deg, double stripeReach_m);

}  // namespace ribbon::cli
