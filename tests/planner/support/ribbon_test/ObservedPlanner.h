// Test helper: a RibbonPlanner whose protected planning operations are reachable from tests and
// whose calls into the host's corner route and follow operations are recorded.
#pragma once

#include "ribbon/RibbonPlanner.h"

#include <kv/wen/msn/Route.h>

#include <optional>
#include <string>
#include <vector>

namespace ribbon_test {

using kv::wen::msn::Coordinate;
using kv::wen::msn::Route;
using kv::wen::msn::Waypoint;

class ObservedPlanner : public kv::wen::msn::RibbonPlanner {
 public:
  using RibbonPlanner::computerSignOffsetList;
  using RibbonPlanner::planSerialRoute;

  struct CornerCall {
    CoordinatePair current;
    CoordinatePair next;
    bool withTurnPoints;
    double margin_m;
    std::vector<Coordinate> returned;  // positions of the waypoints handed back
  };
  struct FollowCall {
    std::string operation;
    int routeCount;
    double relativeHeight_m;
    int startIndex;
    int count;
    double tolerance_m;
  };

  std::vector<CornerCall> cornerCalls;
  std::vector<FollowCall> followCalls;
  // When set, planCornerRoute returns these waypoints instead of the host's corner.
  std::optional<std::vector<Coordinate>> cornerReplacement;

 protected:
  std::vector<Waypoint> planCornerRoute(const CoordinatePair& current, const CoordinatePair& next,
                                        bool withTurnPoints, double margin_m) override {
    std::vector<Waypoint> corner;
    if (cornerReplacement) {
      for (const Coordinate& point : *cornerReplacement) corner.emplace_back(point.x, point.y);
    } else {
      corner = RibbonPlanner::planCornerRoute(current, next, withTurnPoints, margin_m);
    }
    std::vector<Coordinate> returned;
    for (const Waypoint& waypoint : corner) returned.push_back(waypoint.position());
    cornerCalls.push_back({current, next, withTurnPoints, margin_m, returned});
    return corner;
  }

  // The follow operations are recorded and hand the route back unchanged.
  Route doFollowTerrain(const Route& route, double height_m, int start, int count,
                        double tolerance_m) override {
    return record("doFollowTerrain", route, height_m, start, count, tolerance_m);
  }
  Route doFollowLine(const Route& route, double height_m, int start, int count,
                     double tolerance_m) override {
    return record("doFollowLine", route, height_m, start, count, tolerance_m);
  }
  Route doRotorFollowLine(const Route& route, double height_m, int start, int count,
                          double tolerance_m) override {
    return record("doRotorFollowLine", route, height_m, start, count, tolerance_m);
  }

 private:
  Route record(const char* operation, const Route& route, double height_m, int start, int count,
               double tolerance_m) {
    followCalls.push_back({operation, route.count(), height_m, start, count, tolerance_m});
    return route;
  }
};

}  // namespace ribbon_test
