#include "ribbon_test/ErrorCapture.h"
#include "ribbon_test/ObservedPlanner.h"
#include "ribbon_test/PlanningScene.h"
#include "ribbon_test/RouteInspection.h"
#include "ribbon_test/StreamCapture.h"

#include <kv/wen/msn/Actpoint.h>
#include <kv/wen/qel/GeoSpheroid.h>

#include <gtest/gtest.h>

#include <cmath>
#include <iostream>
#include <limits>
#include <string>
#include <vector>

namespace {

using kv::wen::msn::Coordinate;
using kv::wen::msn::Target;
using kv::wen::msn::Waypoint;

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
// Stripe points lie on geodesics shifted from the target line; their offsets are checked to a
// centimetre, far below any stripe spacing.
constexpr double kOffsetTolerance_m = 0.01;

class NormalRouteSetup : public testing::Test {
 protected:
  // Due east, 2 km, three vertices.
  const std::vector<Coordinate> line_ =
      ribbon_test::lineOfLegs(ribbon_test::origin(), {{90, 1000}, {90, 1000}});

  std::vector<Waypoint> replan(Target& target, const ribbon_test::PayloadSettings& payload = {}) {
    planner_.result() = ribbon_test::makePlan({}, payload);
    const ribbon_test::StreamCapture console(std::cout);
    planner_.replan(target, false, {});
    return planner_.result().route().waypoints();
  }

  // Where stripe `index` of the route starts, as reported by the run's "wp1Size" lines.
  static Coordinate stripeStart(const std::vector<Waypoint>& route,
                                const std::vector<int>& stripeSizes, std::size_t index) {
    std::size_t first = 0;
    for (std::size_t i = 0; i < index; ++i) first += static_cast<std::size_t>(stripeSizes[i]);
    return route.at(first).position();
  }

  // The direction of the line at its last vertex (the geodesic's azimuth there, which the
  // meridians' convergence turns a little from the 90 degrees it leaves the start with).
  double endAzimuth_deg() const {
    return kv::wen::qel::GeoSpheroid().getBearing(line_.back(), line_[1]) + 180.0;
  }

  ribbon_test::ObservedPlanner planner_;
};

TEST_F(NormalRouteSetup, ARadarLooksToTheSideOfItsFrameXRotation) {
  struct Row {
    const char* name;
    const char* sensorModel;
    double frameXRotation_deg;
    double spacingBefore_m;
    bool turningRightBefore;
    bool expectedTurningRight;
    double expectedSpacing_m;
  };
  const Row rows[] = {
      {"KvSAR looking left", "KvSAR", -15, 400, true, false, -400},
      {"any letter case, looking right", "kvsar-x", 10, -400, false, true, 400},
      {"rotation 0 looks right", "KVSAR12", 0, -300, false, true, 300},
      {"a NaN rotation is not negative", "KvSar", kNaN, -300, false, true, 300},
      {"KvSA is not a radar", "KvSA", -15, 400, true, true, 400},
      {"a character before the prefix", " KvSAR", -15, 400, true, true, 400},
      {"an optical payload", "KvEO", -15, -400, false, false, -400},
  };
  for (const Row& row : rows) {
    Target target = ribbon_test::makeTarget(line_, {.stripeCount = 1,
                                                    .routeSpacing_m = row.spacingBefore_m,
                                                    .turningRight = row.turningRightBefore});
    const ribbon_test::ErrorCapture capture;
    const std::vector<Waypoint> route =
        replan(target, {.model = row.sensorModel, .frameXRotation_deg = row.frameXRotation_deg});

    EXPECT_EQ(target.isTurningRight().getAsBoolean(), row.expectedTurningRight) << row.name;
    EXPECT_EQ(target.routeSpacing().getAsDouble(), row.expectedSpacing_m) << row.name;
    // The one stripe lies at one spacing to the left of the line, flown forward.
    ASSERT_EQ(route.size(), 3u) << row.name;
    EXPECT_NEAR(ribbon_test::offsetFrom(line_.front(), 90, route.front().position()).left_m,
                row.expectedSpacing_m, kOffsetTolerance_m)
        << row.name;
  }
}

TEST_F(NormalRouteSetup, APlannerOffsetListIsUsedAsItComes) {
  planner_.properties()["signOffsetList"] = std::vector<double>{250.0, -250.0};
  Target target = ribbon_test::makeTarget(
      line_, {.stripeCount = 5, .routeSpacing_m = 400, .turningRight = true});
  const ribbon_test::ErrorCapture capture;
  const std::vector<Waypoint> route = replan(target, {.model = "KvSAR", .frameXRotation_deg = -15});

  const std::vector<int> stripeSizes = ribbon_test::reportedStripeSizes(capture.bodies());
  ASSERT_EQ(stripeSizes, (std::vector<int>{3, 3}));
  // Sweep 0 then 1: the first stripe from the line's start, the second back from its end.
  EXPECT_NEAR(ribbon_test::offsetFrom(line_.front(), 90, stripeStart(route, stripeSizes, 0)).left_m,
              250.0, kOffsetTolerance_m);
  const ribbon_test::LocalOffset second =
      ribbon_test::offsetFrom(line_.back(), endAzimuth_deg(), stripeStart(route, stripeSizes, 1));
  EXPECT_NEAR(second.left_m, -250.0, kOffsetTolerance_m);
  EXPECT_NEAR(second.along_m, 0.0, kOffsetTolerance_m);
  // The payload was not examined and the line keeps its direction.
  EXPECT_TRUE(target.isTurningRight().getAsBoolean());
  EXPECT_EQ(target.routeSpacing().getAsDouble(), 400.0);
  EXPECT_NEAR(ribbon_test::offsetFrom(line_.front(), 90, target.shape().vertices().front()).along_m,
              0.0, kOffsetTolerance_m);
}

TEST_F(NormalRouteSetup, AStartFlagOfFalseSweepsBackwardFirstAndReversesTheTargetLine) {
  planner_.properties()["needTarget"] = 1;
  Target target = ribbon_test::makeTarget(
      line_, {.stripeCount = 3, .routeSpacing_m = 300, .turningRight = false});
  const ribbon_test::ErrorCapture capture;
  const std::vector<Waypoint> route = replan(target);

  const std::vector<int> stripeSizes = ribbon_test::reportedStripeSizes(capture.bodies());
  ASSERT_EQ(stripeSizes, (std::vector<int>{3, 3, 3}));
  struct Expected {
    const char* name;
    const Coordinate& from;
    double azimuth_deg;
    double left_m;
  };
  // Offsets 300, 0, -300 with sweeps 1, 0, 1.
  const Expected starts[] = {{"first stripe, backward", line_.back(), endAzimuth_deg(), 300.0},
                             {"second stripe, forward", line_.front(), 90.0, 0.0},
                             {"third stripe, backward", line_.back(), endAzimuth_deg(), -300.0}};
  for (std::size_t i = 0; i < 3; ++i) {
    const ribbon_test::LocalOffset start = ribbon_test::offsetFrom(
        starts[i].from, starts[i].azimuth_deg, stripeStart(route, stripeSizes, i));
    EXPECT_NEAR(start.left_m, starts[i].left_m, kOffsetTolerance_m) << starts[i].name;
    EXPECT_NEAR(start.along_m, 0.0, kOffsetTolerance_m) << starts[i].name;
  }
  // The target line comes out reversed, and the aiming walks it in that order.
  const std::vector<Coordinate>& reversed = target.shape().vertices();
  ASSERT_EQ(reversed.size(), line_.size());
  EXPECT_NEAR(ribbon_test::offsetFrom(line_.back(), 90, reversed.front()).along_m, 0.0,
              kOffsetTolerance_m);
  EXPECT_NEAR(ribbon_test::offsetFrom(line_.front(), 90, reversed.back()).along_m, 0.0,
              kOffsetTolerance_m);
  kv::wen::msn::Actpoint firstAimed(route.front());
  EXPECT_EQ(firstAimed.targetPointIndex().getAsGInt32(), 0);
  EXPECT_EQ(firstAimed.targetPoint().getAsDoubles(),
            (std::vector<double>{reversed.front().x, reversed.front().y, reversed.front().z}));
}

TEST_F(NormalRouteSetup, ReadsThePlannerSettingsWithoutAddingThem) {
  Target target = ribbon_test::makeTarget(line_, {.stripeCount = 2});
  const ribbon_test::ErrorCapture capture;
  replan(target);
  EXPECT_EQ(planner_.properties().count("needTarget"), 0u);
  EXPECT_EQ(planner_.properties().count("signOffsetList"), 0u);
}

TEST_F(NormalRouteSetup, TheTargetGainsDistanceAndEpsilonEntries) {
  Target bare = ribbon_test::makeTarget(line_);
  Target withEntries = ribbon_test::makeTarget(line_);
  withEntries.properties()["distance"] = 12.5;
  withEntries.properties()["epsilon"] = 0.5;
  const ribbon_test::ErrorCapture capture;
  replan(bare);
  EXPECT_TRUE(bare.properties().at("distance").isEmpty());
  EXPECT_TRUE(bare.properties().at("epsilon").isEmpty());
  replan(withEntries);
  EXPECT_EQ(withEntries.properties().at("distance").getAsDouble(), 12.5);
  EXPECT_EQ(withEntries.properties().at("epsilon").getAsDouble(), 0.5);
}

TEST_F(NormalRouteSetup, ARejectedStripeCountLeavesNoStripe) {
  Target target = ribbon_test::makeTarget(line_, {.stripeCount = 0});
  const ribbon_test::ErrorCapture capture;
  const std::vector<Waypoint> route = replan(target);
  EXPECT_TRUE(route.empty());
  // The offset list reports its own failure. With no pass run, the tracker's result has no
  // stripe feature: this host raises for it, and the planning reports that once more.
  const std::vector<std::string> lines = capture.bodies();
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0],
            " [Failure] -> stripeCount must greater than 0. in "
            "kv::wen::msn::RibbonPlanner::computerSignOffsetList");
  EXPECT_EQ(lines[1].rfind(" [Failure] -> ", 0), 0u) << lines[1];
  EXPECT_TRUE(lines[1].ends_with(" in kv::wen::msn::RibbonPlanner::planNormalRoute")) << lines[1];
}

}  // namespace
