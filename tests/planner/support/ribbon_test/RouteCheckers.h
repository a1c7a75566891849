// Test helper: whole-route invariants, as a user of the plan would check them. Each returns a
// testing::AssertionResult whose failure names the first waypoint that breaks the rule.
#pragma once

#include <kv/wen/msn/Waypoint.h>

#include <gtest/gtest.h>

#include <vector>

namespace ribbon_test {

using kv::wen::msn::Coordinate;
using kv::wen::msn::Waypoint;

// The route cut into its stripes and the corner points between them.
struct RouteLayout {
  std::vector<std::vector<Waypoint>> stripes;
  std::vector<std::vector<Waypoint>> corners;  // corners[i] lies between stripe i and i + 1
};

// Cuts `route` by the stripe sizes that the run reported, with `cornerPoints` points after
// every stripe but the last. Fails when the sizes do not add up to the route.
testing::AssertionResult cutRoute(const std::vector<Waypoint>& route,
                                  const std::vector<int>& stripeSizes, int cornerPoints,
                                  RouteLayout& layout);

testing::AssertionResult allPositionsFinite(const std::vector<Waypoint>& route);

// No vertex crossing of the stripe (pre-turn points left aside) comes closer to the target line
// than |offset_m|, and those that lie |offset_m| beside a leg lie on the side of `offset_m`
// (positive: left of the line's direction), to `tolerance_m`. (Corners lie farther out.)
testing::AssertionResult stripeLiesAtOffset(const std::vector<Waypoint>& stripe,
                                            const std::vector<Coordinate>& targetLine,
                                            double offset_m, double tolerance_m);

// The stripe's vertex crossings are the vertices of `stripeLine`, all of them, in order.
testing::AssertionResult fliesTheStripeLine(const std::vector<Waypoint>& stripe,
                                            const std::vector<Coordinate>& stripeLine);

// A pre-turn loop (three "isPreturn" points, then the vertex again as "isRepetitive") follows a
// stripe vertex exactly when the stripe's included angle there is below `minTurnAngle_deg`.
testing::AssertionResult loopsExactlyAtSharpBends(const std::vector<Waypoint>& stripe,
                                                  double minTurnAngle_deg);

// The aimed points take the target vertices in turn from index 0: each aim moves the walk one
// vertex forward on the first, third, ... stripe and one back on the others, held at the ends
// of the target line; each target point is the vertex of its index; each stripe aims once at
// every target vertex.
testing::AssertionResult aimedPointsWalkTheTargetLine(const RouteLayout& layout,
                                                      const std::vector<Coordinate>& targetLine);

// Each corner leaves the end of its stripe straight ahead and enters the next stripe from
// before its start.
testing::AssertionResult cornersJoinStripeEnds(const RouteLayout& layout);

}  // namespace ribbon_test
