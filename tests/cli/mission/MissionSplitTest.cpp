// The mission split: where each part ends for the vehicle's item limit (ArduPilot holds home as
// one more item), how the next begins at the last waypoint before it with the region of interest
// and the trigger in force there restated, that the parts fly the whole mission, and what
// prepareMission reports of the parts. Items are written "command@place": h home, pK the route's
// K-th point, tK its target; items without a position by their command alone.
#include "mission/MissionParts.h"

#include "base/CliError.h"

#include <GeographicLib/Geodesic.hpp>

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace ribbon::cli {
namespace {

// Home, points and targets lie on three different latitudes, so placeOf can tell a point from its
// target, which shares the point's longitude, by latitude alone.
constexpr double homeLongitude_deg = 7.99;
constexpr double homeLatitude_deg = 39.99;
constexpr double pointLatitude_deg = 40.0;
constexpr double targetLatitude_deg = 40.02;

// Both the route and placeOf take their longitudes from here, so the same k gives the same double
// and the two can be compared with ==; p3 lies at 8.003.
double pointLongitude_deg(int k) { return 8.0 + 0.001 * k; }

// By default the vehicle is airborne and no end item is asked for, which leaves the barest
// mission: one speed item and six waypoints, 7 items, the figure the limits in the rows are set
// around.
struct Fixture {
  Firmware firmware = Firmware::px4;
  bool aimedWithCapture = false;  // every point aimed, images captured along the stripe
  MissionShape shape = {true, MissionEnd::none};
};
const Fixture plain{};
const Fixture ardupilot{Firmware::ardupilot, false, {true, MissionEnd::none}};
// The empty shape keeps MissionShape's own defaults, under which the mission takes off from home
// and ends with a return to launch.
const Fixture fromTheGround{Firmware::px4, false, {}};
const Fixture aimed{Firmware::px4, true, {true, MissionEnd::none}};

// Six points of one stripe, p1 to p6, 85 m apart eastwards, home south-west of them.
PlannedRoute sixPoints(const Fixture& fixture) {
  PlannedRoute route;
  route.home.x = homeLongitude_deg;
  route.home.y = homeLatitude_deg;
  route.home.z = 12.0;
  route.vehicle = {VehicleType::multirotor, fixture.firmware, 10.0, 0.0};
  route.payload = {fixture.aimedWithCapture ? PayloadTrigger::capture : PayloadTrigger::none, 50.0};
  route.stripeCount = 1;
  for (int k = 1; k <= 6; ++k) {
    RouteWaypoint point;
    point.longitude_deg = pointLongitude_deg(k);
    point.latitude_deg = pointLatitude_deg;
    point.altitude_m = 60.0;
    point.kind = WaypointKind::action;
    point.stripe = 0;
    if (fixture.aimedWithCapture) {
      // Each point has a target of its own, due north of it, so a restated aim shows in the
      // written part which waypoint it was taken from.
      point.targetPointIndex = k;
      Coordinate target;
      target.x = pointLongitude_deg(k);
      target.y = targetLatitude_deg;
      point.targetPoint = target;
    }
    route.waypoints.push_back(point);
  }
  return route;
}

// Names the place of a positioned item from its latitude (params[4]) and longitude (params[5]):
// the longitude finds K, then the latitude decides between pK and tK, so 8.003 with 40.02 is t3.
std::string placeOf(const MissionItem& item) {
  const double latitude_deg = item.params[4];
  const double longitude_deg = item.params[5];
  if (latitude_deg == homeLatitude_deg && longitude_deg == homeLongitude_deg) return "h";
  for (int k = 1; k <= 6; ++k) {
    if (longitude_deg != pointLongitude_deg(k)) continue;
    if (latitude_deg == pointLatitude_deg) return "p" + std::to_string(k);
    if (latitude_deg == targetLatitude_deg) return "t" + std::to_string(k);
  }
  // A coordinate that was rounded or moved matches nothing and shows as "?", which makes the
  // comparison with the expected text fail instead of passing as a near place.
  return "?";
}

// Writes a part as one line of text, so that a failing row shows its whole sequence; the speed and
// the waypoint at p1 become "178 16@p1". Items without a position get no place, since their
// parameters hold no coordinates.
std::string described(const std::vector<MissionItem>& items) {
  std::string text;
  for (const MissionItem& item : items) {
    if (!text.empty()) text += ' ';
    text += std::to_string(item.command);
    if (item.hasPosition()) text += "@" + placeOf(item);
  }
  return text;
}

// The loiter that holds at the end of a part must not count here: it lies at the place of the last
// waypoint and would put that place into the flown route twice.
std::vector<std::string> waypointPlaces(const std::vector<MissionItem>& items) {
  std::vector<std::string> places;
  for (const MissionItem& item : items) {
    if (item.isWaypoint()) places.push_back(placeOf(item));
  }
  return places;
}

// Flown one after another, each part after the first starting at the waypoint the one before
// ended at, the parts fly the whole mission's waypoints in order.
testing::AssertionResult fliesTheWholeMission(const std::vector<std::vector<MissionItem>>& parts,
                                              const std::vector<MissionItem>& whole) {
  std::vector<std::string> flown;
  for (std::size_t k = 0; k < parts.size(); ++k) {
    const std::vector<std::string> places = waypointPlaces(parts[k]);
    // The two empty checks come first because front() and back() may not be called on an empty
    // vector; a part without waypoints thus fails as a broken join.
    if (k > 0 && (places.empty() || flown.empty() || places.front() != flown.back())) {
      return testing::AssertionFailure()
             << "part " << k + 1 << " does not begin where part " << k << " ended";
    }
    // The first waypoint of a later part is the join, already flown by the part before, and is
    // left out: p1 to p4 followed by p4 to p6 gives p1 to p6, with p4 once.
    flown.insert(flown.end(), places.begin() + (k > 0 ? 1 : 0), places.end());
  }
  if (flown != waypointPlaces(whole)) {
    return testing::AssertionFailure() << "the parts fly other waypoints than the whole mission";
  }
  return testing::AssertionSuccess();
}

// A part that is not the last spends one item on the speed and one on the loiter. With a limit of
// 6 that leaves four waypoints, p1 to p4; the last part restates p4 and needs 4 items. With
// ArduPilot and a limit of 5, home takes one more, so a part holds two waypoints, and the last
// holds three as it has no loiter.
TEST(MissionSplit, APartEndsBeforeTheWaypointThatNoLongerFitsAndTheNextBeginsAtItsLast) {
  struct Row {
    const char* name;
    Fixture fixture;
    int maxMissionItems;
    std::vector<std::string> parts;
  };
  const std::vector<Row> rows = {
      {"a mission that fits exactly is whole",
       plain,
       7,
       {"178 16@p1 16@p2 16@p3 16@p4 16@p5 16@p6"}},
      {"one item over: the last part needs no loiter",
       plain,
       6,
       {"178 16@p1 16@p2 16@p3 16@p4 17@p4", "178 16@p4 16@p5 16@p6"}},
      {"each later part repeats the waypoint the one before ended at",
       plain,
       5,
       {"178 16@p1 16@p2 16@p3 17@p3", "178 16@p3 16@p4 16@p5 16@p6"}},
      {"ArduPilot holds home too: one item less a part",
       ardupilot,
       5,
       {"178 16@p1 16@p2 17@p2", "178 16@p2 16@p3 17@p3", "178 16@p3 16@p4 17@p4",
        "178 16@p4 16@p5 16@p6"}},
      {"ArduPilot with one item more splits as PX4 does",
       ardupilot,
       6,
       {"178 16@p1 16@p2 16@p3 17@p3", "178 16@p3 16@p4 16@p5 16@p6"}},
      {"from the ground: the first part takes off, the last returns",
       fromTheGround,
       5,
       {"22@h 178 16@p1 16@p2 17@p2", "178 16@p2 16@p3 16@p4 17@p4", "178 16@p4 16@p5 16@p6 20"}},
      {"the region of interest and the capture in force at a join are released before the "
       "loiter and restated after the join",
       aimed,
       9,
       {"178 16@p1 195@t1 2000 16@p2 195@t2 197 2001 17@p2",
        "178 16@p2 195@t2 2000 16@p3 195@t3 197 2001 17@p3",
        "178 16@p3 195@t3 2000 16@p4 195@t4 197 2001 17@p4",
        "178 16@p4 195@t4 2000 16@p5 195@t5 197 2001 17@p5",
        "178 16@p5 195@t5 2000 16@p6 195@t6 2001 197"}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const PlannedRoute route = sixPoints(row.fixture);
    const MissionBody body = missionBody(route);
    const std::vector<std::vector<MissionItem>> parts =
        splitMission(route, row.fixture.shape, body, row.maxMissionItems);
    std::vector<std::string> written;
    for (const std::vector<MissionItem>& part : parts) written.push_back(described(part));
    EXPECT_EQ(written, row.parts);
    // Checks the joins against wholeMission's own waypoints, independently of the texts in the
    // row, so a mistake made in both a row and the split would still show.
    EXPECT_TRUE(fliesTheWholeMission(parts, wholeMission(route, row.fixture.shape, body)));
  }
}

// A later part that held only its join would bring the vehicle no farther, so the limit must leave
// room for one new waypoint. Three items are the speed, the join and the loiter, and the split is
// refused; a fourth makes room to advance.
TEST(MissionSplit, APartThatCannotFlyOneWaypointBeyondItsStartIsAPlanningError) {
  struct Row {
    const char* name;
    Fixture fixture;
    int maxMissionItems;
    bool splits;
  };
  // A later part holds at least the speed, its first waypoint, one more and the loiter: with a
  // region of interest and a capture both are restated, both waypoints aimed and both released.
  const Row rows[] = {
      {"four items: speed, join, waypoint, loiter", plain, 4, true},
      {"three items", plain, 3, false},
      {"ArduPilot: four and home", ardupilot, 5, true},
      {"ArduPilot: three and home", ardupilot, 4, false},
      {"aimed with a capture: nine", aimed, 9, true},
      {"aimed with a capture: eight", aimed, 8, false},
  };
  for (const Row& row : rows) {
    const PlannedRoute route = sixPoints(row.fixture);
    const MissionBody body = missionBody(route);
    if (row.splits) {
      // Only the absence of an error is checked at the smallest workable limit; what such parts
      // contain is the matter of the test above.
      EXPECT_NO_THROW(splitMission(route, row.fixture.shape, body, row.maxMissionItems))
          << row.name;
      continue;
    }
    try {
      splitMission(route, row.fixture.shape, body, row.maxMissionItems);
      ADD_FAILURE() << row.name << ": split";
    } catch (const PlanningError& error) {
      // The message has to name the limit as it was given, without home taken off: the refused
      // ArduPilot row expects "4 items", though only three of them are left for the mission.
      EXPECT_NE(std::string(error.what()).find(std::to_string(row.maxMissionItems) + " items"),
                std::string::npos)
          << row.name << ": " << error.what();
    }
  }
}

// Runs prepareMission with the limit, the split, the firmware and the distance from home varied,
// and compares the warnings as a whole list, so their order counts too: the item limit first, then
// the distance of a part's start.
TEST(MissionSplit, ThePreparedMissionCountsItsItemsAndWarnsOfWhatAVehicleRefuses) {
  struct Row {
    const char* name;
    Firmware firmware;
    double homeWest_deg;  // home moved west by this, away from the route
    int maxMissionItems;
    bool split;
    // When false, the parts are still counted and their starts measured, but they stay empty and
    // no warning is given, even over the limit and beyond 10 km.
    bool written;
    std::size_t parts;
    std::vector<std::string> warnings;
  };
  const Row rows[] = {
      {"within the limit", Firmware::px4, 0.0, 7, true, true, 1, {}},
      {"over the limit, whole",
       Firmware::px4,
       0.0,
       6,
       false,
       true,
       1,
       {"the mission needs 7 items, more than the vehicle's limit of 6 "
        "(vehicle.maxMissionItems); --split writes it in parts that fit"}},
      {"over the limit, split",
       Firmware::px4,
       0.0,
       6,
       true,
       true,
       2,
       {"the mission needs 7 items, more than the vehicle's limit of 6 "
        "(vehicle.maxMissionItems): written in 2 parts"}},
      {"ArduPilot counts home among the items",
       Firmware::ardupilot,
       0.0,
       7,
       true,
       true,
       2,
       {"the mission needs 8 items, more than the vehicle's limit of 7 "
        "(vehicle.maxMissionItems): written in 2 parts"}},
      {"PX4 does not start a part more than 10 km from home: the first starts at 9.9 km",
       Firmware::px4,
       0.105,
       6,
       true,
       true,
       2,
       {"the mission needs 7 items, more than the vehicle's limit of 6 "
        "(vehicle.maxMissionItems): written in 2 parts",
        "part 2 of the mission starts 10.2 km from home, beyond the 10 km PX4 accepts between "
        "home and a mission's first waypoint (MIS_DIST_1WP)"}},
      {"ArduPilot starts a mission farther from home",
       Firmware::ardupilot,
       0.2,
       8,
       true,
       true,
       1,
       {}},
      {"not written: the figures only, no warnings", Firmware::px4, 0.105, 6, true, false, 2, {}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    Fixture fixture;
    fixture.firmware = row.firmware;
    PlannedRoute route = sixPoints(fixture);
    // West is towards smaller longitudes. Moving home by 0.105 degrees puts p1 0.116 degrees east
    // of it, just under 10 km away, and p4 0.119 degrees, about 10.2 km, so only the second part
    // starts too far for PX4.
    route.home.x -= row.homeWest_deg;
    prepareMission(route, fixture.shape, row.maxMissionItems, row.split, row.written);
    const PreparedMission& mission = route.mission;
    EXPECT_EQ(route.warnings, row.warnings);
    // This counts the whole mission whether or not it is split: the speed and six waypoints, and
    // home as an eighth item for ArduPilot.
    EXPECT_EQ(mission.heldItems, row.firmware == Firmware::ardupilot ? 8 : 7);
    EXPECT_EQ(mission.maxMissionItems, row.maxMissionItems);
    // These sizes are asserted, not merely expected, because the loop below indexes both vectors
    // up to row.parts.
    ASSERT_EQ(mission.parts.size(), row.parts);
    ASSERT_EQ(mission.partStartsFromHome_m.size(), row.parts);
    // The airborne mission's parts start at p1 and, split at six items, at p4.
    const int startPoints[] = {1, 4};
    // startPoints has two entries, enough for rows of one or two parts; a row with more parts, or
    // one splitting elsewhere than at p4, needs it extended.
    for (std::size_t k = 0; k < row.parts; ++k) {
      double expected_m = 0.0;
      // Inverse takes latitude before longitude, hence y before x, and measures along the WGS84
      // ellipsoid from the home already moved.
      GeographicLib::Geodesic::WGS84().Inverse(route.home.y, route.home.x, pointLatitude_deg,
                                               pointLongitude_deg(startPoints[k]), expected_m);
      EXPECT_NEAR(mission.partStartsFromHome_m[k], expected_m, 1e-6) << "part " << k + 1;
      EXPECT_EQ(mission.parts[k].empty(), !row.written) << "part " << k + 1;
    }
  }
}

}  // namespace
}  // namespace ribbon::cli
