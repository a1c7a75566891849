// One stripe vertex per target vertex over generated wiggly lines (random walks, fractal coasts,
// zig-zags, spirals, tight U-turns) at several offsets and both sweeps, checked with the
// reference geodesy: the mitre limit bounds every vertex, and vertices that are not copies of a
// collapsed part keep to their own target vertex.
#include "GeodesicReference.h"
#include "StripeInvariants.h"
#include "StripeTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <string>
#include <vector>

namespace stripe_test {
namespace {

constexpr double kMitreLimit = 2.0;

struct WigglyLine {
  std::string name;
  std::vector<Coordinate> line;
};

std::vector<Move> randomWalk(std::mt19937& random, int count) {
  std::uniform_real_distribution<double> turn(-70.0, 70.0);
  std::uniform_real_distribution<double> length(80.0, 700.0);
  std::vector<Move> moves;
  for (int i = 0; i < count; ++i) moves.push_back({i == 0 ? 0.0 : turn(random), length(random)});
  return moves;
}

// A coast by midpoint displacement: each pass splits every leg and bends it by a random share.
std::vector<Move> fractalCoast(std::mt19937& random, int passes) {
  std::uniform_real_distribution<double> bend(-55.0, 55.0);
  std::vector<Move> moves{{0.0, 40000.0}};
  for (int pass = 0; pass < passes; ++pass) {
    std::vector<Move> finer;
    for (const Move& move : moves) {
      const double b = bend(random);
      const double half_m = move.length_m / 2.0 / std::cos(b * M_PI / 180.0);
      finer.push_back({move.turn_deg - b, half_m});
      finer.push_back({2.0 * b, half_m});
    }
    moves = finer;
  }
  return moves;
}

std::vector<Move> zigZag(int count, double turn_deg, double length_m) {
  std::vector<Move> moves{{0.0, length_m}};
  for (int i = 1; i < count; ++i) moves.push_back({i % 2 ? turn_deg : -turn_deg, length_m});
  return moves;
}

std::vector<Move> spiral(int count) {
  std::vector<Move> moves;
  for (int i = 0; i < count; ++i) moves.push_back({i == 0 ? 0.0 : 25.0, 200.0 + 40.0 * i});
  return moves;
}

// Long legs joined by U-turns of two short legs, like a road up a hillside.
std::vector<Move> hairpins(int count) {
  std::vector<Move> moves{{0.0, 1500.0}};
  for (int i = 0; i < count; ++i) {
    const double side = i % 2 ? -1.0 : 1.0;
    moves.insert(moves.end(), {{side * 85.0, 120.0}, {side * 85.0, 1500.0}});
  }
  return moves;
}

std::vector<WigglyLine> wigglyLines() {
  std::mt19937 random(20261223);
  return {
      {"random walk", drawLine(39.9, 8.4, 10.0, randomWalk(random, 160))},
      {"second random walk", drawLine(-41.0, 174.0, 250.0, randomWalk(random, 160))},
      {"fractal coast", drawLine(40.2, 8.3, 170.0, fractalCoast(random, 7))},
      {"zig-zag beyond the mitre limit", drawLine(45.0, 7.0, 80.0, zigZag(30, 140.0, 400.0))},
      {"zig-zag within it", drawLine(45.0, 7.0, 80.0, zigZag(30, 100.0, 400.0))},
      {"spiral", drawLine(60.0, 25.0, 0.0, spiral(40))},
      {"tight U-turns", drawLine(47.0, 11.0, 0.0, hairpins(8))},
  };
}

const double kOffsets_m[] = {-1500.0, -400.0, -90.0, 90.0, 400.0, 1500.0};

// Whether stripe vertex i is one of a run of copies standing for a collapsed part.
bool isCollapsedCopy(const std::vector<Coordinate>& stripe, std::size_t i) {
  const auto same = [&](std::size_t j) {
    return stripe[j].x == stripe[i].x && stripe[j].y == stripe[i].y;
  };
  return (i > 0 && same(i - 1)) || (i + 1 < stripe.size() && same(i + 1));
}

// A vertex that is not a collapsed copy lies within the mitre limit of its own target vertex or,
// at an inner corner, |offset| from both legs' geodesics.
testing::AssertionResult keepsToItsVertex(const std::vector<Coordinate>& line,
                                          const std::vector<Coordinate>& stripe, std::size_t i,
                                          double offset_m) {
  const double h = std::fabs(offset_m);
  const double apart_m = distance_m(stripe[i], line[i]);
  if (apart_m <= kMitreLimit * h + toleranceFor(offset_m)) return testing::AssertionSuccess();
  if (i > 0 && i + 1 < line.size()) {
    const double incoming_m = footOnGeodesic(stripe[i], line[i - 1], line[i]).distance_m;
    const double outgoing_m = footOnGeodesic(stripe[i], line[i], line[i + 1]).distance_m;
    if (std::fabs(incoming_m - h) <= toleranceFor(offset_m) &&
        std::fabs(outgoing_m - h) <= toleranceFor(offset_m)) {
      return testing::AssertionSuccess();
    }
  }
  return testing::AssertionFailure() << "stripe vertex " << i << " lies " << apart_m
                                     << " m from its target vertex, beyond the mitre limit, and"
                                        " is no inner mitre";
}

TEST(StripeCorrespondence, EveryStripeKeepsOneVertexPerTargetVertexWithinTheMitreLimit) {
  for (const WigglyLine& row : wigglyLines()) {
    for (const double offset_m : kOffsets_m) {
      for (const int sweep : {0, 1}) {
        const std::string where =
            row.name + ", offset " + std::to_string(offset_m) + ", sweep " + std::to_string(sweep);
        std::vector<Coordinate> stripe;
        ASSERT_NO_THROW(stripe = buildStripe(row.line, offset_m, sweep)) << where;
        ASSERT_EQ(stripe.size(), row.line.size()) << where;
        if (sweep == 1) std::reverse(stripe.begin(), stripe.end());
        const double limit_m = kMitreLimit * std::fabs(offset_m) + toleranceFor(offset_m);
        for (std::size_t i = 0; i < stripe.size(); ++i) {
          const double fromLine_m = nearestOnLine(stripe[i], row.line).distance_m;
          EXPECT_LE(fromLine_m, limit_m) << where << ", stripe vertex " << i;
          if (!isCollapsedCopy(stripe, i)) {
            EXPECT_TRUE(keepsToItsVertex(row.line, stripe, i, offset_m)) << where;
          }
        }
      }
    }
  }
}

TEST(StripeCorrespondence, CollapsedVerticesAreExactCopiesOfOnePoint) {
  // The inner side of a narrow zig-zag folds away: its vertices must read as repeats, z and w
  // included, so that a planner drops them or aims them without turning there.
  std::vector<Coordinate> line = drawLine(45.0, 7.0, 80.0, zigZag(12, 140.0, 400.0));
  for (std::size_t i = 0; i < line.size(); ++i) line[i].z = 10.0 * static_cast<double>(i);
  const std::vector<Coordinate> stripe = buildStripe(line, 1500.0);
  ASSERT_EQ(stripe.size(), line.size());
  ASSERT_LT(withoutCopies(stripe).size(), line.size()) << "the test line must fold";
  for (std::size_t i = 1; i < stripe.size(); ++i) {
    if (stripe[i].x != stripe[i - 1].x || stripe[i].y != stripe[i - 1].y) continue;
    EXPECT_EQ(stripe[i].z, stripe[i - 1].z) << "vertex " << i;
    EXPECT_EQ(stripe[i].w, stripe[i - 1].w) << "vertex " << i;
  }
}

}  // namespace
}  // namespace stripe_test
