// Stripe geometry over a table of lines, checked with route invariants measured by the
// reference geodesy rather than against stored coordinates.
#include "GeodesicReference.h"
#include "StripeInvariants.h"
#include "StripeTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace stripe_test {
namespace {

// Whether a line is free of folds depends on the offset, so each row carries its own list: the 200
// km wander runs at 2 km to either side, the 30 km legs at up to 20 km.
struct LineRow {
  const char* name;
  std::vector<Coordinate> line;
  std::vector<double> offsets_m;
};

// Holds both signs and ends on a positive value; the sweep test takes a row's last offset only.
const std::vector<double> kEveryday_m = {-500.0, -100.0, -7.5, 7.5, 100.0, 500.0};

std::vector<Move> gentleWander(int count, double length_m) {
  std::vector<Move> moves;
  for (int i = 0; i < count; ++i) moves.push_back(Move{12.0 * std::sin(0.37 * i), length_m});
  return moves;
}

// Lines whose stripes at the row's offsets have no folds.
std::vector<LineRow> foldFreeLines() {
  // A new row must leave room for its inner corners, which cut offset * tan(turn / 2) off both
  // legs. The hairpin comes closest: 500 m * tan(85 degrees) takes about 5715 m of its 6000 m
  // legs.
  return {
      {"straight", drawLine(45.0, 7.0, 60.0, repeated(6, 0.0, 1000.0)), kEveryday_m},
      {"gentle left bends", drawLine(45.0, 7.0, 60.0, repeated(8, -10.0, 800.0)), kEveryday_m},
      {"gentle right bends", drawLine(-33.0, 151.0, 200.0, repeated(8, 10.0, 800.0)), kEveryday_m},
      {"sharp bends both ways",
       drawLine(45.0, 7.0, 0.0, {{0, 2500}, {-100, 2500}, {100, 2500}, {-100, 2500}}), kEveryday_m},
      {"zig-zag bevelled outside",
       drawLine(10.0, -60.0, 90.0, {{0, 3000}, {150, 3000}, {-150, 3000}, {150, 3000}}),
       kEveryday_m},
      {"hairpin", drawLine(52.0, 4.0, 300.0, {{0, 6000}, {170, 6000}}), kEveryday_m},
      {"across the antimeridian",
       drawLine(-16.0, 179.97, 80.0, {{0, 1500}, {15, 1500}, {-25, 1500}, {20, 1500}, {-10, 1500}}),
       kEveryday_m},
      {"at 75 north", drawLine(75.0, 20.0, 30.0, {{0, 1000}, {20, 1000}, {-35, 1000}, {15, 1000}}),
       kEveryday_m},
      {"at 80 north, westward", drawLine(80.0, -40.0, 260.0, repeated(5, -18.0, 1200.0)),
       kEveryday_m},
      {"200 km wander", drawLine(38.0, -3.0, 45.0, gentleWander(200, 1000.0)), {-2000.0, 2000.0}},
      {"long legs, large offsets",
       drawLine(60.0, 25.0, 10.0, {{0, 30000}, {20, 30000}, {-20, 30000}}),
       {-20000.0, -5000.0, 5000.0, 20000.0}},
  };
}

TEST(StripeGeometry, EveryCornerPointLiesAtTheOffset) {
  for (const LineRow& row : foldFreeLines()) {
    for (const double offset_m : row.offsets_m) {
      const std::vector<Coordinate> stripe = buildStripe(row.line, offset_m);
      EXPECT_TRUE(followsLineAtOffset(row.line, stripe, offset_m))
          << row.name << ", offset " << offset_m;
      // followsLineAtOffset looks at the corner points alone, so crossings of the pieces between
      // them need this separate check.
      EXPECT_TRUE(neverCrossesItself(stripe)) << row.name << ", offset " << offset_m;
    }
  }
}

// Equality is exact here, with no tolerance: a zero offset must hand back the coordinates
// unaltered, not recomputed ones that differ in the last digits.
TEST(StripeGeometry, ZeroOffsetGivesTheLineItself) {
  for (const LineRow& row : foldFreeLines()) {
    const std::vector<Coordinate> stripe = buildStripe(row.line, 0.0);
    // Ends the test on a size mismatch, because the loop below indexes both lists with the same i.
    ASSERT_EQ(stripe.size(), row.line.size()) << row.name;
    for (std::size_t i = 0; i < stripe.size(); ++i) {
      EXPECT_EQ(stripe[i].x, row.line[i].x) << row.name << ", vertex " << i;
      EXPECT_EQ(stripe[i].y, row.line[i].y) << row.name << ", vertex " << i;
    }
  }
}

TEST(StripeGeometry, SweepOneFliesTheSameStripeBackwards) {
  for (const LineRow& row : foldFreeLines()) {
    const double offset_m = row.offsets_m.back();
    // Both builds get the same signed offset, so the sweep changes the order of the points and not
    // the side they lie on.
    EXPECT_TRUE(isReversalOf(buildStripe(row.line, offset_m, 1), buildStripe(row.line, offset_m)))
        << row.name;
  }
}

// Ties the offset's sign to a compass direction through plain latitudes, without relying on the
// side that the reference geodesy reports.
TEST(StripeGeometry, OppositeOffsetsLieOnOppositeSides) {
  const std::vector<Coordinate> line = drawLine(45.0, 7.0, 90.0, repeated(3, 0.0, 1000.0));
  const std::vector<Coordinate> left = buildStripe(line, 200.0);
  const std::vector<Coordinate> right = buildStripe(line, -200.0);
  // Heading east, left is north.
  for (std::size_t i = 0; i < line.size(); ++i) {
    EXPECT_GT(left[i].y, line[i].y) << "vertex " << i;
    EXPECT_LT(right[i].y, line[i].y) << "vertex " << i;
  }
}

}  // namespace
}  // namespace stripe_test
