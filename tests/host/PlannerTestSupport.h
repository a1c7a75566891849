// Shared helpers of the planner tests: a target along a line and a route checker.
#pragma once

#include "kv/wen/msn/Planner.h"
#include "kv/wen/qel/GeoSpheroid.h"

#include <gtest/gtest.h>

#include <vector>

namespace host_test {

using kv::wen::msn::Coordinate;
using kv::wen::msn::Route;
using kv::wen::msn::Target;

inline Coordinate at(double longitude_deg, double latitude_deg, double z = 0.0) {
  Coordinate position;
  position.x = longitude_deg;
  position.y = latitude_deg;
  position.z = z;
  return position;
}

inline Target targetAlong(const std::vector<Coordinate>& vertices) {
  Target target;
  target.shape().resetVertices(vertices);
  return target;
}

// The route's waypoints lie at `expected` (longitude and latitude exactly), in order.
inline testing::AssertionResult routeVisits(const Route& route,
                                            const std::vector<Coordinate>& expected) {
  if (route.count() != static_cast<int>(expected.size())) {
    return testing::AssertionFailure()
           << "route has " << route.count() << " waypoints, expected " << expected.size();
  }
  for (int i = 0; i < route.count(); ++i) {
    const Coordinate got = route.at(i).position();
    const Coordinate& want = expected[static_cast<std::size_t>(i)];
    if (got.x != want.x || got.y != want.y) {
      return testing::AssertionFailure() << "waypoint " << i << " at (" << got.x << ", " << got.y
                                         << "), expected (" << want.x << ", " << want.y << ")";
    }
  }
  return testing::AssertionSuccess();
}

}  // namespace host_test
