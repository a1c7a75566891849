// Whole routes planned as a host plans them, through the "Ribbon" driver's replan entry, over
// realistic target lines, and checked for what a user of the route looks at.
#include "ribbon_test/ErrorCapture.h"
#include "ribbon_test/PlanningScene.h"
#include "ribbon_test/RouteCheckers.h"
#include "ribbon_test/RouteInspection.h"
#include "ribbon_test/StreamCapture.h"

#include "ribbon/Register.h"

#include <kv/wen/msn/Planner.h>
#include <kv/wen/msn/PlannerDriverManager.h>
#include <kv/wen/msn/RibbonTracker.h>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <fstream>
#include <iostream>
#include <random>
#include <string>
#include <vector>

namespace {

using kv::wen::msn::Coordinate;
using kv::wen::msn::Waypoint;

// The tracker's stripe vertices lie within 1 cm + 1e-6 offset of their legs; the gnomonic
// distances used to check them are true to well below a millimetre at these distances.
constexpr double kOffsetTolerance_m = 0.02;

std::vector<Coordinate> coastLine() {
  std::ifstream file(RIBBON_TEST_DATA_DIR "/sardinia-west-coast.geojson");
  const nlohmann::json collection = nlohmann::json::parse(file);
  std::vector<Coordinate> line;
  for (const auto& position : collection["features"][0]["geometry"]["coordinates"]) {
    line.push_back(Coordinate{position[0].get<double>(), position[1].get<double>(), 0.0,
                              kv::wen::qel::kDefaultW});
  }
  return line;
}

struct Scenario {
  const char* name;
  std::vector<Coordinate> line;
  ribbon_test::VehicleSettings vehicle;
  ribbon_test::TargetSettings target;
  int cornerPoints;  // after every stripe but the last
  // Whether every stripe keeps its offset from the whole line. Where the coast's bays fold the
  // stripe, the tracker joins the folded parts, and a join may pass nearer another stretch of
  // the coast; that geometry is the tracker's own.
  bool keepsClearOfTheLine;
};

struct PlannedRoute {
  std::vector<Waypoint> waypoints;
  std::vector<int> stripeSizes;
  std::vector<Coordinate> targetLine;  // as the planning left the target
  std::vector<std::string> lines;
};

PlannedRoute planThroughTheDriver(const Scenario& scenario) {
  Register_Ribbon();
  kv::wen::msn::PlannerDriver* driver =
      kv::wen::msn::PlannerDriverManager::getInstance().getDriverByName("Ribbon");
  kv::wen::msn::Planner hostPlanner;
  hostPlanner.properties()["needTarget"] = 1;
  kv::wen::msn::Plan plan = ribbon_test::makePlan(scenario.vehicle);
  kv::wen::msn::Target target = ribbon_test::makeTarget(scenario.line, scenario.target);

  const ribbon_test::ErrorCapture capture;
  const ribbon_test::StreamCapture console(std::cout);
  driver->pfnReplan(hostPlanner, plan, target, false, {});
  return {plan.route().waypoints(), ribbon_test::reportedStripeSizes(capture.bodies()),
          target.shape().vertices(), capture.bodies()};
}

// Legs of 80 to 700 m turning by up to 70 degrees either way, drawn from `seed`.
std::vector<Coordinate> randomWalk(unsigned seed, int count) {
  std::mt19937 random(seed);
  std::uniform_real_distribution<double> turn(-70.0, 70.0);
  std::uniform_real_distribution<double> length(80.0, 700.0);
  std::vector<std::pair<double, double>> legs;
  double bearing_deg = 20.0;
  for (int i = 0; i < count; ++i) {
    legs.emplace_back(bearing_deg, length(random));
    bearing_deg += turn(random);
  }
  return ribbon_test::lineOfLegs(ribbon_test::origin(), legs);
}

// Legs of `length_m` turning alternately right and left by `turn_deg`.
std::vector<Coordinate> zigZag(int count, double turn_deg, double length_m) {
  std::vector<std::pair<double, double>> legs;
  for (int i = 0; i < count; ++i) legs.emplace_back(i % 2 ? 80.0 + turn_deg : 80.0, length_m);
  return ribbon_test::lineOfLegs(ribbon_test::origin(), legs);
}

// Three stripes at +1, 0 and -1 spacing, flown forward, back and forward.
constexpr double kMultipliers[] = {1.0, 0.0, -1.0};

// The stripe lines that the host's tracker lays for those offsets, on its own.
std::vector<std::vector<Coordinate>> trackerStripes(const std::vector<Coordinate>& line,
                                                    double spacing_m) {
  kv::wen::msn::Target target = ribbon_test::makeTarget(line);
  kv::wen::msn::RibbonTracker tracker;
  for (int i = 0; i < 3; ++i) {
    tracker.signOffset() = kMultipliers[i] * spacing_m;
    tracker.sweepDirction() = i % 2;
    target = tracker.preProgress(target, {});
    tracker.rebuild(target, {});
  }
  const kv::wen::msn::Feature stripeFeature = tracker.result().getFeatureAt(2);
  std::vector<std::vector<Coordinate>> stripes;
  for (const kv::wen::msn::Geometry& stripe : stripeFeature.shape().subsets()) {
    stripes.push_back(stripe.vertices());
  }
  return stripes;
}

TEST(WholeRoute, RealisticTargets) {
  const Scenario scenarios[] = {
      {"a bent road of six kilometres, stripes too close to turn between",
       ribbon_test::lineOfLegs(
           ribbon_test::origin(),
           {{90, 1000}, {45, 800}, {200, 900}, {170, 700}, {90, 1200}, {20, 1000}}),
       {.model = "KvFixedWing", .orbitRadius_m = 100, .minTurnAngle_deg = 60},
       {.stripeCount = 3, .routeSpacing_m = 150},
       2,
       true},
      {"110 km of the Sardinian west coast",
       coastLine(),
       {.model = "KvFixedWing", .orbitRadius_m = 150, .minTurnAngle_deg = 90},
       {.stripeCount = 3, .routeSpacing_m = 400},
       0,
       false},
      {"the coast flown by a radar aircraft, stripes 2 km apart",
       coastLine(),
       {.model = "KvFixedWing", .orbitRadius_m = 1500, .minTurnAngle_deg = 100},
       {.stripeCount = 3, .routeSpacing_m = 2000},
       2,
       false},
      {"a seeded random walk",
       randomWalk(20261223, 120),
       {.model = "KvFixedWing", .orbitRadius_m = 120, .minTurnAngle_deg = 130},
       {.stripeCount = 3, .routeSpacing_m = 500},
       0,
       false},
      {"a narrow zig-zag",
       zigZag(40, 140.0, 400.0),
       {.model = "KvFixedWing", .orbitRadius_m = 100, .minTurnAngle_deg = 60},
       {.stripeCount = 3, .routeSpacing_m = 500},
       0,
       false},
  };
  for (const Scenario& scenario : scenarios) {
    const PlannedRoute planned = planThroughTheDriver(scenario);
    for (const std::string& line : planned.lines) {
      EXPECT_EQ(line.find("[Failure]"), std::string::npos) << scenario.name << ": " << line;
    }
    ASSERT_EQ(planned.stripeSizes.size(), 3u) << scenario.name;
    ASSERT_TRUE(ribbon_test::allPositionsFinite(planned.waypoints)) << scenario.name;
    ribbon_test::RouteLayout layout;
    ASSERT_TRUE(ribbon_test::cutRoute(planned.waypoints, planned.stripeSizes, scenario.cornerPoints,
                                      layout))
        << scenario.name;

    const std::vector<std::vector<Coordinate>> stripeLines =
        trackerStripes(scenario.line, scenario.target.routeSpacing_m);
    int loops = 0;
    for (std::size_t s = 0; s < layout.stripes.size(); ++s) {
      const double offset_m = kMultipliers[s] * scenario.target.routeSpacing_m;
      EXPECT_TRUE(ribbon_test::fliesTheStripeLine(layout.stripes[s], stripeLines.at(s)))
          << scenario.name << ", stripe " << s;
      if (scenario.keepsClearOfTheLine) {
        EXPECT_TRUE(ribbon_test::stripeLiesAtOffset(layout.stripes[s], scenario.line, offset_m,
                                                    kOffsetTolerance_m))
            << scenario.name << ", stripe " << s;
      }
      EXPECT_TRUE(ribbon_test::loopsExactlyAtSharpBends(layout.stripes[s],
                                                        scenario.vehicle.minTurnAngle_deg))
          << scenario.name << ", stripe " << s;
      const std::string kinds = ribbon_test::kindsOf(layout.stripes[s]);
      loops += static_cast<int>(std::count(kinds.begin(), kinds.end(), 'R'));
    }
    EXPECT_GT(loops, 0) << scenario.name << ": the line has bends sharper than the vehicle turns";
    EXPECT_TRUE(ribbon_test::aimedPointsWalkTheTargetLine(layout, planned.targetLine))
        << scenario.name;
    EXPECT_TRUE(ribbon_test::cornersJoinStripeEnds(layout)) << scenario.name;
  }
}

}  // namespace
