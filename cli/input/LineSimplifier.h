// LineSimplifier: generalises a line on the WGS84 ellipsoid with Douglas-Peucker, so that wiggles
// smaller than a tolerance do not each become a turn. The ends are kept; a vertex is dropped when
// it lies within the tolerance of the geodesic between the kept vertices on either side of it,
// the distance measured on the ellipsoid (to the nearest point of that geodesic, or to its ends).
#pragma once

#include "kv/wen/qel/Coordinate.h"

#include <vector>

namespace ribbon::cli {

struct SimplifiedLine {
  std::vector<kv::wen::qel::Coordinate> vertices;  // the kept vertices, unchanged, in order
  double largestDeviation_m = 0.0;  // the farthest a dropped vertex lies from the new line
};

// `line` simplified with `tolerance_m` (metres, >= 0); 0 or a line of two vertices keeps all.
SimplifiedLine simplifyLine(const std::vector<kv::wen::qel::Coordinate>& line, double tolerance_m);

// The geodesic distance in metres from `point` to the geodesic segment from `a` to `b`.
double distanceToGeodesic_m(const kv::wen::qel::Coordinate& point,
                            const kv::wen::qel::Coordinate& a, const kv::wen::qel::Coordinate& b);

}  // namespace ribbon::cli
