// Target lines for the benchmark: a gently winding road (legs of 50 to 150 m, each turning by
// a degree or so) that runs east and every 20 km or so doubles back in a sharp Z: a bend of
// 140 degrees (an included angle of 40, where a fixed-wing vehicle flies a pre-turn loop),
// 8 km back at that angle, and a bend of 140 degrees the other way. The Zs step alternately
// south and north by 5 km, so the road stays on its latitude and its stretches keep more than a
// 16-stripe ribbon's width (4.8 km at 300 m spacing) apart. The same seed gives the same line.
#pragma once

#include <kv/wen/qel/Coordinate.h>

#include <vector>

namespace bench {

std::vector<kv::wen::qel::Coordinate> windingRoad(int vertexCount, unsigned seed = 7);

}  // namespace bench
