// The mission an autopilot is given for a route: how it begins (take-off or airborne, then the
// speed), one waypoint per place with its region of interest and triggers, and how it ends, per
// vehicle type and firmware; the numbers are MAVLink's: NAV_WAYPOINT 16, NAV_LOITER_UNLIM 17,
// NAV_RETURN_TO_LAUNCH 20, NAV_LAND 21, NAV_TAKEOFF 22, DO_CHANGE_SPEED 178 (speed type 0
// airspeed, 1 ground speed), DO_SET_ROI_LOCATION 195, DO_SET_ROI_NONE 197, DO_SET_ROI 201,
// DO_SET_CAM_TRIGG_DIST 206, IMAGE_START_CAPTURE 2000, IMAGE_STOP_CAPTURE 2001; frames 2
// (mission), 3 (above home).
#include "mission/MissionItems.h"

#include "base/CliError.h"
#include "mission/MissionParts.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace ribbon::cli {
namespace {

constexpr double home_lon = 7.99;
constexpr double home_lat = 39.99;

RouteWaypoint point(double lon, double lat, WaypointKind kind, int stripe,
                    std::optional<double> aimedLon = std::nullopt) {
  RouteWaypoint waypoint;
  waypoint.longitude_deg = lon;
  waypoint.latitude_deg = lat;
  waypoint.altitude_m = 300.0;
  waypoint.kind = kind;
  waypoint.stripe = stripe;
  if (aimedLon) {
    waypoint.targetPointIndex = 0;
    Coordinate target;
    target.x = *aimedLon;
    target.y = 40.02;
    waypoint.targetPoint = target;
  }
  return waypoint;
}

// One stripe of three action points, the first two at one place (a collapsed fold: each aimed
// at its own target vertex), then a corner point between stripes.
PlannedRoute smallRoute(VehicleType type, Firmware firmware, PayloadTrigger trigger) {
  PlannedRoute route;
  route.waypoints = {point(8.00, 40.0, WaypointKind::action, 0, 8.001),
                     point(8.00, 40.0, WaypointKind::action, 0, 8.002),
                     point(8.01, 40.0, WaypointKind::action, 0, 8.011),
                     point(8.02, 40.001, WaypointKind::waypoint, -1)};
  route.stripeCount = 1;
  route.home.x = home_lon;
  route.home.y = home_lat;
  route.home.z = 12.0;
  route.vehicle = {type, firmware, 25.0, 150.0};
  route.payload = {trigger, 100.0};
  return route;
}

std::vector<int> commands(const std::vector<MissionItem>& items) {
  std::vector<int> list;
  for (const MissionItem& item : items) list.push_back(item.command);
  return list;
}

TEST(MissionItems, EachMissionBeginsEndsAndFliesOneWaypointPerPlace) {
  struct Row {
    const char* name;
    VehicleType type;
    Firmware firmware;
    PayloadTrigger trigger;
    MissionShape shape;
    std::vector<int> expected;
    double climbPitch_deg;  // the take-off's param1
    int speedType;          // DO_CHANGE_SPEED's param1
  };
  const VehicleType fixedWing = VehicleType::fixedWing;
  const VehicleType multirotor = VehicleType::multirotor;
  const std::vector<Row> rows = {
      {"fixed wing, PX4, distance trigger, return to launch",
       fixedWing,
       Firmware::px4,
       PayloadTrigger::distance,
       {},
       {22, 178, 16, 195, 206, 16, 195, 206, 16, 197, 20},
       15.0,
       0},
      {"fixed wing, ArduPilot, capture, loiter at the end",
       fixedWing,
       Firmware::ardupilot,
       PayloadTrigger::capture,
       {false, MissionEnd::loiter},
       {22, 178, 16, 201, 2000, 16, 201, 2001, 16, 201, 17},
       15.0,
       0},
      {"multirotor, ArduPilot, landing at home",
       multirotor,
       Firmware::ardupilot,
       PayloadTrigger::none,
       {false, MissionEnd::land},
       {22, 178, 16, 201, 16, 201, 16, 201, 21},
       0.0,
       1},
      {"multirotor, PX4, airborne, no end item",
       multirotor,
       Firmware::px4,
       PayloadTrigger::none,
       {true, MissionEnd::none},
       {178, 16, 195, 16, 195, 16, 197},
       0.0,
       1},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const PlannedRoute route = smallRoute(row.type, row.firmware, row.trigger);
    const MissionBody body = missionBody(route);
    const std::vector<MissionItem> items = wholeMission(route, row.shape, body);
    ASSERT_EQ(commands(items), row.expected);
    EXPECT_EQ(body.unmergedItems, body.items.size() + 2) << "the copy's waypoint and its aim";

    std::size_t next = 0;
    if (!row.shape.airborne) {
      const MissionItem& takeoff = items[next++];
      EXPECT_EQ(takeoff.params[0], row.climbPitch_deg);
      EXPECT_TRUE(std::isnan(takeoff.params[3])) << "the autopilot chooses the heading";
      EXPECT_EQ(takeoff.params[4], home_lat);
      EXPECT_EQ(takeoff.params[5], home_lon);
      EXPECT_EQ(takeoff.frame, 3) << "in the first waypoint's frame";
      EXPECT_EQ(takeoff.params[6], 300.0) << "up to the first waypoint's altitude";
    }
    const MissionItem& speed = items[next++];
    EXPECT_EQ(speed.frame, 2);
    EXPECT_EQ(speed.params[0], row.speedType);
    EXPECT_EQ(speed.params[1], 25.0);
    EXPECT_EQ(speed.params[2], -1.0) << "throttle unchanged";

    // The place of two copies is aimed as the last copy was: the aim the vehicle flies on with.
    const MissionItem& aim = items[next + 1];
    EXPECT_EQ(aim.params[5], 8.002);
    EXPECT_EQ(aim.params[4], 40.02);
    if (row.firmware == Firmware::ardupilot) {
      EXPECT_EQ(aim.params[0], 3.0) << "mode: location";
    }

    const MissionItem& last = items.back();
    switch (row.shape.end) {
      case MissionEnd::loiter:
        EXPECT_EQ(last.params[2], 150.0) << "a fixed wing circles at its orbit radius";
        EXPECT_EQ(last.params[4], 40.001);
        EXPECT_EQ(last.params[5], 8.02);
        EXPECT_EQ(last.params[6], 300.0);
        break;
      case MissionEnd::land:
        EXPECT_EQ(last.params[4], home_lat);
        EXPECT_EQ(last.params[5], home_lon);
        EXPECT_EQ(last.params[6], 0.0) << "on the ground at home";
        break;
      case MissionEnd::returnToLaunch:
        EXPECT_EQ(last.frame, 2);
        break;
      case MissionEnd::none:
        break;
    }
  }
}

// Whether a region of interest and a trigger are in force after `items`.
std::pair<bool, bool> inForceAfter(const std::vector<MissionItem>& items) {
  bool interest = false;
  bool trigger = false;
  for (const MissionItem& item : items) {
    const bool roi = item.command == 195 || item.command == 201;
    if (roi || item.command == 197) {
      interest = roi && (item.command == 195 || item.params[0] != 0.0);
    }
    if (item.command == 2000) trigger = true;
    if (item.command == 2001) trigger = false;
  }
  return {interest, trigger};
}

// Split: the first part takes off; each later part, uploaded in the air, tells the speed again
// and begins at the last waypoint of the one before; each but the last ends with nothing in
// force, holding at its last waypoint (a multirotor with radius 0), the last ends as asked.
TEST(MissionItems, EachSplitPartBeginsWhereTheLastEndedAndHoldsThereUntilTheNext) {
  struct Row {
    const char* name;
    VehicleType type;
    Firmware firmware;
    MissionShape shape;
    std::vector<int> firstPartStart;
    int missionEnd;
    double loiterRadius_m;
  };
  const std::vector<Row> rows = {
      {"multirotor, ArduPilot, with a feeder from home",
       VehicleType::multirotor,
       Firmware::ardupilot,
       {},
       {22, 178, 16},
       20,
       0.0},
      {"fixed wing, PX4, airborne, loitering at the end",
       VehicleType::fixedWing,
       Firmware::px4,
       {true, MissionEnd::loiter},
       {178, 16},
       17,
       150.0},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    PlannedRoute route = smallRoute(row.type, row.firmware, PayloadTrigger::capture);
    route.waypoints = {point(home_lon, home_lat, WaypointKind::feeder, -1)};
    for (int i = 0; i < 12; ++i) {
      route.waypoints.push_back(
          point(8.0 + 0.001 * i, 40.0, WaypointKind::action, 0, 8.0 + 0.001 * i));
    }
    route.waypoints.push_back(point(8.02, 40.001, WaypointKind::waypoint, -1));
    const int maxMissionItems = 12;
    const std::vector<std::vector<MissionItem>> parts =
        splitMission(route, row.shape, missionBody(route), maxMissionItems);
    ASSERT_GE(parts.size(), 3U);
    for (std::size_t k = 0; k < parts.size(); ++k) {
      SCOPED_TRACE("part " + std::to_string(k + 1));
      const std::vector<MissionItem>& part = parts[k];
      const std::vector<int> list = commands(part);
      EXPECT_LE(heldItemCount(list.size(), row.firmware), maxMissionItems);
      const std::vector<int> start = k == 0 ? row.firstPartStart : std::vector<int>{178, 16};
      ASSERT_GT(list.size(), start.size());
      EXPECT_EQ(
          std::vector<int>(list.begin(), list.begin() + static_cast<std::ptrdiff_t>(start.size())),
          start);
      EXPECT_EQ(list.back(), k + 1 < parts.size() ? 17 : row.missionEnd);
      EXPECT_EQ(inForceAfter(part), std::make_pair(false, false)) << "released at its end";
      if (k == 0) continue;
      const std::vector<MissionItem>& before = parts[k - 1];
      const auto joint = std::find_if(before.rbegin(), before.rend(),
                                      [](const MissionItem& item) { return item.isWaypoint(); });
      for (std::size_t p = 4; p < 7; ++p) {
        EXPECT_EQ(part[1].params[p], joint->params[p]) << "begins where the last ended";
        EXPECT_EQ(before.back().params[p], joint->params[p]) << "where the last holds";
      }
      EXPECT_EQ(before.back().params[2], row.loiterRadius_m);
    }
  }
}

// Points within 1 cm of the first of their run are one place; farther, or higher, they are not.
TEST(MissionItems, OnlyPointsWithinACentimetreOfEachOtherBecomeOneWaypoint) {
  const double centimetre_deg = 0.01 / 111195.0;  // of latitude
  struct Row {
    const char* name;
    std::vector<double> northOffsets_cm;
    std::vector<double> altitudes_m;
    std::size_t waypoints;
  };
  const std::vector<Row> rows = {
      {"exact copies", {0, 0, 0}, {300, 300, 300}, 1},
      {"half a centimetre apart", {0, 0.5}, {300, 300}, 1},
      {"a creep of half centimetres stays within 1 cm of its first",
       {0, 0.6, 1.2},
       {300, 300, 300},
       2},
      {"two centimetres apart", {0, 2}, {300, 300}, 2},
      {"one above the other", {0, 0}, {300, 305}, 2},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    PlannedRoute route = smallRoute(VehicleType::multirotor, Firmware::px4, PayloadTrigger::none);
    route.waypoints.clear();
    for (std::size_t i = 0; i < row.northOffsets_cm.size(); ++i) {
      RouteWaypoint at =
          point(8.0, 40.0 + row.northOffsets_cm[i] * centimetre_deg, WaypointKind::waypoint, -1);
      at.altitude_m = row.altitudes_m[i];
      route.waypoints.push_back(at);
    }
    const MissionBody body = missionBody(route);
    EXPECT_EQ(body.items.size(), row.waypoints);
    EXPECT_EQ(body.unmergedItems, row.northOffsets_cm.size());
    EXPECT_EQ(body.items.front().params[6], row.altitudes_m.front());
  }
}

// The plan's altitude mode is its positioned items' one: items without a position (speed,
// release, return) do not make it mixed.
TEST(MissionItems, ThePlansAltitudeModeIsThatOfItsPositionedItems) {
  const PlannedRoute route =
      smallRoute(VehicleType::fixedWing, Firmware::px4, PayloadTrigger::distance);
  std::vector<MissionItem> items = wholeMission(route, {}, missionBody(route));
  EXPECT_EQ(planAltitudeMode(items), qgc::altitudeModeRelative);
  items[2].altitudeMode = qgc::altitudeModeAbsolute;
  EXPECT_EQ(planAltitudeMode(items), qgc::altitudeModeMixed);
}

TEST(MissionItems, AFixedWingDoesNotLandWithoutAnApproach) {
  EXPECT_THROW(checkMissionShape({false, MissionEnd::land}, VehicleType::fixedWing), InputError);
  EXPECT_NO_THROW(checkMissionShape({false, MissionEnd::land}, VehicleType::multirotor));
  EXPECT_NO_THROW(checkMissionShape({false, MissionEnd::loiter}, VehicleType::fixedWing));
}

}  // namespace
}  // namespace ribbon::cli
