// SwathCoverage: what a route's payload images, as the route carries it to the summary and the
// writers: the ground each stripe leg images (made by cli/coverage/Swaths.h) and how much of a
// line those swaths cover (measured by cli/coverage/Coverage.h).
#pragma once

#include "kv/wen/msn/SensorFootprint.h"
#include "kv/wen/qel/Coordinate.h"

#include <vector>

namespace ribbon::cli {

struct Swath {
  int stripe = -1;
  kv::wen::qel::Coordinate legStart;  // longitude, latitude of the leg's ends
  kv::wen::qel::Coordinate legEnd;
  kv::wen::msn::CrossTrackBand atStart;  // the band imaged from each end
  kv::wen::msn::CrossTrackBand atEnd;
};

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

}  // namespace ribbon::cli
