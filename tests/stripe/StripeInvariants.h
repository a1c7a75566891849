// Whole-stripe checks for the builder's tests, each returning an AssertionResult that says
// which vertex broke which rule. They rely on GeodesicReference only, never on the builder.
#pragma once

#include "GeodesicReference.h"

#include <gtest/gtest.h>

#include <vector>

namespace stripe_test {

// The accuracy the builder promises at every corner point.
double toleranceFor(double offset_m);

// For a line whose stripe has no folds: the stripe has one vertex per target vertex, carrying
// its z and w. Each lies |offset| from the geodesics of the legs it belongs to (extended past the
// vertex), on the offset's side (left for positive), except at an outer turn beyond 120 degrees,
// where it lies twice |offset| from the vertex on the bisector. Vertices at straight or inner
// corners lie |offset| from the polyline itself; those at outer corners no closer than |offset|
// and within twice it.
testing::AssertionResult followsLineAtOffset(const std::vector<Coordinate>& line,
                                             const std::vector<Coordinate>& stripe,
                                             double offset_m);

// No two pieces of the stripe cross.
testing::AssertionResult neverCrossesItself(const std::vector<Coordinate>& stripe);

// No piece of the stripe crosses a leg of the line.
testing::AssertionResult neverCrossesLine(const std::vector<Coordinate>& line,
                                          const std::vector<Coordinate>& stripe);

// No stripe vertex lies nearer to the line than |offset| - slack_m, and every one whose nearest
// point of the line lies inside a leg lies on the offset's side of that leg.
testing::AssertionResult keepsClearOfLine(const std::vector<Coordinate>& line,
                                          const std::vector<Coordinate>& stripe, double offset_m,
                                          double slack_m);

// The stripe without the exact copies that stand for the vertices of a part folded or cut away.
std::vector<Coordinate> withoutCopies(const std::vector<Coordinate>& stripe);

// `flown` is `stripe` backwards, point for point.
testing::AssertionResult isReversalOf(const std::vector<Coordinate>& flown,
                                      const std::vector<Coordinate>& stripe);

}  // namespace stripe_test
