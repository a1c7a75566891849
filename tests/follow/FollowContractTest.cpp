// What all five follow operations promise alike: checked arguments, new waypoints that keep
// what the old ones carried, the stretch alone followed, and the frame recorded.
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <limits>
#include <stdexcept>
#include <string>
#include <vector>

#include "FollowTestSupport.h"
#include "kv/wen/msn/Actpoint.h"
#include "kv/wen/msn/Planner.h"

namespace {

using follow_test::FollowingPlanner;
using follow_test::throwsWith;
using kv::wen::msn::Actpoint;
using kv::wen::msn::Planner;
using kv::wen::msn::Route;
using kv::wen::msn::Waypoint;
using kv::wen::qel::Coordinate;

// The name does double duty: it labels failures and is also looked for in the exception text, so
// it must match the operation's own spelling.
struct Operation {
  const char* name;
  Planner::FollowRoutine routine;
  const char* frame;  // the frame it gives over the test's model and line
};

// The line operations give "absolute" here only because both vertices of the fixture's line carry
// heights. A line without heights gives "relative" instead, so a change to `line` can change this
// column.
const Operation kOperations[] = {
    {"doFollowTerrain", &Planner::doFollowTerrain, "terrain"},
    {"doRotorFollowTerrain", &Planner::doRotorFollowTerrain, "terrain"},
    {"doFollowLine", &Planner::doFollowLine, "absolute"},
    {"doRotorFollowLine", &Planner::doRotorFollowLine, "absolute"},
    {"doMonitoringFollowTerrain", &Planner::doMonitoringFollowTerrain, "terrain"},
};

// A gentle slope for the terrain operations and a line with heights for the line operations,
// over lon 8.0 - 8.1, lat 45.0 - 45.1.
class FollowContractTest : public testing::Test {
 protected:
  // The grid starts at its north-west corner and spans 200 x 0.0005 = 0.1 degrees each way. The
  // ground rises from 100 m at lon 8.0 to 150 m at lon 8.1 and does not vary with latitude.
  void SetUp() override {
    follow_test::writeGeoTiff(
        follow_test::gridOf(8.0, 45.1, 0.0005, 200, 200,
                            [](double lon, double) { return 100.0 + 500.0 * (lon - 8.0); }),
        dir.file("slope.tif"));
    planner.result().properties()["elevationModel"] = dir.file("slope.tif").c_str();
  }

  // An action point aimed at a target point, then three plain waypoints, all at z 0.
  static Route mixedRoute() {
    std::vector<Waypoint> waypoints;
    // The settings 1, 7 and 3 and the aim (8.02, 45.06, 12.0) are compared literally in
    // NewWaypointsKeepWhatTheOldOnesCarried, so change them there too.
    Actpoint aimed(8.01, 45.05, 0.0, kv::wen::qel::kDefaultW, 1, 7, {}, 3,
                   Coordinate{8.02, 45.06, 12.0});
    aimed.properties()["isPreturn"] = false;
    // The vector holds Waypoint by value, so only the Waypoint part of the action point is stored.
    // The tests rebuild an Actpoint from that part, which works only if type, aim and settings
    // live there.
    waypoints.push_back(aimed);
    waypoints.emplace_back(8.03, 45.05, 0.0);
    waypoints.emplace_back(8.05, 45.05, 0.0);
    waypoints.emplace_back(8.07, 45.05, 0.0);
    return Route(waypoints);
  }

  // It runs due east, south of the route, climbing 100 m over 0.1 degrees of longitude. The
  // waypoint at lon 8.01 therefore finds a line height of about 110 m.
  const std::vector<Coordinate> line = {Coordinate{8.0, 45.0, 100.0}, Coordinate{8.1, 45.0, 200.0}};
  // Declared before the planner and so destroyed after it: the model file outlives the planner
  // that is set to use it.
  follow_test::TempDir dir;
  FollowingPlanner planner;
};

TEST_F(FollowContractTest, BadArgumentsAreRefusedByEveryOperation) {
  // The exception type is a template argument of throwsWith and cannot be stored in a row, so each
  // row keeps this tag and the loop branches on it.
  enum class Fails { kOutOfRange, kInvalidArgument };
  struct Row {
    const char* name;
    int startIndex;
    int count;
    double relativeHeight_m;
    double tolerance_m;
    Fails fails;
    std::string messagePart;
  };
  const double nan = std::numeric_limits<double>::quiet_NaN();
  // Range messages quote the stretch as a half-open interval: start 3 with count 2 gives [3, 5),
  // one past the 4 waypoints. INT_MAX + 1 does not fit in an int, so that row looks for the
  // route's size instead of an interval.
  const Row rows[] = {
      {"negative start", -1, 2, 50.0, 1.0, Fails::kOutOfRange, "[-1, 1)"},
      {"negative count", 0, -1, 50.0, 1.0, Fails::kOutOfRange, "[0, -1)"},
      {"past the end", 3, 2, 50.0, 1.0, Fails::kOutOfRange, "[3, 5)"},
      {"end beyond int", INT_MAX, 1, 50.0, 1.0, Fails::kOutOfRange, "route's 4 waypoints"},
      {"NaN tolerance", 0, 4, 50.0, nan, Fails::kInvalidArgument, "tolerance"},
      {"negative tolerance", 0, 4, 50.0, -0.5, Fails::kInvalidArgument, "tolerance"},
      {"NaN relative height", 0, 4, nan, 1.0, Fails::kInvalidArgument, "relative height"},
      {"infinite relative height", 0, 4, std::numeric_limits<double>::infinity(), 1.0,
       Fails::kInvalidArgument, "relative height"},
  };
  const Route route = mixedRoute();
  for (const Operation& operation : kOperations) {
    for (const Row& row : rows) {
      // One planner serves all rows, and its fields persist after a throw, so each field that a
      // row varies is set again.
      planner.operation = operation.routine;
      planner.input = route;
      planner.startIndex = row.startIndex;
      planner.count = row.count;
      planner.relativeHeight_m = row.relativeHeight_m;
      planner.tolerance_m = row.tolerance_m;
      const auto follow = [&] { planner.followAlong(line); };
      const std::vector<std::string> parts = {operation.name, row.messagePart};
      if (row.fails == Fails::kOutOfRange) {
        EXPECT_TRUE(throwsWith<std::out_of_range>(follow, parts))
            << operation.name << ", " << row.name;
      } else {
        EXPECT_TRUE(throwsWith<std::invalid_argument>(follow, parts))
            << operation.name << ", " << row.name;
      }
    }
  }
}

TEST_F(FollowContractTest, NewWaypointsKeepWhatTheOldOnesCarried) {
  for (const Operation& operation : kOperations) {
    const Route route = mixedRoute();
    planner.operation = operation.routine;
    planner.input = route;
    planner.startIndex = 0;
    planner.count = 3;  // the last waypoint is left as it is
    // Far above the height differences at hand, 50 m over the model and 100 m along the line, so
    // the tolerance itself gives little reason to add waypoints.
    planner.tolerance_m = 1000.0;

    Route followed = planner.followAlong(line);

    // Operations may insert waypoints, so the count may grow; the checks below therefore find the
    // final waypoint through `last`, not through index 3.
    ASSERT_GE(followed.count(), route.count()) << operation.name;
    const int last = followed.count() - 1;
    for (int i = 0; i < followed.count(); ++i) {
      // All pairs are compared, not equal indices, because an inserted waypoint shifts those after
      // it.
      for (int j = 0; j < route.count(); ++j) {
        EXPECT_FALSE(followed.at(i).sharesStateWith(route.at(j))) << operation.name;
      }
    }
    // The input is untouched.
    for (int j = 0; j < route.count(); ++j) {
      EXPECT_EQ(route.at(j).position().z, 0.0) << operation.name;
      EXPECT_EQ(route.at(j).properties().count("altitudeFrame"), 0u) << operation.name;
    }
    // The action point is still one, with its aim and its own settings.
    ASSERT_EQ(followed.at(0).entityType(), "ENT_Actpoint") << operation.name;
    Actpoint aimed(followed.at(0));
    EXPECT_EQ(aimed.actionType().getAsGInt32(), 1) << operation.name;
    EXPECT_EQ(aimed.actionParam().getAsGInt32(), 7) << operation.name;
    EXPECT_EQ(aimed.targetPointIndex().getAsGInt32(), 3) << operation.name;
    // The aim keeps its own height of 12 m although the waypoint itself is raised.
    EXPECT_EQ(aimed.targetPoint().getAsDoubles(), (std::vector<double>{8.02, 45.06, 12.0}))
        << operation.name;
    EXPECT_EQ(aimed.properties().count("isPreturn"), 1u) << operation.name;
    EXPECT_EQ(aimed.position().x, 8.01) << operation.name;
    // A loose bound that suits both kinds: at lon 8.01 the ground is at 105 m and the line at
    // about 110 m, while the old height was 0.
    EXPECT_GT(aimed.position().z, 100.0) << operation.name;
    EXPECT_EQ(aimed.properties().at("altitudeFrame").getAsString(), operation.frame)
        << operation.name;
    // The waypoint after the stretch is a copy of the old one, frame and all.
    EXPECT_EQ(followed.at(last).position().x, 8.07) << operation.name;
    EXPECT_EQ(followed.at(last).position().z, 0.0) << operation.name;
    EXPECT_EQ(followed.at(last).properties().count("altitudeFrame"), 0u) << operation.name;
    // The frame is the route's too, and reaches the plan through the planning frame.
    EXPECT_EQ(followed.altitudeFrame().getAsString(), operation.frame) << operation.name;
    EXPECT_EQ(planner.result().route().altitudeFrame().getAsString(), operation.frame)
        << operation.name;
  }
}

TEST_F(FollowContractTest, EmptyStretchCopiesTheRoute) {
  for (const Operation& operation : kOperations) {
    Route route = mixedRoute();
    // None of the operations gives "relative" over this model and line, so finding it afterwards
    // shows that the route's frame was carried over and not set anew.
    route.altitudeFrame() = "relative";
    planner.operation = operation.routine;
    planner.input = route;
    // The stretch [2, 2) lies inside the route: a count of zero is accepted, unlike the negative
    // count refused above.
    planner.startIndex = 2;
    planner.count = 0;

    Route followed = planner.followAlong(line);

    ASSERT_EQ(followed.count(), route.count()) << operation.name;
    EXPECT_EQ(followed.altitudeFrame().getAsString(), "relative") << operation.name;
    for (int i = 0; i < route.count(); ++i) {
      EXPECT_EQ(followed.at(i).position().z, 0.0) << operation.name;
      EXPECT_EQ(followed.at(i).entityType(), route.at(i).entityType()) << operation.name;
    }
  }
}

TEST_F(FollowContractTest, FollowingAgainReplacesTheFrameMarks) {
  planner.operation = &Planner::doFollowTerrain;
  // The count stays unset, which makes followAlong cover the whole route in both passes.
  planner.input = mixedRoute();
  const Route overTerrain = planner.followAlong(line);
  // Without this the last check would prove nothing, since terrainHeight might never have been
  // there to remove.
  ASSERT_EQ(overTerrain.at(1).properties().count("terrainHeight"), 1u);

  planner.operation = &Planner::doFollowLine;
  planner.input = overTerrain;
  Route alongLine = planner.followAlong(line);

  for (int i = 0; i < alongLine.count(); ++i) {
    EXPECT_EQ(alongLine.at(i).properties().at("altitudeFrame").getAsString(), "absolute");
    // A leftover terrainHeight would describe the first pass while the frame says "absolute".
    EXPECT_EQ(alongLine.at(i).properties().count("terrainHeight"), 0u) << "waypoint " << i;
  }
}

}  // namespace
