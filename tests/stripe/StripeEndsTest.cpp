// Stripes along tight bends whose folds reach the line's ends: zig-zags, spirals, arcs,
// hairpins and meanders over many offsets on both sides, both sweeps and both parities of the
// leg count. Each stripe must be built (these lines always leave some part of the stripe clear
// of the line), keep one vertex per target vertex within the mitre limit, pass the builder's own
// corner check, start and end clear of the line and never cross itself (it may cross distant
// parts of the line that come within the offset).
#include "GeodesicReference.h"
#include "StripeInvariants.h"
#include "StripeTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <stdexcept>
#include <string>
#include <vector>

namespace stripe_test {
namespace {

constexpr double kMitreLimit = 2.0;

// Legs of `length_m`, turning right and left by `turn_deg` in turn, `legs` of them.
std::vector<Move> zigZag(int legs, double turn_deg, double length_m) {
  std::vector<Move> moves{{0.0, length_m}};
  for (int i = 1; i < legs; ++i) moves.push_back({i % 2 ? turn_deg : -turn_deg, length_m});
  return moves;
}

// `legs` legs turning right by `turn_deg`, each `growth_m` longer than the one before.
std::vector<Move> spiralOf(int legs, double turn_deg, double first_m, double growth_m) {
  std::vector<Move> moves;
  for (int i = 0; i < legs; ++i) moves.push_back({i == 0 ? 0.0 : turn_deg, first_m + growth_m * i});
  return moves;
}

// Long legs joined by U-turns, two 88 degree turns around a short leg, alternately
// right and left, `turns` of them.
std::vector<Move> hairpinRoad(int turns, double long_m, double short_m) {
  std::vector<Move> moves{{0.0, long_m}};
  for (int i = 0; i < turns; ++i) {
    const double side = i % 2 ? -1.0 : 1.0;
    moves.insert(moves.end(), {{side * 88.0, short_m}, {side * 88.0, long_m}});
  }
  return moves;
}

// A river's loops: `loops` bends of `perBend` legs of `length_m`, each bend turning through
// `bend_deg` the other way from the one before.
std::vector<Move> meander(int loops, int perBend, double bend_deg, double length_m) {
  std::vector<Move> moves{{0.0, length_m}};
  for (int loop = 0; loop < loops; ++loop) {
    const double turn_deg = (loop % 2 ? -bend_deg : bend_deg) / perBend;
    for (int i = 0; i < perBend; ++i) moves.push_back({turn_deg, length_m});
  }
  return moves;
}

struct BendRow {
  std::string name;
  std::vector<Coordinate> line;
};

std::vector<BendRow> tightBends() {
  return {
      {"zig-zag 300 m 150 degrees, 40 legs", drawLine(45.0, 7.0, 80.0, zigZag(40, 150.0, 300.0))},
      {"zig-zag 300 m 150 degrees, 41 legs", drawLine(45.0, 7.0, 80.0, zigZag(41, 150.0, 300.0))},
      {"zig-zag 400 m 140 degrees, 12 legs", drawLine(45.0, 7.0, 80.0, zigZag(12, 140.0, 400.0))},
      {"zig-zag 400 m 140 degrees, 13 legs", drawLine(45.0, 7.0, 80.0, zigZag(13, 140.0, 400.0))},
      {"190 degree arc of 20 vertices", drawLine(45.0, 7.0, 0.0, spiralOf(19, 10.0, 78.5, 0.0))},
      {"190 degree arc, longer legs", drawLine(45.0, 7.0, 0.0, spiralOf(19, 10.0, 200.0, 0.0))},
      {"spiral, 25 degree turns", drawLine(60.0, 25.0, 0.0, spiralOf(40, 25.0, 100.0, 10.0))},
      {"spiral, 15 degree turns", drawLine(60.0, 25.0, 0.0, spiralOf(40, 15.0, 100.0, 10.0))},
      {"tightening spiral", drawLine(60.0, 25.0, 0.0, spiralOf(40, 25.0, 400.0, -10.0))},
      {"hairpins, 6 turns", drawLine(47.0, 11.0, 0.0, hairpinRoad(6, 1500.0, 120.0))},
      {"hairpins, 7 turns", drawLine(47.0, 11.0, 0.0, hairpinRoad(7, 1500.0, 120.0))},
      {"meanders, 4 bends", drawLine(48.0, 2.0, 90.0, meander(4, 9, 200.0, 150.0))},
      {"meanders, 5 bends", drawLine(48.0, 2.0, 90.0, meander(5, 9, 200.0, 150.0))},
  };
}

// Offsets from 40 m to 3 km, 4% apart, on both sides.
std::vector<double> manyOffsets_m() {
  std::vector<double> offsets_m;
  for (double h = 40.0; h <= 3000.0; h *= 1.04) {
    offsets_m.push_back(h);
    offsets_m.push_back(-h);
  }
  return offsets_m;
}

// One vertex per target vertex, none beyond the mitre limit, two distinct points at least, and
// the first and last distinct points clear of the line.
testing::AssertionResult isFlyable(const std::vector<Coordinate>& line,
                                   const std::vector<Coordinate>& stripe, double offset_m) {
  if (stripe.size() != line.size()) {
    return testing::AssertionFailure() << stripe.size() << " stripe vertices for " << line.size();
  }
  const double limit_m = kMitreLimit * std::fabs(offset_m) + toleranceFor(offset_m);
  for (std::size_t i = 0; i < stripe.size(); ++i) {
    const double fromLine_m = nearestOnLine(stripe[i], line).distance_m;
    if (fromLine_m > limit_m) {
      return testing::AssertionFailure()
             << "stripe vertex " << i << " lies " << fromLine_m << " m from the line";
    }
  }
  const std::vector<Coordinate> distinct = withoutCopies(stripe);
  if (distinct.size() < 2) return testing::AssertionFailure() << "the stripe is one point";
  for (const Coordinate& end : {distinct.front(), distinct.back()}) {
    const double fromLine_m = nearestOnLine(end, line).distance_m;
    if (fromLine_m < 0.01 * std::fabs(offset_m)) {
      return testing::AssertionFailure()
             << "the stripe starts or ends " << fromLine_m << " m from the line";
    }
  }
  return testing::AssertionSuccess();
}

TEST(StripeEnds, TightBendsGiveFlyableStripesAtEveryOffset) {
  for (const BendRow& row : tightBends()) {
    for (const double offset_m : manyOffsets_m()) {
      const std::string where = row.name + ", offset " + std::to_string(offset_m);
      std::vector<Coordinate> stripe;
      std::vector<Coordinate> reversed;
      EXPECT_NO_THROW(stripe = buildStripe(row.line, offset_m, 0, true)) << where;
      EXPECT_NO_THROW(reversed = buildStripe(row.line, offset_m, 1, true)) << where;
      if (stripe.empty() || reversed.empty()) continue;
      EXPECT_TRUE(isFlyable(row.line, stripe, offset_m)) << where;
      EXPECT_TRUE(neverCrossesItself(withoutCopies(stripe))) << where;
      EXPECT_TRUE(isReversalOf(reversed, stripe)) << where;
    }
  }
}

struct ReportedRow {
  const char* name;
  std::vector<Coordinate> line;
  double fromOffset_m;
  double toOffset_m;
  double step_m;
};

TEST(StripeEnds, OffsetsThatOnceFailedInNarrowBandsPlan) {
  // Each row steps through offsets where single offsets, or bands of a few metres, used to be
  // refused between offsets that planned.
  const ReportedRow rows[] = {
      {"zig-zag 300 m 150 degrees, 40 legs", drawLine(45.0, 7.0, 80.0, zigZag(40, 150.0, 300.0)),
       -300.0, -700.0, -400.0},
      {"190 degree arc of 20 vertices", drawLine(45.0, 7.0, 0.0, spiralOf(19, 10.0, 78.5, 0.0)),
       -880.0, -915.0, -1.0},
      {"190 degree arc, longer legs", drawLine(45.0, 7.0, 0.0, spiralOf(19, 10.0, 200.0, 0.0)),
       -2120.0, -2180.0, -2.0},
      {"tightening spiral", drawLine(60.0, 25.0, 0.0, spiralOf(40, 25.0, 400.0, -10.0)), -600.0,
       -1500.0, -10.0},
  };
  for (const ReportedRow& row : rows) {
    for (double offset_m = row.fromOffset_m; offset_m >= row.toOffset_m; offset_m += row.step_m) {
      const std::string where = std::string(row.name) + ", offset " + std::to_string(offset_m);
      std::vector<Coordinate> stripe;
      EXPECT_NO_THROW(stripe = buildStripe(row.line, offset_m, 0, true)) << where;
      if (stripe.empty()) continue;
      EXPECT_TRUE(isFlyable(row.line, stripe, offset_m)) << where;
    }
  }
}

TEST(StripeEnds, ANarrowZigZagFoldingAtBothEndsKeepsAStripeAlongIt) {
  // Both of its end corners are inner: folds reach both ends. The stripe must not shrink to the
  // square-off of one leg while there is a way along the zig-zag's tips.
  const std::vector<Coordinate> line = drawLine(45.0, 7.0, 80.0, zigZag(40, 150.0, 300.0));
  const double lineSpan_m = distance_m(line.front(), line.back());
  for (const double offset_m : {-300.0, -700.0}) {
    const std::vector<Coordinate> stripe = withoutCopies(buildStripe(line, offset_m, 0, true));
    EXPECT_GT(distance_m(stripe.front(), stripe.back()), 0.5 * lineSpan_m) << offset_m;
  }
}

TEST(StripeEnds, AnEndAtAnInnerMitreFarOutIsPulledInWithinTheMitreLimit) {
  // The stripe ends at the inner mitre of vertex 10, far beyond its legs; it lies just beyond
  // twice the offset from the line, by less than the sphere of normals can tell at 45 degrees
  // north.
  const std::vector<Coordinate> line = drawLine(45.0, 7.0, 0.0,
                                                {{0.0, 243.183},
                                                 {70.794, 331.520},
                                                 {38.962, 266.774},
                                                 {32.577, 88.369},
                                                 {-98.411, 328.529},
                                                 {15.184, 58.551},
                                                 {104.118, 269.065},
                                                 {-145.746, 432.353},
                                                 {75.095, 357.543},
                                                 {-132.033, 173.438},
                                                 {-99.765, 73.758},
                                                 {107.213, 494.485},
                                                 {125.504, 51.762}});
  for (const double offset_m : {-1138.0, -1140.0, -1142.0, -1144.0, -1146.0}) {
    const std::vector<Coordinate> stripe = buildStripe(line, offset_m, 0, true);
    EXPECT_TRUE(isFlyable(line, stripe, offset_m)) << offset_m;
  }
}

TEST(StripeEnds, AStripeWithNoPartClearOfTheLineIsRefused) {
  // Twice the radius inside a closed circle, every point |offset| from a leg lies on the circle's
  // far side: no part of the stripe can be flown.
  const std::vector<Coordinate> circle = drawLine(45.0, 7.0, 0.0, spiralOf(36, 10.0, 100.0, 0.0));
  const double radius_m = 100.0 / (2.0 * std::sin(5.0 * M_PI / 180.0));
  try {
    buildStripe(circle, -2.0 * radius_m);
    FAIL() << "expected std::runtime_error";
  } catch (const std::runtime_error& error) {
    EXPECT_NE(std::string(error.what()).find("folds away between target vertices"),
              std::string::npos)
        << error.what();
  }
}

}  // namespace
}  // namespace stripe_test
