// Target lines for the benchmark: a winding road laid out in lanes, like a survey over a
// region. Each lane runs about 100 km east or west with gentle bends; a lane ends in a turn
// into the next lane, 8 km further north; and about one vertex in 40 is a sharp bend (an
// included angle of 25 to 50 degrees) that a fixed-wing vehicle must fly a pre-turn loop for.
// The same seed gives the same line.
#pragma once

#include <kv/wen/qel/Coordinate.h>

#include <vector>

namespace bench {

std::vector<kv::wen::qel::Coordinate> windingRoad(int vertexCount, unsigned seed = 7);

}  // namespace bench
