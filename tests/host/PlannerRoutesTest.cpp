/*
 * Checks the geometry of the pieces a route is built from: the corner between two stripes, the
 * feeder, a range along a line, and the tangent length before a turn. OpenPlanner makes the
 * protected pieces callable, so each is tested without going through replan. Corner points are
 * judged by distances and bearings measured with GeoSpheroid, not by stored coordinates. A corner
 * consists of an overshoot past the current stripe's end, then a lead-in before the next stripe's
 * start, optionally followed by points on an arc.
 */
#include "kv/wen/msn/Planner.h"
#include "kv/wen/qel/GeoSpheroid.h"

#include "PlannerTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <stdexcept>
#include <vector>

namespace {

using namespace kv::wen::msn;
using host_test::at;
using kv::wen::qel::GeoSpheroid;
using kv::wen::qel::Property;

// Opens the planner's protected route pieces to the tests.
class OpenPlanner : public Planner {
 public:
  using Planner::planCornerRoute;
  using Planner::planFeederRoute;
  using Planner::planFollowRoute;
};

// Serves both to lay out the stripes and to measure the planned points, so distances are in metres
// on the ellipsoid and bearings in degrees clockwise from north.
const GeoSpheroid spheroid;

// Gives the smaller angle between two bearings. Bearings close to north may read just above 0 or
// just below 360: 359.9 and 0.1 differ by 359.8, which folds to 0.2.
double bearingGap(double a_deg, double b_deg) {
  const double gap = std::fmod(std::fabs(a_deg - b_deg), 360.0);
  return gap > 180.0 ? 360.0 - gap : gap;
}

// Two stripes 300 m apart: the first flown north along a meridian, the next flown south.
struct TwoStripes {
  // Each member is computed from the ones above it, and members are initialised in declaration
  // order, so this order must stay. The altitudes come out as 100 for the first stripe and, after
  // the height change of 10, 110 for the next.
  Coordinate firstStart = at(8.4, 40.0, 100.0);
  Coordinate firstEnd = spheroid.getDestination(firstStart, 2000.0, 0.0, 0.0);
  Coordinate nextStart = spheroid.getDestination(firstEnd, 300.0, 90.0, 10.0);
  Coordinate nextSecond = spheroid.getDestination(nextStart, 2000.0, 180.0, 0.0);
  Planner::CoordinatePair current{firstStart, firstEnd};
  Planner::CoordinatePair next{nextStart, nextSecond};
};

TEST(PlannerRoutesTest, CornerRouteOvershootsTheEndAndLeadsInBeforeTheNextStart) {
  OpenPlanner planner;
  // The reach beyond a stripe is orbit radius plus margin, here 500 + 32 = 532 m.
  planner.result().performer().mecha().orbitRadius() = 500.0;
  const TwoStripes stripes;

  const std::vector<Waypoint> corner =
      planner.planCornerRoute(stripes.current, stripes.next, false, 32.0);
  ASSERT_EQ(corner.size(), 2u);
  const Coordinate overshoot = corner[0].position();
  const Coordinate leadIn = corner[1].position();
  EXPECT_NEAR(spheroid.getDistance(stripes.firstEnd, overshoot), 532.0, 0.01);
  // The distance from the stripe's far end settles the side: 2000 + 532 = 2532 m beyond the end,
  // whereas a point placed back along the stripe would be 1468 m away.
  EXPECT_NEAR(spheroid.getDistance(stripes.firstStart, overshoot), 2532.0, 0.01);  // beyond
  EXPECT_LT(bearingGap(spheroid.getBearing(stripes.firstEnd, overshoot), 0.0), 1e-6);
  EXPECT_NEAR(spheroid.getDistance(stripes.nextStart, leadIn), 532.0, 0.01);
  EXPECT_NEAR(spheroid.getDistance(stripes.nextSecond, leadIn), 2532.0, 0.01);  // before
  // The next stripe is flown south, so its lead-in has to lie due north of its start.
  EXPECT_LT(bearingGap(spheroid.getBearing(stripes.nextStart, leadIn), 0.0), 1e-6);
  // Each point takes the altitude of the stripe end it extends, 100 for the overshoot and 110 for
  // the lead-in, with no averaging between them.
  EXPECT_EQ(overshoot.z, stripes.firstEnd.z);
  EXPECT_EQ(leadIn.z, stripes.nextStart.z);

  // Asking for turn points must leave the first two points where they were; the arc points follow
  // from index 2.
  const std::vector<Waypoint> turning =
      planner.planCornerRoute(stripes.current, stripes.next, true, 32.0);
  ASSERT_GT(turning.size(), 2u);
  EXPECT_LT(spheroid.getDistance(turning[0].position(), overshoot), 1e-9);
  EXPECT_LT(spheroid.getDistance(turning[1].position(), leadIn), 1e-9);
  // The arc points lie on the half circle over overshoot -> lead-in, out beyond the stripes.
  const double chord_m = spheroid.getDistance(overshoot, leadIn);
  // The midpoint of the chord from overshoot to lead-in is the centre of the half circle, so its
  // radius is half the chord.
  const Coordinate centre = spheroid.getDestination(overshoot, chord_m / 2.0,
                                                    spheroid.getBearing(overshoot, leadIn), 0.0);
  for (std::size_t i = 2; i < turning.size(); ++i) {
    const Coordinate point = turning[i].position();
    EXPECT_NEAR(spheroid.getDistance(centre, point), chord_m / 2.0, 0.01) << i;
    // y is the latitude, so this rejects an arc that bends south, back over the stripes.
    EXPECT_GT(point.y, overshoot.y) << i;
  }
  // The arc's middle bulges straight on; the chord is not quite east-west (the geodesic
  // leaving due east bends south), so allow a hundredth of a degree.
  const Coordinate middle = turning[2 + (turning.size() - 2) / 2].position();
  EXPECT_LT(bearingGap(spheroid.getBearing(centre, middle), 0.0), 0.01);
}

// On a long oblique stripe the overshoot must continue the same geodesic, whose bearing at the
// end differs from the one at the start.
TEST(PlannerRoutesTest, CornerRouteContinuesTheLastLegsGeodesic) {
  OpenPlanner planner;
  planner.result().performer().mecha().orbitRadius() = 500.0;
  const Coordinate start = at(8.0, 60.0);
  const Coordinate end = spheroid.getDestination(start, 50000.0, 60.0, 0.0);
  // Makes sure the case can tell the two bearings apart: turning the way back by 180 degrees gives
  // the forward bearing at the end, which must differ from 60 by more than 0.5 degrees. With a
  // smaller difference, an overshoot using the start bearing might go unnoticed.
  ASSERT_GT(bearingGap(spheroid.getBearing(end, start) + 180.0, 60.0), 0.5);
  // The next stripe starts 300 m to the side, at 60 + 90 = 150 degrees, and runs back at 60 + 180
  // = 240.
  const Coordinate nextStart = spheroid.getDestination(end, 300.0, 150.0, 0.0);
  const Coordinate nextSecond = spheroid.getDestination(nextStart, 50000.0, 240.0, 0.0);

  const std::vector<Waypoint> corner =
      planner.planCornerRoute({start, end}, {nextStart, nextSecond}, false, 32.0);
  ASSERT_EQ(corner.size(), 2u);
  // Seen from the start, a point on the same geodesic still has bearing 60 and lies 50000 + 532 m
  // away; a bend at the stripe's end would show in the bearing.
  EXPECT_LT(bearingGap(spheroid.getBearing(start, corner[0].position()), 60.0), 1e-6);
  EXPECT_NEAR(spheroid.getDistance(start, corner[0].position()), 50532.0, 0.01);
  // The lead-in is checked from the far end of the next stripe, because it must extend that
  // stripe's geodesic backwards through its start.
  EXPECT_LT(bearingGap(spheroid.getBearing(nextSecond, corner[1].position()),
                       spheroid.getBearing(nextSecond, nextStart)),
            1e-6);
  EXPECT_NEAR(spheroid.getDistance(nextSecond, corner[1].position()), 50532.0, 0.01);
}

// One unusual radius or margin and the reach it must still give. A part that is missing, negative
// or not finite counts as 0: a NaN radius with margin 32 gives 32, and radius 500 with an infinite
// margin gives 500.
struct CornerInputRow {
  const char* name;
  Property orbitRadius;  // empty: no orbit radius at all
  double margin_m;
  double reach_m;
};

TEST(PlannerRoutesTest, CornerRouteAlwaysGivesTwoPointsEvenForOddInput) {
  Property nan;
  nan = std::numeric_limits<double>::quiet_NaN();
  Property negative;
  negative = -500.0;
  Property radius;
  radius = 500.0;
  const CornerInputRow rows[] = {
      {"no orbit radius", Property(), 32.0, 32.0},
      {"NaN orbit radius", nan, 32.0, 32.0},
      {"negative orbit radius", negative, 32.0, 32.0},
      {"infinite margin", radius, std::numeric_limits<double>::infinity(), 500.0},
  };
  const TwoStripes stripes;
  for (const CornerInputRow& row : rows) {
    OpenPlanner planner;
    // An empty value means the field is left untouched, so that row covers a performer that was
    // never given a radius.
    if (!row.orbitRadius.isEmpty())
      planner.result().performer().mecha().orbitRadius() = row.orbitRadius;
    for (bool withTurnPoints : {false, true}) {
      const std::vector<Waypoint> corner =
          planner.planCornerRoute(stripes.current, stripes.next, withTurnPoints, row.margin_m);
      // At least two rather than exactly two, because the pass with turn points may append an arc.
      ASSERT_GE(corner.size(), 2u) << row.name;
      EXPECT_NEAR(spheroid.getDistance(stripes.firstEnd, corner[0].position()), row.reach_m, 0.01)
          << row.name;
    }
  }

  // Zero-length legs and coincident stripe ends still give two finite points.
  OpenPlanner planner;
  const Coordinate p = at(8.4, 40.0);
  // With all four ends at one place neither leg has a direction and the chord has no length, so
  // only the count and finite coordinates are checked, not where the points lie.
  const std::vector<Waypoint> degenerate = planner.planCornerRoute({p, p}, {p, p}, true, 32.0);
  ASSERT_GE(degenerate.size(), 2u);
  for (const Waypoint& waypoint : degenerate) {
    EXPECT_TRUE(std::isfinite(waypoint.position().x) && std::isfinite(waypoint.position().y));
  }
}

TEST(PlannerRoutesTest, FeederConnectsStraightFromTheDirectionPointToTheRouteStart) {
  OpenPlanner planner;
  // Only the second point of the first pair and the first point of the second pair are used, hence
  // longitudes 2 and 3 and never 1 or 4.
  const std::vector<Waypoint> feeder =
      planner.planFeederRoute({at(1.0, 1.0), at(2.0, 2.0)}, {at(3.0, 3.0), at(4.0, 4.0)});
  ASSERT_EQ(feeder.size(), 2u);
  EXPECT_EQ(feeder[0].position().x, 2.0);
  EXPECT_EQ(feeder[1].position().x, 3.0);
}

TEST(PlannerRoutesTest, FollowRouteTakesARangeOfTheLine) {
  OpenPlanner planner;
  // Each vertex's longitude equals its index, so the expected longitudes in the table can be read
  // as vertex indices.
  const Geometry line({at(0.0, 0.0), at(1.0, 0.0), at(2.0, 0.0), at(3.0, 0.0)});
  struct Row {
    const char* name;
    int startIndex;
    int count;
    bool reverse;
    bool closed;
    std::vector<double> longitudes;
  };
  // The range is cut first, then reversed, then closed by repeating the first point sent out:
  // start 1 with count 2 gives 1, 2, reversed 2, 1, closed 2, 1, 2. An empty range stays empty
  // when closed, since it has no first point to repeat.
  const Row rows[] = {
      {"whole line", 0, 4, false, false, {0, 1, 2, 3}},
      {"middle reversed and closed", 1, 2, true, true, {2, 1, 2}},
      {"closed", 1, 3, false, true, {1, 2, 3, 1}},
      {"empty range closed", 2, 0, false, true, {}},
  };
  for (const Row& row : rows) {
    const std::vector<Waypoint> route =
        planner.planFollowRoute(line, 75.0, row.startIndex, row.count, row.reverse, row.closed);
    ASSERT_EQ(route.size(), row.longitudes.size()) << row.name;
    for (std::size_t i = 0; i < route.size(); ++i) {
      EXPECT_EQ(route[i].position().x, row.longitudes[i]) << row.name << " point " << i;
      EXPECT_EQ(route[i].position().z, 75.0) << row.name << " point " << i;
    }
  }
  // The three refusals are a negative start, a range running past the end (start 3 with count 2
  // would need index 4, but the last is 3), and a negative count.
  EXPECT_THROW(planner.planFollowRoute(line, 0.0, -1, 2, false, false), std::out_of_range);
  EXPECT_THROW(planner.planFollowRoute(line, 0.0, 3, 2, false, false), std::out_of_range);
  EXPECT_THROW(planner.planFollowRoute(line, 0.0, 0, -1, false, false), std::out_of_range);
}

// The expected lengths follow radius / tan(includedAngle / 2). For 60 degrees and 100 m that is
// 100 / tan(30) = 173.2 m; at 180 degrees there is no turn and the length is 0, and towards 0
// degrees it grows without bound.
TEST(PlannerRoutesTest, AcutePreTurnTangentTable) {
  constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
  constexpr double kInfinity = std::numeric_limits<double>::infinity();
  struct Row {
    const char* name;
    double includedAngle_deg;
    double radius_m;
    double expected;
  };
  const Row rows[] = {
      {"straight on", 180.0, 500.0, 0.0},
      {"doubling back", 0.0, 500.0, kInfinity},
      {"right angle", 90.0, 500.0, 500.0},
      {"sixty degrees", 60.0, 100.0, 173.20508075688772},
      {"hundred and twenty", 120.0, 100.0, 57.735026918962575},
      {"thirty degrees", 30.0, 1.0, 3.7320508075688772},
      {"zero radius", 45.0, 0.0, 0.0},
  };
  for (const Row& row : rows) {
    const double got = Planner::AcutePreTurnTangent(row.includedAngle_deg, row.radius_m);
    // The tolerance below scales with the expected value and gives no useful bound for zero or
    // infinity, so those rows are compared exactly.
    if (std::isinf(row.expected) || row.expected == 0.0) {
      EXPECT_EQ(got, row.expected) << row.name;
    } else {
      EXPECT_NEAR(got, row.expected, 1e-12 * row.expected) << row.name;
    }
  }
  // NaN in either argument must come through as NaN and not turn into a usable-looking length.
  EXPECT_TRUE(std::isnan(Planner::AcutePreTurnTangent(kNaN, 500.0)));
  EXPECT_TRUE(std::isnan(Planner::AcutePreTurnTangent(90.0, kNaN)));
}

}  // namespace
