// PlannedRoute: how the host's route becomes what the writers see: kinds, altitudes in each
// frame, stripes, and the mission items built from them.
#include "route/PlannedRoute.h"

#include "base/CliError.h"
#include "mission/MissionItems.h"
#include "mission/MissionParts.h"

#include "ribbon/WaypointMarks.h"

#include "kv/wen/msn/Actpoint.h"
#include "kv/wen/msn/Route.h"

#include <gtest/gtest.h>

#include <cmath>

namespace ribbon::cli {
namespace {

using kv::wen::msn::Actpoint;
using kv::wen::msn::Waypoint;

// The 120 m relativeHeight is the altitude that the tests of relative routes expect. No firmware
// is named here, so the terrain test can set one by override.
const char* settingsText = R"({
  "vehicle": {"orbitRadius": 100, "cruiseSpeed": 20},
  "target": {"stripeCount": 3, "routeSpacing": 100, "relativeHeight": 120}
})";

Settings settings() { return Settings::parse(settingsText, "test.json", ".", {}); }

// Two vertices on the 40th parallel, 0.05 degrees or roughly 4.3 km apart. The first, at 8 E, is
// also what the aimed point looks at in the last test.
std::vector<Coordinate> straightTarget() {
  Coordinate west;
  west.x = 8.0;
  west.y = 40.0;
  Coordinate east = west;
  east.x = 8.05;
  return {west, east};
}

// With a null `frame` the route's altitude frame is left as constructed, which planning treats as
// relative.
kv::wen::msn::Route routeOf(const std::vector<Waypoint>& waypoints, const char* frame = nullptr) {
  kv::wen::msn::Route route(waypoints);
  if (frame != nullptr) route.altitudeFrame() = frame;
  return route;
}

// The host's route copied and then finished with `settings`, as a run makes it.
PlannedRoute plannedRoute(const kv::wen::msn::Route& route, const std::vector<Coordinate>& target,
                          const Settings& settings, GIntBig featureId,
                          const RouteOrigin& origin = {}) {
  // The copy must come first, as completing works in place on it. An exception from either step
  // reaches the caller, which the failure test relies on.
  PlannedRoute planned = copyPlannedRoute(route, target, featureId, origin);
  completePlannedRoute(planned, settings);
  return planned;
}

TEST(PlannedRoute, KindsFollowTheirPrecedence) {
  struct Row {
    const char* name;
    std::vector<std::pair<const char*, int>> properties;
    WaypointKind expected;
  };
  // The first two rows carry the winning mark together with weaker ones, so testing the marks in
  // another order would fail them. The rows with zeros show that a mark counts by its value, not
  // by being present.
  const std::vector<Row> rows = {
      {"pre-turn before everything",
       {{kPreturnMark, 1}, {kRepetitiveMark, 1}, {"actionType", 1}},
       WaypointKind::preturn},
      {"repeat before action", {{kRepetitiveMark, 1}, {"actionType", 1}}, WaypointKind::repeat},
      {"action type 1", {{"actionType", 1}}, WaypointKind::action},
      {"action type 0 is no action", {{"actionType", 0}}, WaypointKind::waypoint},
      {"flags set to 0", {{kPreturnMark, 0}, {kRepetitiveMark, 0}}, WaypointKind::waypoint},
      {"nothing", {}, WaypointKind::waypoint},
  };
  for (const Row& row : rows) {
    Waypoint point(8.0, 40.0);
    for (const auto& [key, value] : row.properties) point.properties()[key] = value;
    const PlannedRoute planned = plannedRoute(routeOf({point}), straightTarget(), settings(), 0);
    EXPECT_EQ(planned.waypoints.at(0).kind, row.expected) << row.name;
  }
}

// One point has no height and the other has 35 m, yet both must come out at the 120 m of the
// settings.
TEST(PlannedRoute, RelativeRouteFliesAtTheRelativeHeight) {
  const PlannedRoute planned = plannedRoute(
      routeOf({Waypoint(8.0, 40.0), Waypoint(8.01, 40.0, 35.0)}), straightTarget(), settings(), 0);
  EXPECT_EQ(planned.frame, AltitudeFrame::relative);
  EXPECT_EQ(planned.waypoints[0].altitude_m, 120.0);
  EXPECT_EQ(planned.waypoints[1].altitude_m, 120.0) << "the line's own height is not flown";
  EXPECT_TRUE(std::isnan(planned.waypoints[1].height_m));
  EXPECT_EQ(planned.home.x, 8.0) << "home at the route's start";
  EXPECT_EQ(planned.home.z, 0.0);
  EXPECT_EQ(missionBody(planned).items.at(0).frame, mavlink::frameGlobalRelativeAlt);
}

// ArduPilot flies heights above the terrain; PX4 gets them above sea level, marked as calculated
// above the terrain.
TEST(PlannedRoute, TerrainRouteFliesAboveTheGround) {
  // Height less ground gives the altitude to fly: 250 - 130 = 120 and 260 - 141 = 119. The first
  // result equals relativeHeight, so only the second point shows that the ground was really
  // subtracted.
  Waypoint first(8.0, 40.0, 250.0);
  first.properties()["terrainHeight"] = 130.0;
  Waypoint second(8.01, 40.0, 260.0);
  second.properties()["terrainHeight"] = 141.0;
  struct Row {
    const char* firmware;
    int frame;
    double sent_m;
    int altitudeMode;
    double amsl_m;
  };
  const std::vector<Row> rows = {
      {"px4", mavlink::frameGlobal, 260.0, qgc::altitudeModeCalculatedAboveTerrain, 260.0},
      {"ardupilot", mavlink::frameGlobalTerrainAlt, 119.0, qgc::altitudeModeTerrainFrame, noValue},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.firmware);
    const Settings firmware = Settings::parse(settingsText, "test.json", ".",
                                              {std::string("vehicle.firmware=") + row.firmware});
    const PlannedRoute planned =
        plannedRoute(routeOf({first, second}, "terrain"), straightTarget(), firmware, 0);
    EXPECT_EQ(planned.waypoints[0].altitude_m, 120.0);
    EXPECT_EQ(planned.waypoints[1].altitude_m, 119.0);
    EXPECT_EQ(planned.home.z, 130.0) << "take-off on the ground under the first point";
    // Item 1 is the second waypoint. This name hides the outer `second` only from here to the end
    // of the loop body, so the route above is still built from the Waypoint.
    const MissionItem second = missionBody(planned).items.at(1);
    EXPECT_EQ(second.frame, row.frame);
    // MAVLink's seventh parameter, the altitude, has index 6 here.
    EXPECT_EQ(second.params[6], row.sent_m);
    EXPECT_EQ(second.altitudeMode, row.altitudeMode);
    EXPECT_EQ(second.shownAltitude_m, 119.0) << "shown above the ground";
    // NaN never equals itself, so whether a value exists is compared first and the number only
    // where one is expected.
    EXPECT_EQ(std::isnan(second.amslAboveTerrain_m), std::isnan(row.amsl_m));
    if (!std::isnan(row.amsl_m)) {
      EXPECT_EQ(second.amslAboveTerrain_m, row.amsl_m);
    }
  }
}

// A feeder point over home flies at the height of the route's first point, in every frame, and
// belongs to no stripe; over terrain it is warned about, as the leg is not fitted to the ground.
TEST(PlannedRoute, FeederPointsFlyAtTheRoutesFirstHeight) {
  // The home point has no terrainHeight, which would make an ordinary point of a terrain route
  // fail.
  Waypoint home(8.0, 39.9, 0.0);
  Waypoint first(8.0, 40.0, 250.0);
  first.properties()["terrainHeight"] = 130.0;
  first.properties()["altitudeFrame"] = "terrain";
  Waypoint second(8.01, 40.0, 260.0);
  second.properties()["terrainHeight"] = 141.0;
  second.properties()["altitudeFrame"] = "terrain";
  struct Row {
    const char* frame;
    double altitude_m;
    bool warned;
  };
  // The other points keep their own "terrain" mark in every row, so it is the route's frame that
  // decides: 250 - 130 = 120 over terrain, the first point's own 250 when absolute, and the
  // setting's 120 when relative.
  for (const Row& row :
       {Row{"terrain", 120.0, true}, Row{"absolute", 250.0, false}, Row{nullptr, 120.0, false}}) {
    SCOPED_TRACE(row.frame != nullptr ? row.frame : "relative");
    // The origin's 1 makes the leading point a feeder, while the point after it stays an ordinary
    // waypoint.
    const PlannedRoute planned = plannedRoute(routeOf({home, first, second}, row.frame),
                                              straightTarget(), settings(), 0, {nullptr, 1});
    EXPECT_EQ(planned.waypoints[0].kind, WaypointKind::feeder);
    EXPECT_EQ(planned.waypoints[0].stripe, -1);
    EXPECT_EQ(planned.waypoints[0].altitude_m, row.altitude_m);
    EXPECT_EQ(planned.waypoints[1].kind, WaypointKind::waypoint);
    EXPECT_EQ(!planned.warnings.empty(), row.warned);
  }
}

TEST(PlannedRoute, RoutesThatCannotBeFlownAreFailures) {
  struct Row {
    const char* name;
    kv::wen::msn::Route route;
  };
  // It has a height but no terrainHeight, so its height above the ground cannot be worked out.
  Waypoint noTerrain(8.0, 40.0, 250.0);
  const std::vector<Row> rows = {
      {"empty route", routeOf({})},
      {"absolute point without a height", routeOf({Waypoint(8.0, 40.0)}, "absolute")},
      {"terrain point without its ground", routeOf({noTerrain}, "terrain")},
      {"unknown frame", routeOf({Waypoint(8.0, 40.0)}, "geoid")},
      {"point without a position", routeOf({Waypoint()})},
  };
  for (const Row& row : rows) {
    EXPECT_THROW(plannedRoute(row.route, straightTarget(), settings(), 0), PlanningError)
        << row.name;
  }
}

TEST(PlannedRoute, AimedPointsGetARegionOfInterestAndOneRelease) {
  // The last argument is the coordinate to aim at. The plain point leaves it out and so must not
  // count as aimed.
  Actpoint aimed(8.0, 40.001, 0.0, kv::wen::qel::kDefaultW, 1, 0, {}, 0, straightTarget()[0]);
  Actpoint plain(8.01, 40.001, 0.0, kv::wen::qel::kDefaultW, 1);
  const PlannedRoute planned =
      plannedRoute(routeOf({aimed, plain}), straightTarget(), settings(), 0);
  ASSERT_TRUE(planned.waypoints[0].isAimed());
  EXPECT_FALSE(planned.waypoints[1].isAimed());
  const std::vector<MissionItem> items =
      wholeMission(planned, {true, MissionEnd::none}, missionBody(planned));
  // The order is speed, aimed waypoint, region of interest, plain waypoint, release. A region of
  // interest stays in force until cancelled, so without the release the last item would leave it
  // set.
  ASSERT_EQ(items.size(), 5U) << "speed, two waypoints, a region of interest and its release";
  EXPECT_EQ(items[2].command, mavlink::doSetRoiLocation);
  // MAVLink puts latitude before longitude, the reverse of a Coordinate's x and y, so the target's
  // y of 40 is at index 4 and its x of 8 at index 5.
  EXPECT_EQ(items[2].params[4], 40.0);
  EXPECT_EQ(items[2].params[5], 8.0);
  EXPECT_EQ(items[4].command, mavlink::doSetRoiNone);
}

}  // namespace
}  // namespace ribbon::cli
