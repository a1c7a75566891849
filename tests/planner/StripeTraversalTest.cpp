#include "ribbon_test/ErrorCapture.h"
#include "ribbon_test/ObservedPlanner.h"
#include "ribbon_test/PlanningScene.h"
#include "ribbon_test/RouteInspection.h"
#include "ribbon_test/StreamCapture.h"

#include "ribbon/WaypointMarks.h"

#include <kv/wen/msn/Actpoint.h>

#include <gtest/gtest.h>

#include <cmath>
#include <iostream>
#include <limits>
#include <memory>
#include <numeric>
#include <string>
#include <vector>

namespace {

using kv::wen::msn::Actpoint;
using kv::wen::msn::Coordinate;
using kv::wen::msn::Planner;
using kv::wen::msn::Target;
using kv::wen::msn::Waypoint;

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kRadius_m = 100.0;

bool sameValue(double a, double b) { return a == b || (std::isnan(a) && std::isnan(b)); }
bool samePosition(const Coordinate& a, const Coordinate& b) {
  return sameValue(a.x, b.x) && sameValue(a.y, b.y);
}

class StripeTraversal : public testing::Test {
 protected:
  // Due east, 2 km, three vertices.
  const std::vector<Coordinate> line_ =
      ribbon_test::lineOfLegs(ribbon_test::origin(), {{90, 1000}, {90, 1000}});

  std::vector<Waypoint> replan(Target& target, const char* vehicleModel = "KvFixedWing") {
    planner_.result() = ribbon_test::makePlan({.model = vehicleModel, .orbitRadius_m = kRadius_m});
    const ribbon_test::StreamCapture console(std::cout);
    planner_.replan(target, false, {});
    return planner_.result().route().waypoints();
  }

  ribbon_test::ObservedPlanner planner_;
};

TEST_F(StripeTraversal, ReportsEachStepOfAWholeRunInOrder) {
  planner_.properties()["needTarget"] = 1;
  Target target = ribbon_test::makeTarget(line_, {.stripeCount = 2, .routeSpacing_m = 300});
  const ribbon_test::ErrorCapture capture;
  const std::vector<Waypoint> route = replan(target);

  EXPECT_EQ(capture.bodies(), (std::vector<std::string>{
                                  " [Debug] -> lineCount = 2",
                                  " [Debug] -> wp1Size = 3",
                                  " [Debug] -> isOdd = 1, tgtJ = 0",
                                  " [Debug] -> isOdd = 1, tgtJ = 1",
                                  " [Debug] -> isOdd = 1, tgtJ = 2",
                                  " [Debug] -> wp1Size = 3",
                                  " [Debug] -> isOdd = 0, tgtJ = 2",
                                  " [Debug] -> isOdd = 0, tgtJ = 1",
                                  " [Debug] -> isOdd = 0, tgtJ = 0",
                                  " [Debug] -> tgtJ = 0",
                                  " [Debug] -> tgtAll = 3",
                              }));
  for (const ribbon_test::CapturedError& line : capture.errors()) {
    EXPECT_EQ(line.errorClass, CE_Debug);
    EXPECT_EQ(line.number, CPLE_None);
  }
  // Each action point aims at the target vertex of its index, walking there and back.
  const std::vector<Coordinate>& targetLine = target.shape().vertices();
  std::vector<int> indices;
  for (const Waypoint& waypoint : route) {
    Actpoint actionPoint(waypoint);
    const int index = actionPoint.targetPointIndex().getAsGInt32();
    indices.push_back(index);
    const Coordinate& aimed = targetLine.at(static_cast<std::size_t>(index));
    EXPECT_EQ(actionPoint.targetPoint().getAsDoubles(),
              (std::vector<double>{aimed.x, aimed.y, aimed.z}));
  }
  EXPECT_EQ(indices, (std::vector<int>{0, 1, 2, 2, 1, 0}));
}

TEST_F(StripeTraversal, WithoutNeedTargetNoPointIsAimed) {
  Target target = ribbon_test::makeTarget(line_, {.stripeCount = 2, .routeSpacing_m = 300});
  const ribbon_test::ErrorCapture capture;
  const std::vector<Waypoint> route = replan(target);
  for (const std::string& line : capture.bodies()) {
    EXPECT_EQ(line.find("isOdd"), std::string::npos) << line;
  }
  EXPECT_EQ(capture.bodies().at(capture.bodies().size() - 2), " [Debug] -> tgtJ = 0");
  ASSERT_EQ(route.size(), 6u);
  for (const Waypoint& waypoint : route) {
    EXPECT_EQ(Actpoint(waypoint).targetPointIndex().getAsGInt32(), -1);
  }
}

TEST_F(StripeTraversal, EveryPointIsAnActionPointAndOnlyVertexCrossingsAreAimed) {
  planner_.properties()["needTarget"] = 1;
  // A right turn to an included angle of 30 degrees, the stripe on its inner side: the stripe
  // turns as sharply and gets a pre-turn loop.
  planner_.properties()["signOffsetList"] = std::vector<double>{-300.0};
  const std::vector<Coordinate> bent =
      ribbon_test::lineOfLegs(ribbon_test::origin(), {{90, 2000}, {240, 2000}});
  Target target = ribbon_test::makeTarget(bent);
  const ribbon_test::ErrorCapture capture;
  const std::vector<Waypoint> route = replan(target);

  ASSERT_EQ(ribbon_test::kindsOf(route), "AAPPPRA");
  // Vertex crossings take target points in turn; the loop points, never aimed, have no index
  // at all, and the repeated crossing keeps the index an action point is built with, -1.
  const std::vector<int> expectedIndex{0, 1, -1, -1, -1, -1, 2};
  const char* const expectedKinds = "AAPPPRA";
  for (std::size_t i = 0; i < route.size(); ++i) {
    Actpoint point(route[i]);
    EXPECT_EQ(point.entityType(), "ENT_Actpoint") << i;
    EXPECT_EQ(point.properties().count(ribbon::kPreturnMark), 1u) << i;
    if (expectedKinds[i] == 'P') {
      // The eligibility test stops at the pre-turn mark: the repetition mark is not read.
      EXPECT_EQ(point.properties().count(ribbon::kRepetitiveMark), 0u) << i;
      EXPECT_EQ(point.properties().count("targetPointIndex"), 0u) << i;
      continue;
    }
    EXPECT_EQ(point.properties().count(ribbon::kRepetitiveMark), 1u) << i;
    EXPECT_EQ(point.targetPointIndex().getAsGInt32(), expectedIndex[i]) << i;
    EXPECT_EQ(point.actionType().getAsGInt32(), 1) << i;
  }
}

struct NotAStandardException {};

TEST_F(StripeTraversal, AFailedStripeIsReportedOnceAndTheOthersAreFlown) {
  // A right turn to 30 degrees onto a 200 m leg: the inner stripe folds away there and needs no
  // loop; the outer stripe keeps the corner and gets a loop, whose console trace fails.
  planner_.properties()["signOffsetList"] = std::vector<double>{-300.0, 300.0};
  Target target = ribbon_test::makeTarget(
      ribbon_test::lineOfLegs(ribbon_test::origin(), {{90, 2000}, {240, 200}}));
  planner_.result() = ribbon_test::makePlan({.orbitRadius_m = kRadius_m});
  const ribbon_test::ErrorCapture capture;
  {
    const ribbon_test::FailingStream<NotAStandardException> console(std::cout);
    planner_.replan(target, false, {});
  }
  EXPECT_EQ(capture.bodies(),
            (std::vector<std::string>{
                " [Debug] -> lineCount = 2",
                " [Debug] -> wp1Size = 3",
                " [Fatal] -> Unknown exception in kv::wen::msn::RibbonPlanner::planSerialRoute",
                " [Debug] -> wp1Size = 0",
                " [Debug] -> tgtJ = 0",
                " [Debug] -> tgtAll = 3",
            }));
  EXPECT_EQ(planner_.result().route().count(), 3);
}

TEST_F(StripeTraversal, AFailedStripeWhileAimingLeavesNoPointAndNoAimBehind) {
  // The scene above, aimed: the outer stripe's first point is aimed (at vertex 2, the walk
  // turning back towards 1) before the stripe's loop fails. The route, the debug lines and the
  // walk of the target index go on as if that stripe had never been flown.
  planner_.properties()["needTarget"] = 1;
  planner_.properties()["signOffsetList"] = std::vector<double>{-300.0, 300.0};
  planner_.result() = ribbon_test::makePlan({.orbitRadius_m = kRadius_m});
  const std::vector<Coordinate> bentOntoAShortLeg =
      ribbon_test::lineOfLegs(ribbon_test::origin(), {{90, 2000}, {240, 200}});
  Target target = ribbon_test::makeTarget(bentOntoAShortLeg);
  const ribbon_test::ErrorCapture capture;
  const auto failingConsole =
      std::make_unique<ribbon_test::FailingStream<NotAStandardException>>(std::cout);
  planner_.replan(target, false, {});

  EXPECT_EQ(capture.bodies(),
            (std::vector<std::string>{
                " [Debug] -> lineCount = 2",
                " [Debug] -> wp1Size = 3",
                " [Debug] -> isOdd = 1, tgtJ = 0",
                " [Debug] -> isOdd = 1, tgtJ = 1",
                " [Debug] -> isOdd = 1, tgtJ = 2",
                " [Fatal] -> Unknown exception in kv::wen::msn::RibbonPlanner::planSerialRoute",
                " [Debug] -> wp1Size = 0",
                " [Debug] -> tgtJ = 2",
                " [Debug] -> tgtAll = 3",
            }));
  const std::vector<Waypoint> route = planner_.result().route().waypoints();
  ASSERT_EQ(route.size(), 3u);
  for (std::size_t i = 0; i < route.size(); ++i) {
    EXPECT_EQ(Actpoint(route[i]).targetPointIndex().getAsGInt32(), static_cast<int>(i)) << i;
  }
}

TEST_F(StripeTraversal, CornersJoinStripesThatLieTooCloseToTurnBetween) {
  const double twiceRadius_m = 2.0 * kRadius_m;
  struct Row {
    const char* name;
    const char* vehicleModel;
    double spacing_m;
    std::size_t expectedCorners;
  };
  const Row rows[] = {
      {"spacing exactly twice the orbit radius", "KvFixedWing", twiceRadius_m, 0},
      {"spacing just below", "KvFixedWing", std::nextafter(twiceRadius_m, 0.0), 2},
      {"negative spacing", "KvFixedWing", -300, 2},
      {"PH prefix", "PHX-3", 150, 0},
      {"ph in small letters", "phantom", 150, 0},
      {"DJI prefix", "DJI M300", 150, 0},
      {"dji in small letters", "dji-mini", 150, 0},
      {"a prefix inside the name does not count", "XDJI", 150, 2},
  };
  for (const Row& row : rows) {
    planner_.cornerCalls.clear();
    Target target =
        ribbon_test::makeTarget(line_, {.stripeCount = 3, .routeSpacing_m = row.spacing_m});
    const ribbon_test::ErrorCapture capture;
    const std::vector<Waypoint> route = replan(target, row.vehicleModel);
    const std::vector<int> stripeSizes = ribbon_test::reportedStripeSizes(capture.bodies());
    ASSERT_EQ(stripeSizes, (std::vector<int>{3, 3, 3})) << row.name;
    ASSERT_EQ(planner_.cornerCalls.size(), row.expectedCorners) << row.name;
    ASSERT_EQ(route.size(), 9 + 2 * row.expectedCorners) << row.name;

    // Stripe, corner, stripe, corner, stripe: each corner from the end of the stripe before it
    // to the start of the one after it, its first two points in the route between them.
    const std::vector<Coordinate> positions = ribbon_test::positionsOf(route);
    for (std::size_t corner = 0; corner < row.expectedCorners; ++corner) {
      const ribbon_test::ObservedPlanner::CornerCall& call = planner_.cornerCalls[corner];
      const std::size_t cornerStart = 3 * (corner + 1) + 2 * corner;
      EXPECT_TRUE(samePosition(call.current.first, positions[cornerStart - 2])) << row.name;
      EXPECT_TRUE(samePosition(call.current.second, positions[cornerStart - 1])) << row.name;
      EXPECT_TRUE(samePosition(call.next.first, positions[cornerStart + 2])) << row.name;
      EXPECT_TRUE(samePosition(call.next.second, positions[cornerStart + 3])) << row.name;
      EXPECT_TRUE(call.withTurnPoints) << row.name;
      EXPECT_EQ(call.margin_m, 32.0) << row.name;
      ASSERT_GE(call.returned.size(), 2u) << row.name;
      EXPECT_TRUE(samePosition(call.returned[0], positions[cornerStart])) << row.name;
      EXPECT_TRUE(samePosition(call.returned[1], positions[cornerStart + 1])) << row.name;
      EXPECT_EQ(route[cornerStart].entityType(), "ENT_Actpoint") << row.name;
      EXPECT_EQ(route[cornerStart + 1].entityType(), "ENT_Actpoint") << row.name;
    }
  }
}

TEST_F(StripeTraversal, ACornerRouteOfFewerThanTwoPointsGivesThoseThereAre) {
  const Coordinate somewhere = ribbon_test::destination(line_.back(), 500, 90);
  struct Row {
    const char* name;
    std::vector<Coordinate> corner;
    std::size_t expectedTaken;
  };
  const Row rows[] = {
      {"none", {}, 0}, {"one", {somewhere}, 1}, {"three", {somewhere, somewhere, somewhere}, 2}};
  for (const Row& row : rows) {
    planner_.cornerReplacement = row.corner;
    Target target = ribbon_test::makeTarget(line_, {.stripeCount = 2, .routeSpacing_m = 150});
    const ribbon_test::ErrorCapture capture;
    const std::vector<Waypoint> route = replan(target);
    EXPECT_EQ(route.size(), 6 + row.expectedTaken) << row.name;
  }
}

TEST_F(StripeTraversal, AHostFailureOnTheWayIsOneLineAndAnEmptyRoute) {
  // The tracker cannot fly a line of one vertex and says so.
  Target target =
      ribbon_test::makeTarget({line_.front()}, {.stripeCount = 2, .routeSpacing_m = 150});
  const ribbon_test::ErrorCapture capture;
  const std::vector<Waypoint> route = replan(target);
  EXPECT_TRUE(route.empty());
  ASSERT_EQ(capture.bodies().size(), 1u);
  const std::string line = capture.bodies()[0];
  EXPECT_EQ(line.rfind(" [Failure] -> ", 0), 0u) << line;
  EXPECT_TRUE(line.ends_with(" in kv::wen::msn::RibbonPlanner::planNormalRoute")) << line;
}

TEST_F(StripeTraversal, TheFollowStepBySettings) {
  const auto heldTerrain = &Planner::doFollowTerrain;
  const auto heldRotorLine = &Planner::doRotorFollowLine;
  struct Row {
    const char* name;
    int adaptiveAltitude;
    int adaptiveLine;
    Planner::FollowRoutine heldBefore;
    const char* expectedOperation;  // "" for none
    Planner::FollowRoutine expectedHeldAfter;
  };
  const Row rows[] = {
      {"neither", 0, 0, heldTerrain, "", heldTerrain},
      {"altitude calls the held operation", 1, 0, heldTerrain, "doFollowTerrain", heldTerrain},
      {"altitude calls another held operation", 1, 0, heldRotorLine, "doRotorFollowLine",
       heldRotorLine},
      {"line selects line following", 0, 1, heldRotorLine, "doFollowLine", &Planner::doFollowLine},
      {"both select line following", 1, 1, heldTerrain, "doFollowLine", &Planner::doFollowLine},
  };
  for (const Row& row : rows) {
    planner_.followCalls.clear();
    planner_.followRoutine = row.heldBefore;
    Target target = ribbon_test::makeTarget(line_, {.stripeCount = 2,
                                                    .routeSpacing_m = 300,
                                                    .relativeHeight_m = 250,
                                                    .adaptiveLine = row.adaptiveLine,
                                                    .adaptiveAltitude = row.adaptiveAltitude});
    const ribbon_test::ErrorCapture capture;
    const std::vector<Waypoint> route = replan(target);
    EXPECT_EQ(route.size(), 6u) << row.name;
    EXPECT_TRUE(planner_.followRoutine == row.expectedHeldAfter) << row.name;
    if (std::string(row.expectedOperation).empty()) {
      EXPECT_TRUE(planner_.followCalls.empty()) << row.name;
      continue;
    }
    ASSERT_EQ(planner_.followCalls.size(), 1u) << row.name;
    const ribbon_test::ObservedPlanner::FollowCall& call = planner_.followCalls[0];
    EXPECT_EQ(call.operation, row.expectedOperation) << row.name;
    EXPECT_EQ(call.routeCount, 6) << row.name;
    EXPECT_EQ(call.relativeHeight_m, 250.0) << row.name;
    EXPECT_EQ(call.startIndex, 0) << row.name;
    EXPECT_EQ(call.count, 6) << row.name;
  }
}

TEST_F(StripeTraversal, TheFollowToleranceIsTheTargetsEpsilonOrThreeMetres) {
  struct Row {
    const char* name;
    bool set;
    double epsilon_m;
    double expectedTolerance_m;
  };
  const Row rows[] = {
      {"absent", false, 0, 3.0},     {"zero", true, 0.0, 3.0}, {"1e-17", true, 1e-17, 3.0},
      {"-1e-17", true, -1e-17, 3.0}, {"0.5", true, 0.5, 0.5},  {"negative", true, -2.0, -2.0},
      {"NaN", true, kNaN, kNaN},
  };
  for (const Row& row : rows) {
    planner_.followCalls.clear();
    Target target = ribbon_test::makeTarget(line_, {.adaptiveAltitude = 1});
    if (row.set) target.properties()["epsilon"] = row.epsilon_m;
    const ribbon_test::ErrorCapture capture;
    replan(target);
    ASSERT_EQ(planner_.followCalls.size(), 1u) << row.name;
    const double tolerance_m = planner_.followCalls[0].tolerance_m;
    EXPECT_TRUE(tolerance_m == row.expectedTolerance_m ||
                (std::isnan(tolerance_m) && std::isnan(row.expectedTolerance_m)))
        << row.name << ": " << tolerance_m;
  }
}

TEST_F(StripeTraversal, LineFollowingOnceChosenStaysForLaterRuns) {
  Target lineFollowing = ribbon_test::makeTarget(line_, {.adaptiveLine = 1});
  Target altitudeOnly = ribbon_test::makeTarget(line_, {.adaptiveAltitude = 1});
  const ribbon_test::ErrorCapture capture;
  replan(lineFollowing);
  replan(altitudeOnly);
  ASSERT_EQ(planner_.followCalls.size(), 2u);
  EXPECT_EQ(planner_.followCalls[1].operation, "doFollowLine");
}

}  // namespace
