// QgcPlanWriter: the QGroundControl plan as QGroundControl reads it: the file's header, the
// mission's firmware, vehicle, speeds and home, each item's fields, and the payload triggers of a
// route's mission as MAVLink defines them.
#include "writers/QgcPlanWriter.h"

#include "WrittenText.h"
#include "mission/MissionParts.h"

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <string>
#include <utility>
#include <vector>

namespace ribbon::cli {
namespace {

using nlohmann::json;

// x is the longitude and y the latitude. The two differ, so a swap in the output shows, and the
// fractions are exact in binary, so they can be compared with ==.
PlannedRoute routeFor(VehicleType type, Firmware firmware) {
  PlannedRoute route;
  route.home.x = 8.25;
  route.home.y = 39.5;
  route.home.z = 41.5;
  route.vehicle = {type, firmware, 23.5, 150.0};
  return route;
}

// The last three params are latitude, longitude and altitude. An amslAboveTerrain_m left out is
// NaN, which the plan shows as null. autoContinue keeps its default, which the expected items take
// to be true.
MissionItem item(int command, int frame, const std::array<double, 7>& params, int altitudeMode,
                 double shownAltitude_m, double amslAboveTerrain_m = std::nan("")) {
  MissionItem made;
  made.command = command;
  made.frame = frame;
  made.params = params;
  made.altitudeMode = altitudeMode;
  made.shownAltitude_m = shownAltitude_m;
  made.amslAboveTerrain_m = amslAboveTerrain_m;
  return made;
}

// Parsing throws on malformed JSON, so each test that comes through here also checks the syntax.
// Spacing and the order of keys are lost, so the layout has to be tested on the text itself.
json planOf(const PlannedRoute& route, const std::vector<MissionItem>& items, bool pretty) {
  const std::string text =
      test::writtenText([&](TextSink& sink) { writeQgcPlan(route, items, sink, pretty); });
  return json::parse(text);
}

// The firmware number follows the firmware alone (12 or 3) and the vehicle number the vehicle
// alone (1 or 2), so the four rows cover each pairing. The mission has no items, and its altitude
// mode is then 1.
TEST(QgcPlanWriter, TheHeaderNamesTheFirmwareTheVehicleItsSpeedsAndHome) {
  struct Row {
    const char* name;
    VehicleType type;
    Firmware firmware;
    int firmwareType;
    int vehicleType;
  };
  const Row rows[] = {
      {"PX4 fixed wing", VehicleType::fixedWing, Firmware::px4, 12, 1},
      {"PX4 multirotor", VehicleType::multirotor, Firmware::px4, 12, 2},
      {"ArduPilot fixed wing", VehicleType::fixedWing, Firmware::ardupilot, 3, 1},
      {"ArduPilot multirotor", VehicleType::multirotor, Firmware::ardupilot, 3, 2},
  };
  for (const Row& row : rows) {
    const PlannedRoute route = routeFor(row.type, row.firmware);
    const json plan = planOf(route, {}, false);
    // The whole document is compared, so an extra key fails as well as a missing one. The single
    // speed 23.5 fills both speed fields, and home is written latitude first. json::array() is
    // spelled out because empty braces would not make an array.
    const json expected = {
        {"fileType", "Plan"},
        {"version", 1},
        {"groundStation", "QGroundControl"},
        {"mission",
         {{"version", 2},
          {"firmwareType", row.firmwareType},
          {"vehicleType", row.vehicleType},
          {"cruiseSpeed", 23.5},
          {"hoverSpeed", 23.5},
          {"globalPlanAltitudeMode", 1},
          {"plannedHomePosition", {39.5, 8.25, 41.5}},
          {"items", json::array()}}},
        {"geoFence", {{"version", 2}, {"polygons", json::array()}, {"circles", json::array()}}},
        {"rallyPoints", {{"version", 2}, {"points", json::array()}}}};
    EXPECT_EQ(plan, expected) << row.name << ":\n" << plan.dump(1);
  }
}

TEST(QgcPlanWriter, CompactIsOneLineAndPrettyIndentsByFourSpacesWithTheSameValues) {
  const PlannedRoute route = routeFor(VehicleType::fixedWing, Firmware::px4);
  const std::vector<MissionItem> items = {
      item(16, 3, {0, 0, 0, std::nan(""), 40.0125, 8.0625, 120.5}, 1, 120.5)};
  const std::string compact =
      test::writtenText([&](TextSink& sink) { writeQgcPlan(route, items, sink, false); });
  const std::string pretty =
      test::writtenText([&](TextSink& sink) { writeQgcPlan(route, items, sink, true); });
  // One line break in the whole text means that the document itself is on one line.
  EXPECT_EQ(std::count(compact.begin(), compact.end(), '\n'), 1);
  // This works only while no written key or value contains a space of its own; a new field with
  // one would fail here without the layout being wrong.
  EXPECT_EQ(compact.find(' '), std::string::npos);
  // rfind with position 0 can match only at the start, so this asks whether the text begins with
  // these two lines.
  EXPECT_EQ(pretty.rfind("{\n    \"fileType\": \"Plan\",\n", 0), 0U) << pretty.substr(0, 60);
  EXPECT_EQ(json::parse(compact), json::parse(pretty));
}

TEST(QgcPlanWriter, EachItemIsASimpleItemNumberedFromOneWithItsFieldsInPlace) {
  const double nan = std::nan("");
  struct Row {
    const char* name;
    MissionItem item;
    const char* expected;  // without its doJumpId, which is its place from 1
  };
  // The expected texts are parsed, so the line breaks inside them do no harm. A NaN param, such as
  // a yaw that is left open, must arrive as null and keep its place, or the coordinates after it
  // would shift. In the terrain row Altitude is 120.25 above the ground, while the seventh param
  // is the 452.75 that is flown.
  const Row rows[] = {
      {"a waypoint above home, its yaw left to the autopilot",
       item(16, 3, {0, 0, 0, nan, 40.0125, 8.0625, 120.5}, 1, 120.5),
       R"({"type":"SimpleItem","command":16,"frame":3,"params":[0,0,0,null,40.0125,8.0625,120.5],
           "autoContinue":true,"AltitudeMode":1,"Altitude":120.5,"AMSLAltAboveTerrain":null})"},
      {"a waypoint calculated above the terrain: shown above it, flown above sea level",
       item(16, 0, {0, 0, 0, nan, 40.25, 8.125, 452.75}, 3, 120.25, 452.75),
       R"({"type":"SimpleItem","command":16,"frame":0,"params":[0,0,0,null,40.25,8.125,452.75],
           "autoContinue":true,"AltitudeMode":3,"Altitude":120.25,"AMSLAltAboveTerrain":452.75})"},
      {"the speed, a command without a position", item(178, 2, {1, 23.5, -1, 0, 0, 0, 0}, 1, 0),
       R"({"type":"SimpleItem","command":178,"frame":2,"params":[1,23.5,-1,0,0,0,0],
           "autoContinue":true,"AltitudeMode":1,"Altitude":0,"AMSLAltAboveTerrain":null})"},
      {"a loiter above the terrain frame", item(17, 10, {0, 0, 150, nan, 40.5, 8.5, 90}, 4, 90),
       R"({"type":"SimpleItem","command":17,"frame":10,"params":[0,0,150,null,40.5,8.5,90],
           "autoContinue":true,"AltitudeMode":4,"Altitude":90,"AMSLAltAboveTerrain":null})"},
  };
  std::vector<MissionItem> items;
  for (const Row& row : rows) items.push_back(row.item);
  // One item departs from the default, so a writer that put true everywhere would be caught; the
  // loop below changes the expected item to match.
  items.back().autoContinue = false;
  // The items are copied out of the plan, which is a temporary that is gone after this statement;
  // a reference into it would dangle.
  const json written =
      planOf(routeFor(VehicleType::fixedWing, Firmware::px4), items, false)["mission"]["items"];
  // The sizes must agree before the loop, which indexes both lists with the same k.
  ASSERT_EQ(written.size(), items.size());
  for (std::size_t k = 0; k < items.size(); ++k) {
    json expected = json::parse(rows[k].expected);
    expected["doJumpId"] = k + 1;
    if (k + 1 == items.size()) expected["autoContinue"] = false;
    // The parser's integers and reals compare by value, so a param written as 0 or as 0.0 would
    // both match the 0 of the row.
    EXPECT_EQ(written[k], expected) << rows[k].name << ":\n" << written[k].dump();
  }
}

// Waypoints that share one mode give that mode to the plan; differing ones, such as 1 and 2, give
// 0.
TEST(QgcPlanWriter, ThePlansAltitudeModeIsItsItemsOneOrMixed) {
  struct Row {
    const char* name;
    std::vector<int> altitudeModes;  // of waypoints
    int expected;
  };
  const Row rows[] = {
      {"above home", {1, 1}, 1},
      {"in the terrain frame", {4, 4}, 4},
      {"calculated above the terrain", {3, 3}, 3},
      {"above home and above sea level", {1, 2}, 0},
  };
  for (const Row& row : rows) {
    // The speed command carries mode 1 in each row, yet waypoints of mode 4 still expect 4 and not
    // the mixed 0: an item without a position must not count.
    std::vector<MissionItem> items = {item(178, 2, {}, 1, 0)};
    for (int mode : row.altitudeModes) {
      items.push_back(item(16, 0, {0, 0, 0, 0, 40.0, 8.0, 100.0}, mode, 100.0));
    }
    const json plan = planOf(routeFor(VehicleType::fixedWing, Firmware::px4), items, false);
    EXPECT_EQ(plan["mission"]["globalPlanAltitudeMode"], row.expected) << row.name;
  }
}

// A stripe of three action points 800 m apart, not aimed, then a point between stripes.
PlannedRoute stripeRoute(Firmware firmware, PayloadTrigger trigger) {
  // Builds on routeFor but replaces its speed: at 25 m/s the payload distance of 100 m takes 100 /
  // 25 = 4 s, a whole number for the capture interval.
  PlannedRoute route = routeFor(VehicleType::fixedWing, firmware);
  route.vehicle.cruiseSpeed_mps = 25.0;
  route.payload = {trigger, 100.0};
  route.stripeCount = 1;
  for (int k = 0; k < 4; ++k) {
    RouteWaypoint point;
    point.longitude_deg = 8.0 + 0.01 * k;
    point.latitude_deg = 40.0;
    point.altitude_m = 300.0;
    // Points 0 to 2 are action points of stripe 0. Point 3 is a plain waypoint with stripe -1,
    // which belongs to no stripe, so the stop has to come before it.
    point.kind = k < 3 ? WaypointKind::action : WaypointKind::waypoint;
    point.stripe = k < 3 ? 0 : -1;
    route.waypoints.push_back(point);
  }
  return route;
}

// The triggers as MAVLink defines them: DO_SET_CAM_TRIGG_DIST (206) param1 the distance in
// metres, param3 1 to take one image at once, distance 0 to stop; IMAGE_START_CAPTURE (2000)
// param2 the interval in seconds, param3 0 images: until stopped; IMAGE_STOP_CAPTURE (2001).
// Both are commands (frame 2, MAV_FRAME_MISSION), after the stripe's first and last action point.
TEST(QgcPlanWriter, ThePayloadTriggersAreMavlinksCameraCommandsAroundTheStripe) {
  struct Row {
    const char* name;
    Firmware firmware;
    PayloadTrigger trigger;
    const char* start;
    const char* stop;
  };
  const Row rows[] = {
      {"distance, PX4", Firmware::px4, PayloadTrigger::distance,
       R"({"command":206,"frame":2,"params":[100,0,1,0,0,0,0]})",
       R"({"command":206,"frame":2,"params":[0,0,0,0,0,0,0]})"},
      {"capture, ArduPilot: 100 m at 25 m/s is 4 s", Firmware::ardupilot, PayloadTrigger::capture,
       R"({"command":2000,"frame":2,"params":[0,4,0,0,0,0,0]})",
       R"({"command":2001,"frame":2,"params":[0,0,0,0,0,0,0]})"},
  };
  for (const Row& row : rows) {
    const PlannedRoute route = stripeRoute(row.firmware, row.trigger);
    // The items come from the mission code and not from item(), so this test covers the path from
    // a route through its mission to the written plan.
    const std::vector<MissionItem> items = wholeMission(route, {}, missionBody(route));
    const json written = planOf(route, items, false)["mission"]["items"];
    std::vector<int> commands;
    for (const json& entry : written) commands.push_back(entry["command"]);
    const int start = json::parse(row.start)["command"];
    const int stop = json::parse(row.stop)["command"];
    // The four 16s are the route's points. The start follows the first of them, and the stop
    // follows the third, the last of the stripe, which puts the triggers at indexes 3 and 6.
    EXPECT_EQ(commands, (std::vector<int>{22, 178, 16, start, 16, 16, stop, 16, 20})) << row.name;
    // The mismatch is already reported above; going on to the next row keeps the fixed indexes 3
    // and 6 from reaching past a shorter list.
    if (commands.size() != 9) continue;
    for (const auto& [index, expected] : {std::pair{3, row.start}, std::pair{6, row.stop}}) {
      // A copy that is not const, because operator[] then adds a missing key as null and the
      // comparison fails cleanly; on a const object a missing key must not be looked up this way.
      json trigger = written[static_cast<std::size_t>(index)];
      const json wanted = json::parse(expected);
      // Only the keys named in the row are compared, so fields such as doJumpId and Altitude are
      // left to the other tests.
      for (const auto& [key, value] : wanted.items()) {
        EXPECT_EQ(trigger[key], value) << row.name << ": " << key << " of " << trigger.dump();
      }
    }
  }
}

}  // namespace
}  // namespace ribbon::cli
