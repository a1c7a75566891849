// LineSimplifier: distances to a geodesic checked against dense sampling of the geodesic; the
// generalised line checked, on the bundled coast and generated ones, against what it promises:
// within the tolerance of the line both ways (measured by sampling with GeographicLib), its
// ends kept, its largest deviation told truly; its candidates, each no longer than the one
// before, and the choice among them by their cost.
#include "input/LineGeodesy.h"
#include "input/LineSimplifier.h"

#include "CoastLine.h"
#include "GeodesicSampling.h"

#include <gtest/gtest.h>
#include <GeographicLib/Geodesic.hpp>
#include <GeographicLib/GeodesicLine.hpp>

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>
#include <string>
#include <tuple>

namespace ribbon::cli {
namespace {

using kv::wen::qel::Coordinate;

Coordinate at(double lon, double lat) {
  Coordinate c;
  c.x = lon;
  c.y = lat;
  return c;
}

struct NamedLine {
  std::string name;
  std::vector<Coordinate> vertices;
};

std::vector<NamedLine> testLines() {
  return {{"the bundled coast", reference::bundledCoast()},
          {"a generated coast", reference::coastLine(1500, 3)},
          {"another generated coast", reference::coastLine(1500, 8)}};
}

double length_m(const std::vector<Coordinate>& line) {
  double total_m = 0.0;
  for (std::size_t i = 1; i < line.size(); ++i) {
    double leg_m = 0.0;
    GeographicLib::Geodesic::WGS84().Inverse(line[i - 1].y, line[i - 1].x, line[i].y, line[i].x,
                                             leg_m);
    total_m += leg_m;
  }
  return total_m;
}

// `line` as points at most `spacing_m` apart along its geodesics.
std::vector<Coordinate> densified(const std::vector<Coordinate>& line, double spacing_m) {
  std::vector<Coordinate> points = {line.front()};
  for (std::size_t i = 1; i < line.size(); ++i) {
    const GeographicLib::GeodesicLine leg = GeographicLib::Geodesic::WGS84().InverseLine(
        line[i - 1].y, line[i - 1].x, line[i].y, line[i].x);
    const int steps = std::max(1, static_cast<int>(std::ceil(leg.Distance() / spacing_m)));
    for (int k = 1; k <= steps; ++k) {
      Coordinate point;
      leg.Position(leg.Distance() * k / steps, point.y, point.x);
      points.push_back(point);
    }
  }
  return points;
}

// The largest distance from any of `points` to the nearest of `targets` (GeographicLib's
// inverse solution, after a flat-earth search for the nearest few): no less than the distance
// to the line the targets sample, and more by at most the square of their spacing over eight
// times the distance.
double farthestFrom_m(const std::vector<Coordinate>& points,
                      const std::vector<Coordinate>& targets) {
  double farthest_m = 0.0;
  for (const Coordinate& point : points) {
    const double east = std::cos(point.y * M_PI / 180.0);
    double nearest = std::numeric_limits<double>::infinity();
    for (const Coordinate& target : targets) {
      const double dx = (target.x - point.x) * east;
      const double dy = target.y - point.y;
      nearest = std::min(nearest, dx * dx + dy * dy);
    }
    double least_m = std::numeric_limits<double>::infinity();
    for (const Coordinate& target : targets) {
      const double dx = (target.x - point.x) * east;
      const double dy = target.y - point.y;
      if (dx * dx + dy * dy > nearest * 1.02 + 1e-14) continue;
      double distance_m = 0.0;
      GeographicLib::Geodesic::WGS84().Inverse(point.y, point.x, target.y, target.x, distance_m);
      least_m = std::min(least_m, distance_m);
    }
    farthest_m = std::max(farthest_m, least_m);
  }
  return farthest_m;
}

// Ranks the candidates by their length alone, as for a vehicle that flies any turn.
std::optional<FlightCost> shortest(const std::vector<Coordinate>& candidate) {
  return FlightCost{0, length_m(candidate)};
}

// Points along `line`: its vertices and three between each two.
std::vector<Coordinate> samplesOf(const std::vector<Coordinate>& line) {
  std::vector<Coordinate> samples;
  for (std::size_t i = 0; i < line.size(); ++i) {
    samples.push_back(line[i]);
    if (i + 1 == line.size()) break;
    const GeographicLib::GeodesicLine leg = GeographicLib::Geodesic::WGS84().InverseLine(
        line[i].y, line[i].x, line[i + 1].y, line[i + 1].x);
    for (const double share : {0.25, 0.5, 0.75}) {
      Coordinate sample;
      leg.Position(share * leg.Distance(), sample.y, sample.x);
      samples.push_back(sample);
    }
  }
  return samples;
}

TEST(LineSimplifier, DistanceToAGeodesicAgreesWithSamplingIt) {
  struct Row {
    const char* name;
    Coordinate point;
    Coordinate a;
    Coordinate b;
  };
  const std::vector<Row> rows = {
      {"beside the middle of a short leg", at(8.005, 40.003), at(8.0, 40.0), at(8.01, 40.0)},
      {"beyond an end", at(7.99, 40.001), at(8.0, 40.0), at(8.01, 40.0)},
      {"on the leg", at(8.005, 40.0), at(8.0, 40.0), at(8.01, 40.0)},
      {"a long leg bowing away from the parallel", at(20.0, 60.5), at(0.0, 60.0), at(40.0, 60.0)},
      {"across the antimeridian", at(180.0, -16.9), at(179.5, -17.0), at(-179.5, -17.0)},
      {"a leg of no length", at(8.0, 40.01), at(8.0, 40.0), at(8.0, 40.0)},
  };
  for (const Row& row : rows) {
    const double sampled_m = test::sampledDistance_m(row.point, row.a, row.b);
    EXPECT_NEAR(distanceToGeodesic_m(row.point, row.a, row.b), sampled_m, 0.01 + 1e-6 * sampled_m)
        << row.name;
  }
}

TEST(LineSimplifier, StaysWithinTheToleranceOfTheLineBothWaysAndSaysHowFar) {
  for (const NamedLine& line : testLines()) {
    for (const double tolerance_m : {50.0, 300.0, 1000.0, 5000.0}) {
      SCOPED_TRACE(line.name + " within " + std::to_string(tolerance_m) + " m");
      const SimplifiedLine simplified = simplifyLine(line.vertices, tolerance_m, shortest);
      ASSERT_GE(simplified.vertices.size(), 2u);
      EXPECT_EQ(simplified.vertices.front().x, line.vertices.front().x);
      EXPECT_EQ(simplified.vertices.front().y, line.vertices.front().y);
      EXPECT_EQ(simplified.vertices.back().x, line.vertices.back().x);
      EXPECT_EQ(simplified.vertices.back().y, line.vertices.back().y);
      const double spacing_m = tolerance_m / 100.0;
      const double lineToResult_m =
          farthestFrom_m(line.vertices, densified(simplified.vertices, spacing_m));
      const double resultToLine_m =
          farthestFrom_m(samplesOf(simplified.vertices), densified(line.vertices, spacing_m));
      EXPECT_LE(lineToResult_m, tolerance_m);
      EXPECT_LE(resultToLine_m, tolerance_m);
      // The figure told is the farthest vertex from the leg across its gate, which is at least
      // its distance from the whole result (less what the sampling adds to that).
      EXPECT_LE(simplified.largestDeviation_m, tolerance_m);
      const double sampledAtMost_m =
          std::sqrt(std::max(0.0, lineToResult_m * lineToResult_m - spacing_m * spacing_m / 4.0));
      EXPECT_GE(simplified.largestDeviation_m, sampledAtMost_m - 0.01);
      EXPECT_LT(simplified.vertices.size(), line.vertices.size());
    }
  }
}

const double kTolerances_m[] = {50.0,  100.0, 150.0,  200.0,  250.0,  300.0,  400.0, 500.0,
                                600.0, 800.0, 1000.0, 1500.0, 2000.0, 3000.0, 5000.0};

// The candidates ranked within `tolerance_m`, in the order they were.
std::vector<std::vector<Coordinate>> candidatesOf(const std::vector<Coordinate>& line,
                                                  double tolerance_m) {
  std::vector<std::vector<Coordinate>> candidates;
  simplifyLine(line, tolerance_m, [&](const std::vector<Coordinate>& candidate) {
    candidates.push_back(candidate);
    return shortest(candidate);
  });
  return candidates;
}

bool sameLine(const std::vector<Coordinate>& a, const std::vector<Coordinate>& b) {
  return std::equal(
      a.begin(), a.end(), b.begin(), b.end(),
      [](const Coordinate& p, const Coordinate& q) { return p.x == q.x && p.y == q.y; });
}

// The candidates within a tolerance are the line and its strings at growing tolerances, each
// no longer than the one before, and they are ranked within any larger tolerance too, first
// and in the same order: so the best of them can only get better as the tolerance grows.
TEST(LineSimplifier, RanksTheStringsOfEverySmallerToleranceFirstEachNoLonger) {
  for (const NamedLine& line : testLines()) {
    const std::vector<std::vector<Coordinate>> widest = candidatesOf(line.vertices, 5000.0);
    ASSERT_GT(widest.size(), 5u) << line.name;
    EXPECT_TRUE(sameLine(widest.front(), line.vertices)) << line.name;
    for (std::size_t k = 1; k < widest.size(); ++k) {
      EXPECT_LE(length_m(widest[k]), length_m(widest[k - 1]) + 1e-6)
          << line.name << ": candidate " << k;
    }
    for (const double tolerance_m : kTolerances_m) {
      const std::vector<std::vector<Coordinate>> candidates =
          candidatesOf(line.vertices, tolerance_m);
      ASSERT_LE(candidates.size(), widest.size()) << line.name << " within " << tolerance_m;
      for (std::size_t k = 0; k < candidates.size(); ++k) {
        EXPECT_TRUE(sameLine(candidates[k], widest[k]))
            << line.name << " within " << tolerance_m << " m: candidate " << k;
      }
    }
  }
}

// A cost that has nothing to do with the candidates' shapes: whatever the costs, the result
// is the lowest ranked candidate (fewest loops, then the shortest route, then the fewest
// vertices), it never ranks higher as the tolerance grows, and the line itself is kept when
// nothing can be flown.
TEST(LineSimplifier, ChoosesTheLowestRankedCandidateWhateverTheCosts) {
  const auto scrambled = [](const std::vector<Coordinate>& candidate) {
    const auto hash = static_cast<int>(candidate.size() * 7919 % 11);
    return std::optional<FlightCost>(FlightCost{hash % 4, 1000.0 * (hash % 3)});
  };
  const auto rankOf = [&](const std::vector<Coordinate>& candidate) {
    const FlightCost cost = *scrambled(candidate);
    return std::make_tuple(cost.preturnLoops, cost.routeLength_m, candidate.size());
  };
  for (const NamedLine& line : testLines()) {
    auto previous = rankOf(line.vertices);
    for (const double tolerance_m : kTolerances_m) {
      SCOPED_TRACE(line.name + " within " + std::to_string(tolerance_m) + " m");
      std::vector<std::tuple<int, double, std::size_t>> ranks;
      const SimplifiedLine simplified =
          simplifyLine(line.vertices, tolerance_m, [&](const std::vector<Coordinate>& candidate) {
            ranks.push_back(rankOf(candidate));
            return scrambled(candidate);
          });
      const auto rank = rankOf(simplified.vertices);
      EXPECT_EQ(rank, *std::min_element(ranks.begin(), ranks.end()));
      EXPECT_LE(rank, previous);
      previous = rank;
    }
    const auto none = [](const std::vector<Coordinate>&) { return std::optional<FlightCost>(); };
    EXPECT_TRUE(sameLine(simplifyLine(line.vertices, 1000.0, none).vertices, line.vertices))
        << line.name << ": nothing can be flown";
    const auto notTheLine = [&](const std::vector<Coordinate>& candidate) {
      return candidate.size() == line.vertices.size() ? std::nullopt : shortest(candidate);
    };
    EXPECT_LT(simplifyLine(line.vertices, 1000.0, notTheLine).vertices.size(), line.vertices.size())
        << line.name << ": only the line itself cannot be flown";
  }
}

TEST(LineSimplifier, KeepsSmallTolerancesAndShortLinesAsTheyAre) {
  const std::vector<Coordinate> wiggle = {at(8.0, 40.0), at(8.001, 40.00001), at(8.002, 40.0),
                                          at(8.003, 40.00001)};
  struct Row {
    const char* name;
    std::vector<Coordinate> line;
    double tolerance_m;
  };
  const std::vector<Row> rows = {
      {"no tolerance", wiggle, 0.0},
      {"a tolerance under 10 m", wiggle, 9.0},
      {"a tolerance that is not a number", wiggle, std::nan("")},
      {"two vertices", {at(8.0, 40.0), at(8.1, 40.1)}, 5000.0},
      {"two vertices, one repeated", {at(8.0, 40.0), at(8.0, 40.0), at(8.1, 40.1)}, 5000.0},
  };
  for (const Row& row : rows) {
    const SimplifiedLine simplified = simplifyLine(row.line, row.tolerance_m, shortest);
    ASSERT_EQ(simplified.vertices.size(), row.line.size()) << row.name;
    for (std::size_t i = 0; i < row.line.size(); ++i) {
      EXPECT_EQ(simplified.vertices[i].x, row.line[i].x) << row.name;
      EXPECT_EQ(simplified.vertices[i].y, row.line[i].y) << row.name;
    }
    EXPECT_EQ(simplified.largestDeviation_m, 0.0) << row.name;
  }
  EXPECT_EQ(simplifyLine(wiggle, 50.0, shortest).vertices.size(), 2u)
      << "a wiggle of a metre within 50 m is straightened";
}

// Closed lines smaller than the tolerance: the line must not shrink to its first vertex, and
// keeps vertices away from it to plan along.
TEST(LineSimplifier, KeepsAClosedLineSmallerThanTheToleranceFlyable) {
  struct Row {
    const char* name;
    double across_m;  // east-west
    double along_m;   // north-south
    int vertices;
  };
  for (const Row& row :
       {Row{"a square of 800 m", 800.0, 800.0, 4}, Row{"a thin loop", 2000.0, 100.0, 60},
        Row{"a small circle", 100.0, 100.0, 40}}) {
    std::vector<Coordinate> line;
    for (int k = 0; k <= row.vertices; ++k) {
      const double angle = 2.0 * M_PI * k / row.vertices;
      line.push_back(at(8.45 + std::cos(angle) * row.across_m / 2.0 / 85000.0,
                        40.0 + std::sin(angle) * row.along_m / 2.0 / 111000.0));
    }
    line.back() = line.front();
    for (const double tolerance_m : {500.0, 5000.0}) {
      const SimplifiedLine simplified = simplifyLine(line, tolerance_m, shortest);
      double farthest_m = 0.0;
      for (const Coordinate& vertex : simplified.vertices) {
        double distance_m = 0.0;
        GeographicLib::Geodesic::WGS84().Inverse(line.front().y, line.front().x, vertex.y, vertex.x,
                                                 distance_m);
        farthest_m = std::max(farthest_m, distance_m);
      }
      EXPECT_GT(farthest_m, 1.0) << row.name << " within " << tolerance_m << " m";
    }
  }
}

}  // namespace
}  // namespace ribbon::cli
