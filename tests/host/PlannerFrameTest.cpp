/*
 * Checks what replan does around route generation: it makes the target current, reports progress,
 * stores the route with its altitude frame, adds a feeder from home and applies the chosen entry
 * point. ScriptedPlanner supplies a fixed route where the surrounding steps are under test, and a
 * plain Planner is used where the route should follow the target's vertices. Results are read back
 * through result(), whose state is shared between copies of a planner and with a plan assigned to
 * it. Route positions are compared by exact longitude and latitude, so altitudes need checks of
 * their own.
 */
#include "kv/wen/msn/Planner.h"

#include "PlannerTestSupport.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

namespace {

using namespace kv::wen::msn;
using host_test::at;
using host_test::routeVisits;
using host_test::targetAlong;

// A planner whose route generation is replaced, as a plug-in's is.
class ScriptedPlanner : public Planner {
 public:
  // Returned unchanged by each planNormalRoute call; tests edit it between replans to change the
  // next route.
  std::vector<Waypoint> planned;
  int calls = 0;
  // Holds the outcome of the latest planNormalRoute call and stays false if expectedTarget was not
  // set.
  bool sawCurrentTarget = false;
  const Target* expectedTarget = nullptr;

  // Lets a test look at the current target after replan has returned.
  const Target& current() const { return currentTarget(); }

 protected:
  std::vector<Waypoint> planNormalRoute(Target& target, ProgressFunc) override {
    ++calls;
    // Addresses are compared rather than contents, so planning on a copy of the caller's target
    // would be noticed.
    sawCurrentTarget = &currentTarget() == &target && expectedTarget == &target;
    return planned;
  }
};

// The first and last vertices share a latitude but not a longitude, so a reversed route can be
// told from a forward one.
const std::vector<Coordinate> kLine = {at(8.40, 40.00), at(8.41, 40.01), at(8.42, 40.00)};

TEST(PlannerFrameTest, ReplanCallsTheOverriddenRouteGenerationAndStoresItsRoute) {
  ScriptedPlanner scripted;
  for (const Coordinate& vertex : kLine) scripted.planned.emplace_back(vertex.x, vertex.y, 50.0);
  // The target lies far from kLine, so a route along kLine can only have come from the scripted
  // waypoints.
  Target target = targetAlong({at(1.0, 1.0)});
  scripted.expectedTarget = &target;
  Planner& planner = scripted;

  // The call goes through the base class reference, so it reaches the script only by virtual
  // dispatch.
  Planner& returned = planner.replan(target, false, ProgressFunc());
  EXPECT_EQ(&returned, &planner);
  EXPECT_EQ(scripted.calls, 1);
  EXPECT_TRUE(scripted.sawCurrentTarget);
  EXPECT_TRUE(routeVisits(planner.result().route(), kLine));
  // The stored waypoint must share state with the one the override returned, not be a detached
  // copy.
  EXPECT_TRUE(planner.result().route().at(0).sharesStateWith(scripted.planned[0]));
  // No waypoint names an altitude frame here, so the route gets the default one.
  EXPECT_EQ(planner.result().route().altitudeFrame().getAsString(), "relative");
  // Outside replan the current target is an empty one.
  EXPECT_TRUE(scripted.current().shape().vertices().empty());
}

TEST(PlannerFrameTest, RouteFrameComesFromTheFirstWaypoint) {
  ScriptedPlanner scripted;
  scripted.planned.emplace_back(8.4, 40.0, 300.0);
  scripted.planned.emplace_back(8.5, 40.0, 310.0);
  // Only the first waypoint carries a frame; the second has none and must not change the result.
  scripted.planned[0].properties()["altitudeFrame"] = "terrain";
  Target target;
  scripted.replan(target, false, ProgressFunc());
  EXPECT_EQ(scripted.result().route().altitudeFrame().getAsString(), "terrain");

  // With no first waypoint to ask, the frame must return to the default rather than keep "terrain"
  // from the previous replan.
  scripted.planned.clear();
  scripted.replan(target, false, ProgressFunc());
  EXPECT_EQ(scripted.result().route().count(), 0);
  EXPECT_EQ(scripted.result().route().altitudeFrame().getAsString(), "relative");
}

TEST(PlannerFrameTest, BasePlainRouteHasOneWaypointPerTargetVertex) {
  Target target = targetAlong(kLine);
  Planner planner;
  planner.replan(target, false, ProgressFunc());
  const Route route = planner.result().route();
  EXPECT_TRUE(routeVisits(route, kLine));
  EXPECT_EQ(route.at(0).position().z, 0.0);
  EXPECT_EQ(target.properties().count("relativeHeight"), 0u);  // the target is only read

  // The height set on the target becomes the z of each waypoint at the next replan; until then the
  // stored route keeps z = 0.
  target.relativeHeight() = 120.0;
  planner.replan(target, false, ProgressFunc());
  for (int i = 0; i < planner.result().route().count(); ++i) {
    EXPECT_EQ(planner.result().route().at(i).position().z, 120.0) << i;
  }
}

TEST(PlannerFrameTest, PlanArgumentObservesTheRouteAfterMissionAssignment) {
  Plan plan;
  plan.performer().mecha().orbitRadius() = 500.0;
  Target target = targetAlong(kLine);
  {
    Planner local;
    // The assignment makes the planner work on the same plan state, so the route must still be
    // visible through plan after the planner is destroyed. The orbit radius set beforehand must
    // survive the replan.
    local.result() = plan;
    local.replan(target, false, ProgressFunc());
  }
  EXPECT_TRUE(routeVisits(plan.route(), kLine));
  EXPECT_EQ(plan.performer().mecha().orbitRadius().getAsDouble(), 500.0);
}

TEST(PlannerFrameTest, CopiesShareThePrivatePartAndCopyTheFollowRoutine) {
  Planner planner;
  EXPECT_EQ(planner.followRoutine, &Planner::doFollowTerrain);
  planner.followRoutine = &Planner::doFollowLine;
  const Planner copy(planner);
  EXPECT_EQ(copy.followRoutine, &Planner::doFollowLine);
  // The property is set on the original after the copy was made, so the copy can only see it if
  // both share one state.
  planner.properties()["needTarget"] = true;
  EXPECT_TRUE(copy.properties().at("needTarget").getAsBoolean());

  Planner assigned;
  assigned = planner;
  EXPECT_EQ(assigned.followRoutine, &Planner::doFollowLine);
  Target target = targetAlong(kLine);
  // Replanning through the assigned planner must show in the original's result: three waypoints,
  // one for each vertex of kLine.
  assigned.replan(target, false, ProgressFunc());
  EXPECT_EQ(planner.result().route().count(), 3);
}

TEST(PlannerFrameTest, ProgressIsReportedAtStartAndEndAndCanCancel) {
  ScriptedPlanner scripted;
  scripted.planned.emplace_back(8.4, 40.0, 0.0);
  Target target;
  std::vector<double> fractions;
  scripted.replan(target, false, [&](double done, const char*, void*) {
    fractions.push_back(done);
    // A nonzero return lets the replan go on; returning 0 cancels it.
    return 1;
  });
  EXPECT_EQ(fractions, (std::vector<double>{0.0, 1.0}));
  EXPECT_EQ(scripted.calls, 1);

  // The script now holds two waypoints while the stored route has one, so a count of 1 below
  // proves the cancelled replan stored nothing.
  scripted.planned.emplace_back(8.5, 40.0, 0.0);
  scripted.replan(target, false, [](double, const char*, void*) { return 0; });
  EXPECT_EQ(scripted.calls, 1);                     // cancelled before planning
  EXPECT_EQ(scripted.result().route().count(), 1);  // the old route stays
}

TEST(PlannerFrameTest, FeederLeadsFromHomeToTheRouteStart) {
  Target target = targetAlong(kLine);
  Planner planner;
  planner.replan(target, true, ProgressFunc());
  EXPECT_TRUE(routeVisits(planner.result().route(), kLine)) << "no home position, no feeder";

  // The list holds longitude, latitude and altitude; the altitude 12 reappears as the z of the
  // feeder's first waypoint.
  planner.result().properties()["homePosition"] = std::vector<double>{8.30, 39.90, 12.0};
  planner.replan(target, false, ProgressFunc());
  EXPECT_TRUE(routeVisits(planner.result().route(), kLine)) << "feeder not asked for";

  planner.replan(target, true, ProgressFunc());
  std::vector<Coordinate> withHome = kLine;
  withHome.insert(withHome.begin(), at(8.30, 39.90));
  EXPECT_TRUE(routeVisits(planner.result().route(), withHome));
  EXPECT_EQ(planner.result().route().at(0).position().z, 12.0);

  // One number is not a position, so replan throws when a feeder is asked for; longitude and
  // latitude without altitude are enough, as the entry point test shows.
  planner.result().properties()["homePosition"] = std::vector<double>{8.30};
  EXPECT_THROW(planner.replan(target, true, ProgressFunc()), std::invalid_argument);
}

TEST(PlannerFrameTest, EntryPointSwitchFliesTheRouteBackwards) {
  Target target = targetAlong(kLine);
  Planner planner;
  planner.switchEnterPointByIndex(0);  // before any route: only the choice is kept
  planner.replan(target, false, ProgressFunc());
  planner.switchEnterPointByIndex(1);
  const std::vector<Coordinate> backwards(kLine.rbegin(), kLine.rend());
  EXPECT_TRUE(routeVisits(planner.result().route(), backwards));
  // The index names a direction, so choosing 1 twice leaves the route reversed.
  planner.switchEnterPointByIndex(1);
  EXPECT_TRUE(routeVisits(planner.result().route(), backwards)) << "switching is not toggling";
  planner.replan(target, false, ProgressFunc());
  EXPECT_TRUE(routeVisits(planner.result().route(), backwards)) << "the choice holds on replan";
  planner.switchEnterPointByIndex(0);
  EXPECT_TRUE(routeVisits(planner.result().route(), kLine));

  planner.result().properties()["homePosition"] = std::vector<double>{8.30, 39.90};
  planner.replan(target, true, ProgressFunc());
  // Only the part after the feeder is reversed. The expected order is home, then kLine's third,
  // second and first vertex, so home must not move to the end.
  planner.switchEnterPointByIndex(1);
  std::vector<Coordinate> homeThenBackwards = backwards;
  homeThenBackwards.insert(homeThenBackwards.begin(), at(8.30, 39.90));
  EXPECT_TRUE(routeVisits(planner.result().route(), homeThenBackwards));

  // Only 0 and 1 are valid entry points; these are the nearest values outside that range.
  for (int index : {-1, 2}) {
    EXPECT_THROW(planner.switchEnterPointByIndex(index), std::out_of_range) << index;
  }
}

}  // namespace
