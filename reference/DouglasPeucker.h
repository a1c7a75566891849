// The classic Douglas-Peucker generalisation on the WGS84 ellipsoid, kept as the reference that
// tests and benchmarks compare --simplify with: the ends are kept, and a vertex is dropped when
// it lies within the tolerance of the geodesic between the vertices kept on either side of it.
#pragma once

#include <kv/wen/qel/Coordinate.h>

#include <vector>

namespace ribbon::reference {

// `line` generalised within `tolerance_m` (metres); 0 or a line of two vertices keeps all.
std::vector<kv::wen::qel::Coordinate> douglasPeucker(
    const std::vector<kv::wen::qel::Coordinate>& line, double tolerance_m);

}  // namespace ribbon::reference
