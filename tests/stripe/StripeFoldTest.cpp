// Fold removal and loop cutting: lines whose stripes fold over on the inner side of bends, or
// come back across themselves, checked with route invariants.
#include "GeodesicReference.h"
#include "StripeInvariants.h"
#include "StripeTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

namespace stripe_test {
namespace {

// East, then `periods` square teeth: north `height_m`, east `width_m`, south, east.
std::vector<Move> squareWave(int periods, double width_m, double height_m) {
  std::vector<Move> moves{{0, width_m}};
  for (int i = 0; i < periods; ++i) {
    moves.insert(moves.end(), {{-90, height_m}, {90, width_m}, {90, height_m}, {-90, width_m}});
  }
  return moves;
}

// Legs of `length_m` turning alternately right and left by `turn_deg`.
std::vector<Move> sawTooth(int teeth, double turn_deg, double length_m) {
  std::vector<Move> moves{{0, length_m}};
  for (int i = 0; i < teeth; ++i) moves.push_back({i % 2 ? -turn_deg : turn_deg, length_m});
  return moves;
}

// East, a bulb turning left through 260 degrees between two right turns, then west: the arms
// end up 1.5 km apart beside the bulb's narrow neck.
std::vector<Move> omega() {
  std::vector<Move> moves{{0, 3000}, {40, 400}};
  for (int i = 0; i < 13; ++i) moves.push_back({-20, 400});
  moves.push_back({40, 3000});
  return moves;
}

struct FoldRow {
  const char* name;
  std::vector<Coordinate> line;
  double offset_m;
  double clearanceSlack_m;  // how much nearer than |offset| a point may come to the line
};

std::vector<FoldRow> foldingLines() {
  return {
      {"square wave, troughs narrower than twice the offset, inside",
       drawLine(45.0, 7.0, 90.0, squareWave(3, 200, 1000)), 300.0, 0.01},
      {"square wave, troughs narrower than twice the offset, outside",
       drawLine(45.0, 7.0, 90.0, squareWave(3, 200, 1000)), -300.0, 0.01},
      {"square wave, troughs just wider than the offset",
       drawLine(45.0, 7.0, 90.0, squareWave(3, 200, 1000)), 150.0, 0.01},
      {"sharp inner corner after a short first leg",
       drawLine(45.0, 7.0, 90.0, {{0, 20}, {-90, 2000}, {0, 2000}}), 300.0, 0.01},
      {"narrow saw-tooth, teeth beyond the mitre limit",
       drawLine(45.0, 7.0, 15.0, sawTooth(8, 150, 200)), 300.0, 0.01},
      {"narrow saw-tooth, other side", drawLine(45.0, 7.0, 15.0, sawTooth(8, 150, 200)), -300.0,
       0.01},
      {"narrow saw-tooth, mitred teeth", drawLine(45.0, 7.0, 40.0, sawTooth(8, 100, 200)), 300.0,
       0.01},
      // The step across the jog lies 10 m nearer the line than the offset.
      {"20 m jog back in a straight line",
       drawLine(45.0, 7.0, 90.0, {{0, 1000}, {-150, 20}, {150, 1000}}), 300.0, 10.5},
      {"20 m jog back, other side", drawLine(45.0, 7.0, 90.0, {{0, 1000}, {-150, 20}, {150, 1000}}),
       -300.0, 10.5},
      {"20 m first leg before a 150 degree turn",
       drawLine(45.0, 7.0, 90.0, {{0, 20}, {-150, 1000}}), 300.0, 10.0},
  };
}

TEST(StripeFolds, FoldedPartsAreRemovedAndTheRestKeepsClear) {
  for (const FoldRow& row : foldingLines()) {
    const std::vector<Coordinate> stripe = buildStripe(row.line, row.offset_m);
    EXPECT_TRUE(neverCrossesItself(stripe)) << row.name;
    EXPECT_TRUE(neverCrossesLine(row.line, stripe)) << row.name;
    EXPECT_TRUE(keepsClearOfLine(row.line, stripe, row.offset_m, row.clearanceSlack_m)) << row.name;
    EXPECT_GE(stripe.size(), 2u) << row.name;
  }
}

// The line with every vertex moved by up to 1e-13 degrees (about 10 nm) in a seeded random way:
// its legs' lengths and azimuths move by about as much as two geodesic solutions differ.
std::vector<Coordinate> nudged(std::vector<Coordinate> line, unsigned seed) {
  std::mt19937 random(seed);
  std::uniform_real_distribution<double> nudge_deg(-1e-13, 1e-13);
  for (Coordinate& vertex : line) {
    vertex.x += nudge_deg(random);
    vertex.y += nudge_deg(random);
  }
  return line;
}

TEST(StripeFolds, RoundOffDoesNotDecideWhichFoldGoesFirst) {
  // Along these regular lines neighbouring folds are equally deep; which of two goes first once
  // rested on the last digits of the geodesy and moved parts of the stripe by hundreds of metres.
  std::vector<FoldRow> rows = foldingLines();
  rows.push_back(
      {"narrow zig-zag far out", drawLine(45.0, 7.0, 80.0, sawTooth(11, 140, 400)), 1500.0, 0.0});
  // Here the folds reach both ends, and the stripe ends where it is clear of the line.
  rows.push_back({"narrow zig-zag folding at both ends",
                  drawLine(45.0, 7.0, 80.0, sawTooth(39, 150, 300)), -700.0, 0.0});
  for (const FoldRow& row : rows) {
    const std::vector<Coordinate> stripe = buildStripe(row.line, row.offset_m);
    for (unsigned seed = 1; seed <= 8; ++seed) {
      const std::vector<Coordinate> moved = buildStripe(nudged(row.line, seed), row.offset_m);
      ASSERT_EQ(moved.size(), stripe.size()) << row.name;
      double largest_m = 0.0;
      for (std::size_t i = 0; i < stripe.size(); ++i) {
        largest_m = std::max(largest_m, distance_m(stripe[i], moved[i]));
      }
      EXPECT_LT(largest_m, 1e-6) << row.name << ", seed " << seed;
    }
  }
}

TEST(StripeFolds, TroughsNarrowerThanTwiceTheOffsetAreBridged) {
  const std::vector<Coordinate> line = drawLine(45.0, 7.0, 90.0, squareWave(3, 200, 1000));
  const std::vector<Coordinate> inside = buildStripe(line, 300.0);
  // Each trough's corners fold away; their vertices become copies of the bridge's one meeting
  // corner, so the stripe keeps one point per target vertex.
  EXPECT_EQ(inside.size(), line.size());
  EXPECT_LT(withoutCopies(inside).size(), line.size());
  for (const Coordinate& point : inside) {
    EXPECT_GE(point.y, line.front().y) << "the stripe dips into a trough";
  }
}

TEST(StripeFolds, AJogKeepsTheLongLegsOnEitherSide) {
  const std::vector<Coordinate> line =
      drawLine(45.0, 7.0, 90.0, {{0, 1000}, {-150, 20}, {150, 1000}});
  for (const double offset_m : {300.0, -300.0}) {
    const std::vector<Coordinate> stripe = buildStripe(line, offset_m);
    // The stripe starts and ends square to the line at its ends.
    const Foot start = footOnGeodesic(stripe.front(), line[0], line[1]);
    const Foot end = footOnGeodesic(stripe.back(), line[2], line[3]);
    EXPECT_NEAR(start.distance_m, std::fabs(offset_m), toleranceFor(offset_m)) << offset_m;
    EXPECT_NEAR(start.along_m, 0.0, toleranceFor(offset_m)) << offset_m;
    EXPECT_NEAR(end.distance_m, std::fabs(offset_m), toleranceFor(offset_m)) << offset_m;
    EXPECT_NEAR(end.along_m, distance_m(line[2], line[3]), toleranceFor(offset_m)) << offset_m;
  }
}

TEST(StripeFolds, ANeckNarrowerThanTwiceTheOffsetIsCutAcross) {
  const std::vector<Coordinate> line = drawLine(45.0, 7.0, 90.0, omega());
  const std::vector<Coordinate> wide = buildStripe(line, 900.0);
  EXPECT_TRUE(neverCrossesItself(wide));
  EXPECT_EQ(wide.size(), line.size());
  EXPECT_LT(withoutCopies(wide).size(), line.size()) << "the loop around the bulb is cut out";
  // Where the neck is wide enough the stripe goes round the bulb.
  const std::vector<Coordinate> narrow = buildStripe(line, 600.0);
  EXPECT_TRUE(followsLineAtOffset(line, narrow, 600.0));
}

TEST(StripeFolds, ALineThatCrossesItselfKeepsItsStripesWhole) {
  // East, north, west, then south across the first leg.
  const std::vector<Coordinate> line =
      drawLine(45.0, 7.0, 90.0, {{0, 2000}, {-90, 1000}, {-90, 1000}, {-90, 2000}});
  ASSERT_FALSE(neverCrossesItself(line));
  for (const double offset_m : {50.0, -50.0}) {
    const std::vector<Coordinate> stripe = buildStripe(line, offset_m);
    EXPECT_TRUE(followsLineAtOffset(line, stripe, offset_m)) << offset_m;
    EXPECT_FALSE(neverCrossesItself(stripe)) << offset_m;
  }
}

TEST(StripeFolds, AWindingRoadGivesCleanStripesAtEveryOffset) {
  const std::vector<Coordinate> line = drawLine(44.4, 8.9, 95.0, windingRoad(300));
  for (const double offset_m : {-1000.0, -500.0, -250.0, 250.0, 500.0, 1000.0}) {
    RibbonTracker tracker;
    tracker.needCheck() = 1;  // every corner point is measured afresh
    tracker.signOffset() = offset_m;
    Target target = targetOf(line);
    ASSERT_NO_THROW(tracker.rebuild(target, kv::wen::msn::ProgressFunc())) << offset_m;
    const std::vector<Coordinate> stripe = stripesOf(tracker).at(0);
    EXPECT_TRUE(neverCrossesItself(stripe)) << offset_m;
    EXPECT_TRUE(neverCrossesLine(line, stripe)) << offset_m;
  }
}

// The stripe's distinct points are the square-off of the leg from line[first] to line[first + 1].
testing::AssertionResult squaresOffLeg(const std::vector<Coordinate>& line,
                                       const std::vector<Coordinate>& flown, std::size_t first,
                                       double offset_m) {
  const std::vector<Coordinate> stripe = withoutCopies(flown);
  if (stripe.size() != 2) return testing::AssertionFailure() << stripe.size() << " points";
  const Foot start = footOnGeodesic(stripe[0], line[first], line[first + 1]);
  const Foot end = footOnGeodesic(stripe[1], line[first], line[first + 1]);
  const double tolerance_m = toleranceFor(offset_m);
  if (std::fabs(start.distance_m - std::fabs(offset_m)) > tolerance_m ||
      std::fabs(end.distance_m - std::fabs(offset_m)) > tolerance_m ||
      std::fabs(start.along_m) > tolerance_m ||
      std::fabs(end.along_m - distance_m(line[first], line[first + 1])) > tolerance_m) {
    return testing::AssertionFailure() << "not the square-off of leg " << first;
  }
  return testing::AssertionSuccess();
}

TEST(StripeFolds, WithNoRoomInsideAShortHairpinOneLegIsSquaredOff) {
  // Two 200 m legs with a 170 degree turn: 1 km inside the hairpin the offset curves of the two
  // legs never meet within the legs, and the stripe keeps the square-off of one of them.
  const std::vector<Coordinate> line = drawLine(45.0, 7.0, 0.0, {{0, 200}, {170, 200}});
  const std::vector<Coordinate> stripe = buildStripe(line, -1000.0);
  EXPECT_TRUE(squaresOffLeg(line, stripe, 0, -1000.0) || squaresOffLeg(line, stripe, 1, -1000.0));
  EXPECT_TRUE(neverCrossesLine(line, stripe));
}

}  // namespace
}  // namespace stripe_test
