// Building stripes through the tracker's public interface, for the builder's tests.
#pragma once

#include <kv/wen/msn/RibbonTracker.h>

#include <vector>

namespace stripe_test {

using kv::wen::msn::Coordinate;
using kv::wen::msn::RibbonTracker;
using kv::wen::msn::Target;

Target targetOf(const std::vector<Coordinate>& line);

// The stripe lines of the tracker's result (the subsets of feature 2).
std::vector<std::vector<Coordinate>> stripesOf(const RibbonTracker& tracker);

// One pass: prepare the target, build the stripe at `offset_m`, return it as flown. With
// `checked` the builder measures every corner point afresh (needCheck) and raises if one is off.
std::vector<Coordinate> buildStripe(const std::vector<Coordinate>& line, double offset_m,
                                    int sweep = 0, bool checked = false);

}  // namespace stripe_test
