// GeodesicSampling: distances to geodesics found by sampling them with GeographicLib, to check
// the tool's geodesy against a method of its own.
#pragma once

#include "kv/wen/qel/Coordinate.h"

#include <vector>

namespace ribbon::cli::test {

// The least distance in metres from `point` to the geodesic segment a-b: sampled every 5 m,
// then every centimetre around the nearest sample.
double sampledDistance_m(const kv::wen::qel::Coordinate& point, const kv::wen::qel::Coordinate& a,
                         const kv::wen::qel::Coordinate& b);

// The least of sampledDistance_m over the segments of `line`.
double sampledDistanceToLine_m(const kv::wen::qel::Coordinate& point,
                               const std::vector<kv::wen::qel::Coordinate>& line);

}  // namespace ribbon::cli::test
