// Test helper: reading a planned route the way a user looks at it.
#pragma once

#include <kv/wen/msn/Waypoint.h>

#include <string>
#include <vector>

namespace ribbon_test {

// One letter per waypoint: A an action point, P a pre-turn loop point, R the repeated crossing
// of a loop's vertex, W a plain waypoint.
std::string kindsOf(const std::vector<kv::wen::msn::Waypoint>& route);

bool hasFlag(const kv::wen::msn::Waypoint& waypoint, const char* key);

// The stripe sizes that a planning run reported ("wp1Size = N"), from captured line bodies.
std::vector<int> reportedStripeSizes(const std::vector<std::string>& lineBodies);

// The positions of the waypoints, in order.
std::vector<kv::wen::msn::Coordinate> positionsOf(const std::vector<kv::wen::msn::Waypoint>& route);

// Signed offset in metres of `point` from `from`, to the left (positive) or right of the
// direction `bearing_deg`, and along it.
struct LocalOffset {
  double along_m;
  double left_m;
};
LocalOffset offsetFrom(const kv::wen::msn::Coordinate& from, double bearing_deg,
                       const kv::wen::msn::Coordinate& point);

}  // namespace ribbon_test
