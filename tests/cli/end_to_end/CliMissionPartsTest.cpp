// ribbon-plan end to end: missions over the vehicle's item limit split into parts that fly the
// whole route one after another, where the route is entered and the feeder from home, and the
// payload triggers at stripe starts and ends; every output read back with the JSON library.
#include "CliTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <optional>
#include <set>
#include <tuple>

namespace ribbon::cli::test {
namespace {

using nlohmann::json;

// What is in force on the leg after each waypoint, as an autopilot flies the items: the
// waypoint's position, the region of interest and the trigger.
struct LegState {
  double latitude = 0.0;
  double longitude = 0.0;
  std::optional<std::tuple<int, double, double>> interest;  // command, latitude, longitude
  std::optional<std::tuple<int, double>> trigger;           // command, param1
  // Compares the numbers exactly, with no tolerance, so a split mission has to repeat the whole
  // mission's values bit for bit. An empty interest or trigger equals only another empty one.
  bool operator==(const LegState&) const = default;
};

// Replays the items in order and keeps the interest and trigger now in force. A waypoint starts a
// leg with that state, and items after it correct the leg it has just started. The items waypoint,
// 206 with 100, waypoint, 206 with 0 give two legs: the first triggers at 100, the second does not
// trigger.
std::vector<LegState> flown(const json& items) {
  std::vector<LegState> legs;
  std::optional<std::tuple<int, double, double>> interest;
  std::optional<std::tuple<int, double>> trigger;
  for (const json& item : items) {
    const int command = item.at("command").get<int>();
    const json& params = item.at("params");
    // A parameter may be null in the plan, and is then read as 0. For commands 201 and 206 that
    // means release and stop.
    const double param1 = params[0].is_number() ? params[0].get<double>() : 0.0;
    // Takes a copy of the state in force, so whatever was set at an earlier waypoint carries on
    // until an item changes it.
    if (command == 16) {
      legs.push_back({params[4].get<double>(), params[5].get<double>(), interest, trigger});
      continue;
    }
    // Command 201 both sets and releases a region of interest, told apart by its first parameter,
    // while 195 and 197 each do one of the two.
    if (command == 195 || (command == 201 && param1 != 0.0)) {
      interest = std::make_tuple(command, params[4].get<double>(), params[5].get<double>());
    }
    if (command == 197 || (command == 201 && param1 == 0.0)) interest.reset();
    // Command 206 starts with a positive distance and stops with 0, while 2000 and 2001 are a
    // pair. Only the first parameter is kept: for 206 that is the distance, but for 2000 the
    // capture interval is the second parameter and takes no part in comparisons.
    if (command == 2000 || (command == 206 && param1 > 0.0))
      trigger = std::make_tuple(command, param1);
    if (command == 2001 || (command == 206 && param1 == 0.0)) trigger.reset();
    // Before the first waypoint there is no leg to correct; the state is still remembered and goes
    // to the first waypoint when it comes.
    if (!legs.empty()) {
      legs.back().interest = interest;
      legs.back().trigger = trigger;
    }
  }
  return legs;
}

// Plans the coast once whole and once with a limit and --split, checks each part by itself, then
// joins the legs of the parts and compares them with the whole mission's. What a part forgets to
// set again, such as the trigger or the region of interest, shows up as a leg that differs.
TEST(MissionParts, ASplitMissionFliesTheWholeRouteInPartsWithinTheLimit) {
  struct Row {
    const char* name;
    std::vector<std::string> settings;
    int maxMissionItems;
    // When true, maxMissionItems is an offset: with 700 items in the whole mission, -1 gives a
    // limit of 699. When false, it is the limit itself.
    bool aboveWhole;    // maxMissionItems is counted from the whole mission's number of items
    std::size_t parts;  // 0: more than one, as many as needed
  };
  // Shared by all rows: each run writes whole.plan anew, since the firmware setting can change the
  // mission.
  ScratchFolder whole;
  // Triggering is switched on so that parts may also begin in the middle of a triggered stretch.
  const std::vector<std::string> trigger = {"--set", "payload.trigger=distance", "--set",
                                            "payload.triggerDistance=100"};
  // The whole mission: a waypoint each, a region of interest per aimed point, one release and
  // the trigger items.
  const std::vector<Row> rows = {
      {"limit exactly met", {}, 0, true, 1},
      {"one over", {}, -1, true, 2},
      {"many parts", {}, 60, false, 0},
      {"ArduPilot holds home as an item: exactly met",
       {"--set", "vehicle.firmware=ardupilot"},
       1,
       true,
       1},
      {"ArduPilot one over", {"--set", "vehicle.firmware=ardupilot"}, 0, true, 2},
      {"the least limit", {}, 10, false, 0},
  };
  // For ArduPilot the offsets are one higher, because home takes a place of its own: a whole
  // mission of 700 items just fits a limit of 701 and is one over at 700.
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    std::vector<std::string> settings = trigger;
    settings.insert(settings.end(), row.settings.begin(), row.settings.end());
    std::vector<std::string> wholeArguments = settings;
    wholeArguments.insert(wholeArguments.end(), {"-o", "whole.plan"});
    ASSERT_EQ(runRibbonPlan(coastArguments(wholeArguments), whole.path()).status, 0);
    const json wholeItems = readJson(whole / "whole.plan")["mission"]["items"];
    // Works only while the rows with settings are exactly the ArduPilot rows. A row with another
    // setting would have home counted wrongly below.
    const bool ardupilot = !row.settings.empty();
    const int maxMissionItems = row.aboveWhole
                                    ? static_cast<int>(wholeItems.size()) + row.maxMissionItems
                                    : row.maxMissionItems;

    ScratchFolder folder;
    std::vector<std::string> arguments = settings;
    arguments.insert(arguments.end(),
                     {"--set", "vehicle.maxMissionItems=" + std::to_string(maxMissionItems),
                      "--split", "-o", "route.plan", "-o", "route.waypoints"});
    const ToolResult run = runRibbonPlan(coastArguments(arguments), folder.path());
    ASSERT_EQ(run.status, 0) << run.err;
    std::vector<json> parts;
    // A mission that fits keeps its plain file name even with --split, and brings no warning.
    if (row.parts == 1) {
      EXPECT_EQ(folderEntries(folder.path()),
                (std::vector<std::string>{"route.plan", "route.waypoints"}));
      EXPECT_EQ(run.err.find("warning"), std::string::npos) << run.err;
      parts.push_back(readJson(folder / "route.plan")["mission"]["items"]);
    } else {
      EXPECT_NE(run.err.find("more than the vehicle's limit of " + std::to_string(maxMissionItems)),
                std::string::npos)
          << run.err;
      // Parts are numbered from 1 and read up to the first number without a file. Parts beyond a
      // gap would not be read, and the comparison with the whole mission would then come up short.
      for (std::size_t k = 1;
           std::filesystem::exists(folder / ("route." + std::to_string(k) + ".plan")); ++k) {
        parts.push_back(
            readJson(folder / ("route." + std::to_string(k) + ".plan"))["mission"]["items"]);
        EXPECT_TRUE(
            std::filesystem::exists(folder / ("route." + std::to_string(k) + ".waypoints")));
      }
      // The rows with 0 leave the number of parts open, so only "more than one" is checked for
      // them.
      if (row.parts > 0) {
        EXPECT_EQ(parts.size(), row.parts);
      }
      EXPECT_GT(parts.size(), 1U);
      EXPECT_NE(run.out.find("in " + std::to_string(parts.size()) + " parts"), std::string::npos)
          << run.out;
    }
    std::vector<LegState> joined;
    for (std::size_t k = 0; k < parts.size(); ++k) {
      // The limit applies to what the vehicle stores, and for ArduPilot that is the items in the
      // file plus home.
      const std::size_t held = parts[k].size() + (ardupilot ? 1 : 0);
      EXPECT_LE(held, static_cast<std::size_t>(maxMissionItems)) << "part " << k + 1;
      // The first part takes off; the others are uploaded in the air and tell the speed again.
      // Each but the last loiters at its last waypoint, the last returns to launch.
      const json& part = parts[k];
      if (k == 0) {
        EXPECT_EQ(part[0]["command"], 22) << "take-off";
        EXPECT_EQ(part[1]["command"], 178) << "speed";
      } else {
        EXPECT_EQ(part[0]["command"], 178) << "part " << k + 1;
        EXPECT_EQ(part[1]["command"], 16) << "part " << k + 1;
      }
      // Searches from the end, because other items can follow the last waypoint. The loiter has to
      // repeat this waypoint's latitude, longitude and height, the parameters 5 to 7 at indices 4
      // to 6.
      const auto lastWaypoint = std::find_if(
          part.rbegin(), part.rend(), [](const json& item) { return item["command"] == 16; });
      if (k + 1 < parts.size()) {
        EXPECT_EQ(part.back()["command"], 17) << "part " << k + 1 << " loiters";
        EXPECT_EQ(part.back()["params"][2], 1500.0) << "at the aircraft's orbit radius";
        for (std::size_t p = 4; p < 7; ++p) {
          EXPECT_EQ(part.back()["params"][p], (*lastWaypoint)["params"][p]) << "param " << p + 1;
        }
      } else {
        EXPECT_EQ(part.back()["command"], 20) << "the last part returns to launch";
      }
      std::vector<LegState> legs = flown(parts[k]);
      // A part with a single waypoint would fly no leg. The check also makes sure that the joined
      // list has a last element when the next part is added.
      ASSERT_GE(legs.size(), 2U) << "part " << k + 1;
      // The waypoint where two parts meet is in both: the last of one part and the first of the
      // next. The earlier copy is dropped, since the state of the leg that flies on is what the
      // next part sets. Parts with 5 and 4 waypoints thus join to 8 legs.
      if (k > 0) {
        EXPECT_EQ(legs.front().latitude, joined.back().latitude) << "part " << k + 1;
        EXPECT_EQ(legs.front().longitude, joined.back().longitude) << "part " << k + 1;
        joined.pop_back();  // the next part flies on from its last waypoint
      }
      joined.insert(joined.end(), legs.begin(), legs.end());
    }
    const std::vector<LegState> expected = flown(wholeItems);
    // Stops here if the lengths differ, as the loop below uses one index for both lists.
    ASSERT_EQ(joined.size(), expected.size());
    for (std::size_t i = 0; i < joined.size(); ++i) {
      ASSERT_TRUE(joined[i] == expected[i]) << "leg after waypoint " << i;
    }
    EXPECT_FALSE(flown(parts.back()).back().interest.has_value()) << "released at the end";
  }
}

// GeoJSON puts the longitude first, so the pair is longitude, latitude; a height is dropped. A
// missing key throws and fails the test instead of giving a made-up position.
std::pair<double, double> lonLat(const json& point) {
  const json& coordinates = point.at("geometry").at("coordinates");
  return {coordinates[0].get<double>(), coordinates[1].get<double>()};
}

// The radar aircraft over the coast with a camera that looks straight down in place of the
// radar: it images the same whichever way a stripe is flown, so the route may be flown backwards.
std::vector<std::string> downLookingCoastArguments(const std::vector<std::string>& extra) {
  std::vector<std::string> arguments = {"--set", "payload.model=Survey camera",
                                        "--set", "payload.frameYRotation=-90",
                                        "--set", "payload.fov=120"};
  arguments.insert(arguments.end(), extra.begin(), extra.end());
  return coastArguments(arguments);
}

// Plans the route once without --start as the reference, then compares each row with it point by
// point, either in the same order or mirrored.
TEST(MissionEntry, TheRouteIsEnteredAtTheChosenEnd) {
  ScratchFolder base;
  ASSERT_EQ(runRibbonPlan(downLookingCoastArguments({"-o", "first.geojson"}), base.path()).status,
            0);
  const std::vector<json> planned = routePoints(readJson(base / "first.geojson"));
  const std::pair<double, double> first = lonLat(planned.front());
  const std::pair<double, double> last = lonLat(planned.back());
  // Places home 0.01 degrees of longitude east of the given end, some 850 m at 40 degrees north:
  // next to that end but not on it.
  const auto home = [](std::pair<double, double> near) {
    return "plan.homePosition=[" + std::to_string(near.first + 0.01) + ", " +
           std::to_string(near.second) + "]";
  };
  struct Row {
    const char* name;
    std::vector<std::string> extra;
    bool reversed;
  };
  const std::vector<Row> rows = {
      {"first is the default", {}, false},
      {"first", {"--start", "first"}, false},
      {"last", {"--start", "last"}, true},
      {"nearest to a home by the last point", {"--start", "nearest", "--set", home(last)}, true},
      {"nearest to a home by the first point", {"--start", "nearest", "--set", home(first)}, false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    ScratchFolder folder;
    std::vector<std::string> arguments = row.extra;
    arguments.insert(arguments.end(), {"-o", "route.geojson", "-o", "route.plan"});
    const ToolResult run = runRibbonPlan(downLookingCoastArguments(arguments), folder.path());
    ASSERT_EQ(run.status, 0) << run.err;
    const std::vector<json> points = routePoints(readJson(folder / "route.geojson"));
    // Entering at the other end may neither add nor drop points; equal sizes also keep the
    // mirrored index below in range.
    ASSERT_EQ(points.size(), planned.size());
    for (std::size_t i = 0; i < points.size(); ++i) {
      // With 12 points, point 0 of a reversed route has to be point 11 of the reference, and point
      // 11 its point 0. The comparison is exact, so reversing must not shift the positions.
      const json& original = row.reversed ? planned[planned.size() - 1 - i] : planned[i];
      ASSERT_EQ(lonLat(points[i]), lonLat(original)) << "point " << i;
    }
    EXPECT_EQ(summaryNumber(run.out, "stripes:"), 4) << run.out;
    const json items = readJson(folder / "route.plan")["mission"]["items"];
    // From here on this name hides the pair of the same name above: it is now the first waypoint
    // item of the mission. Its longitude ties the plan file to the same end as the GeoJSON route.
    const auto first = std::find_if(items.begin(), items.end(),
                                    [](const json& item) { return item["command"] == 16; });
    ASSERT_NE(first, items.end());
    EXPECT_EQ((*first)["params"][5].get<double>(), lonLat(points.front()).first);
  }
}

// Flown backwards, each stripe is flown the other way: a payload that looks to one side then
// looks away from the coast where it looked at it, and the tool refuses; a payload that looks
// down images the same whichever end the route is entered at.
TEST(MissionEntry, EveryStartImagesTheCoastAsTheFirstDoesOrIsRefused) {
  // The homes are taken from the two ends of the radar's route and used for the camera rows as
  // well. Refused rows are checked by their message and an empty folder, the others by the share
  // of the coast that they image.
  ScratchFolder base;
  ASSERT_EQ(runRibbonPlan(coastArguments({"-o", "first.geojson"}), base.path()).status, 0);
  const std::vector<json> planned = routePoints(readJson(base / "first.geojson"));
  const auto homeBy = [](const json& point) {
    const std::pair<double, double> at = lonLat(point);
    return "plan.homePosition=[" + std::to_string(at.first + 0.01) + ", " +
           std::to_string(at.second) + "]";
  };
  struct Row {
    const char* name;
    bool radar;
    std::vector<std::string> start;
    bool refused;
  };
  const std::vector<Row> rows = {
      {"radar, first", true, {"--start", "first"}, false},
      {"radar, last", true, {"--start", "last"}, true},
      {"radar, nearest a home by the first point",
       true,
       {"--start", "nearest", "--set", homeBy(planned.front())},
       false},
      {"radar, nearest a home by the last point",
       true,
       {"--start", "nearest", "--set", homeBy(planned.back())},
       true},
      {"camera, first", false, {"--start", "first"}, false},
      {"camera, last", false, {"--start", "last"}, false},
      {"camera, nearest a home by the last point",
       false,
       {"--start", "nearest", "--set", homeBy(planned.back())},
       false},
  };
  // Filled by the row with --start first, so that row has to come before the others of the same
  // payload. The assertion on the count below fails if the order is broken.
  std::map<bool, double> firstShare;  // per payload, the share imaged entering at the first point
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    ScratchFolder folder;
    std::vector<std::string> arguments = row.start;
    arguments.insert(arguments.end(), {"-o", "route.plan", "--summary-json", "summary.json"});
    const ToolResult run =
        runRibbonPlan(row.radar ? coastArguments(arguments) : downLookingCoastArguments(arguments),
                      folder.path());
    // The message has to name the start that was asked for, give the reason and state the share
    // that would be lost. The folder must stay empty, so the refusal comes before the route and
    // the summary file are written.
    if (row.refused) {
      EXPECT_EQ(run.status, 1) << run.err;
      EXPECT_NE(run.err.find("--start " + row.start[1]), std::string::npos) << run.err;
      EXPECT_NE(run.err.find("looks away from the target line"), std::string::npos) << run.err;
      EXPECT_NE(run.err.find(" of the line imaged instead of 89.2%"), std::string::npos) << run.err;
      EXPECT_TRUE(folderEntries(folder.path()).empty()) << "nothing written";
      continue;
    }
    ASSERT_EQ(run.status, 0) << run.err;
    const double share =
        readJson(folder / "summary.json")["routes"][0]["coverage"]["coveredShare"].get<double>();
    // The first row of each payload sets the reference and is then compared with itself; later
    // rows may differ from it by 0.001.
    if (row.start[1] == "first") firstShare[row.radar] = share;
    ASSERT_TRUE(firstShare.count(row.radar));
    EXPECT_NEAR(share, firstShare[row.radar], 0.001);
  }
}

// The feeder has to come before the route whichever end is entered, so both rows expect the same
// first point, first waypoint and number of corner routes.
TEST(MissionEntry, TheFeederLeadsFromHomeAtTheRoutesHeight) {
  struct Row {
    const char* name;
    std::vector<std::string> extra;
  };
  const std::vector<Row> rows = {
      {"entered at the first point", {}},
      {"entered at the last point", {"--start", "last"}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    ScratchFolder folder;
    std::vector<std::string> arguments = row.extra;
    arguments.insert(arguments.end(), {"--feeder", "--set", "plan.homePosition=[8.5, 40.0, 12]",
                                       "-o", "route.geojson", "-o", "route.plan"});
    const ToolResult run = runRibbonPlan(downLookingCoastArguments(arguments), folder.path());
    ASSERT_EQ(run.status, 0) << run.err;
    const std::vector<json> points = routePoints(readJson(folder / "route.geojson"));
    ASSERT_GE(points.size(), 2U);
    EXPECT_EQ(points[0].at("properties").at("kind"), "feeder");
    // The setting gives home as longitude, latitude and height, and the GeoJSON point keeps the
    // order of the first two. The plan items further down hold latitude first, so 40.0 is at index
    // 4 and 8.5 at index 5.
    EXPECT_EQ(lonLat(points[0]), std::make_pair(8.5, 40.0));
    EXPECT_NE(points[1].at("properties").at("kind"), "feeder");
    // The height is the route's 3000 and not the 12 given with home: the feeder is flown level
    // with the route.
    EXPECT_EQ(points[0].at("properties").at("altitude"), 3000.0);
    // A stripe number of -1 marks a point outside the stripes, so code that collects points by
    // stripe has to skip it.
    EXPECT_EQ(points[0].at("properties").at("stripe"), -1);
    const json items = readJson(folder / "route.plan")["mission"]["items"];
    // Take-off and speed are items 0 and 1, which makes item 2 the first waypoint.
    ASSERT_EQ(items[2]["command"], 16) << "after take-off and speed";
    EXPECT_EQ(items[2]["params"][4], 40.0);
    EXPECT_EQ(items[2]["params"][5], 8.5);
    EXPECT_EQ(items[2]["params"][6], 3000.0) << "over home at the route's height";
    // Four stripes have three gaps between them, so the feeder is not counted as a corner route.
    EXPECT_EQ(summaryNumber(run.out, "corner routes:"), 3) << run.out;
  }
}

// Works out from the GeoJSON route at which waypoints triggering should start and stop, then walks
// through the plan's items and notes where it does. The two are compared as sets of waypoint
// numbers, so a missing, an extra or a misplaced trigger item fails.
TEST(MissionTriggers, ThePayloadTriggersFromEachStripesFirstActionPointToItsLast) {
  struct Row {
    const char* name;
    std::vector<std::string> settings;
    int startCommand;
    int stopCommand;
    double startParam;  // the trigger distance, or the capture interval
    // Command 206 has its distance at index 0, while the capture command has its interval at index
    // 1.
    std::size_t startParamIndex;
  };
  // In the capture rows the distance becomes a time: 250 / 80 gives an interval of 3.125. The last
  // row spells the firmware with capitals, so both spellings have to be accepted.
  const std::vector<Row> rows = {
      {"distance, PX4", {"--set", "payload.trigger=distance"}, 206, 206, 250.0, 0},
      {"distance, ArduPilot",
       {"--set", "payload.trigger=distance", "--set", "vehicle.firmware=ardupilot"},
       206,
       206,
       250.0,
       0},
      {"capture, PX4", {"--set", "payload.trigger=capture"}, 2000, 2001, 250.0 / 80.0, 1},
      {"capture, ArduPilot",
       {"--set", "payload.trigger=capture", "--set", "vehicle.firmware=ArduPilot"},
       2000,
       2001,
       250.0 / 80.0,
       1},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    ScratchFolder folder;
    std::vector<std::string> arguments = row.settings;
    arguments.insert(arguments.end(), {"--set", "payload.triggerDistance=250", "-o",
                                       "route.geojson", "-o", "route.plan"});
    const ToolResult run = runRibbonPlan(coastArguments(arguments), folder.path());
    ASSERT_EQ(run.status, 0) << run.err;
    const std::vector<json> points = routePoints(readJson(folder / "route.geojson"));
    // The first and last action point of each stripe, by waypoint index.
    std::map<int, std::pair<std::size_t, std::size_t>> spans;
    for (std::size_t i = 0; i < points.size(); ++i) {
      const json& properties = points[i].at("properties");
      // Only action points on a stripe count; a negative stripe number means that the point lies
      // between stripes or on a feeder.
      if (properties.at("kind") != "action" || properties.at("stripe") < 0) continue;
      const int stripe = properties.at("stripe").get<int>();
      // The first point seen sets both ends, and later ones move only the end. Action points 3, 4
      // and 7 of a stripe give the span 3 to 7, and a single point 3 gives 3 to 3.
      if (spans.count(stripe) == 0) spans[stripe] = {i, i};
      spans[stripe].second = i;
    }
    ASSERT_EQ(spans.size(), 4U);
    // The mission waypoint each point is flown as: one per place.
    const std::vector<std::size_t> places = missionPlaces(points);
    // The spans count route points, while the plan counts waypoints, and several points at one
    // place share a waypoint. Both ends are therefore translated through places before they are
    // compared.
    std::set<std::size_t> starts;
    std::set<std::size_t> stops;
    for (const auto& [stripe, span] : spans) {
      starts.insert(places[span.first]);
      stops.insert(places[span.second]);
    }
    const json items = readJson(folder / "route.plan")["mission"]["items"];
    // Starts at -1 so that the first waypoint becomes number 0, as in places. A trigger item
    // before any waypoint would be noted under a huge number after the cast, and the comparison
    // would fail.
    int waypoint = -1;
    std::set<std::size_t> startedAt;
    std::set<std::size_t> stoppedAt;
    for (const json& item : items) {
      const int command = item.at("command").get<int>();
      if (command == 16) ++waypoint;
      // With distance triggering the start and stop commands are the same, so a 206 counts as a
      // stop only when its distance is 0. The start is defined as what is not a stop, so that no
      // item counts as both.
      const bool stop = command == row.stopCommand &&
                        (command != 206 || item.at("params")[0].get<double>() == 0.0);
      const bool start = command == row.startCommand && !stop;
      if (start) {
        startedAt.insert(static_cast<std::size_t>(waypoint));
        EXPECT_DOUBLE_EQ(item.at("params")[row.startParamIndex].get<double>(), row.startParam);
        // Frame 2 is MAVLink's frame for commands that carry no position.
        EXPECT_EQ(item.at("frame"), 2);
      }
      if (stop) stoppedAt.insert(static_cast<std::size_t>(waypoint));
    }
    EXPECT_EQ(startedAt, starts);
    EXPECT_EQ(stoppedAt, stops);
    // Nothing triggers on a leg that leaves a point outside the stripes.
    const std::vector<LegState> legs = flown(items);
    // Ties the two numberings together: there must be as many waypoints as places. It also keeps
    // the index into legs below within range.
    ASSERT_EQ(legs.size(), places.back() + 1);
    for (std::size_t i = 0; i < points.size(); ++i) {
      if (points[i].at("properties").at("stripe") < 0) {
        EXPECT_FALSE(legs[places[i]].trigger.has_value()) << "corner point " << i;
      }
    }
  }
}

// The summary for programs carries the printed figures, the mission's parts and files, and the
// warnings; a dry run plans and reports without writing a file.
TEST(MissionSummary, TheJsonSummaryMatchesThePrintedOneAndADryRunWritesNothing) {
  // Each row gives the options, where the JSON goes and which files may be left, and the same
  // checks then run over all rows. The printed figures serve as the reference for the JSON ones.
  struct Row {
    const char* name;
    std::vector<std::string> extra;
    bool dryRun;
    bool jsonOnStdout;
    std::vector<std::string> files;  // in the run's folder afterwards, besides the mission parts
    bool split;                      // the mission is written in parts route.1.plan, ...
  };
  const std::vector<Row> rows = {
      {"split into files",
       {"--split", "-o", "route.plan", "--summary-json", "summary.json"},
       false,
       false,
       {"summary.json"},
       true},
      {"on stdout",
       {"-o", "route.plan", "--summary-json", "-"},
       false,
       true,
       {"route.plan"},
       false},
      {"a dry run",
       {"--dry-run", "-o", "route.plan", "--summary-json", "-"},
       true,
       true,
       {},
       false},
      {"a dry run without outputs", {"--dry-run", "--summary-json", "-"}, true, true, {}, false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    ScratchFolder folder;
    const ToolResult run = runRibbonPlan(coastArguments(row.extra), folder.path());
    ASSERT_EQ(run.status, 0) << run.err;
    // With the JSON on stdout the printed summary moves to stderr, so that stdout holds nothing
    // but JSON. Parsing the whole of stdout checks this, as any other text there would make it
    // throw.
    const std::string printed = row.jsonOnStdout ? run.err : run.out;
    json summary = row.jsonOnStdout ? json::parse(run.out) : readJson(folder / "summary.json");
    EXPECT_EQ(summary["dryRun"], row.dryRun);
    ASSERT_EQ(summary["routes"].size(), 1U);
    json route = summary["routes"][0];
    std::vector<std::string> files = row.files;
    // The number of parts is not fixed in the row but taken from the summary, and the folder has
    // to hold exactly those files. Sorting puts the route files before summary.json, to match the
    // folder listing.
    if (row.split) {
      const int parts = route["mission"]["parts"].get<int>();
      EXPECT_GT(parts, 1);
      for (int k = 1; k <= parts; ++k) files.push_back("route." + std::to_string(k) + ".plan");
      std::sort(files.begin(), files.end());
    }
    EXPECT_EQ(folderEntries(folder.path()), files);
    // Pairs each key of the JSON with the label of the same figure in the printed text.
    for (const auto& [key, label] :
         std::vector<std::pair<std::string, std::string>>{{"stripes", "stripes:"},
                                                          {"waypoints", "waypoints:"},
                                                          {"preturnLoops", "pre-turn loops:"},
                                                          {"cornerRoutes", "corner routes:"},
                                                          {"aimedPoints", "aimed points:"}}) {
      EXPECT_EQ(route[key], summaryNumber(printed, label)) << key << "\n" << printed;
    }
    const std::size_t length = printed.find("route length:");
    ASSERT_NE(length, std::string::npos) << printed;
    // The JSON length is in metres and the printed one in kilometres, so the tolerance of 0.05
    // stands for 50 m and allows for rounding in print. The number is read from just after the
    // label; stod skips the blanks before it and stops at the first character that does not belong
    // to it.
    EXPECT_NEAR(route["length_m"].get<double>() / 1000.0,
                std::stod(printed.substr(length + std::string("route length:").size())), 0.05);
    EXPECT_GT(route["aimDistance"]["median_m"].get<double>(), 0.0);
    EXPECT_GE(route["aimDistance"]["max_m"], route["aimDistance"]["median_m"]);
    EXPECT_EQ(route["altitudeFrame"], "relative");
    // Looks at the options and not at the folder, so the dry run with a plan output is checked as
    // well: it has to report the mission's figures although it writes no file. The dry run without
    // outputs skips these checks.
    const bool writesMission =
        std::find(row.extra.begin(), row.extra.end(), "route.plan") != row.extra.end();
    if (writesMission) {
      EXPECT_EQ(route["mission"]["items"], summaryNumber(printed, "mission items:"));
      EXPECT_EQ(route["mission"]["maxItems"], 500);
      EXPECT_EQ(route["mission"]["takeOff"], true);
      EXPECT_EQ(route["mission"]["end"], "rtl");
      EXPECT_GT(route["mission"]["unmergedItems"], route["mission"]["items"])
          << "the coast's collapsed folds leave copies of one place";
      EXPECT_NE(printed.find(std::to_string(route["mission"]["unmergedItems"].get<int>()) +
                             " before points within 1 cm"),
                std::string::npos)
          << printed;
      // One distance per part, so a mission in a single part has a list with one entry.
      EXPECT_EQ(route["mission"]["partStartsFromHome_m"].size(),
                route["mission"]["parts"].get<std::size_t>());
      EXPECT_EQ(route["mission"]["partStartsFromHome_m"][0], 0.0) << "the take-off is at home";
      // The warning is expected with and without --split: splitting solves the problem but still
      // reports it.
      const json& warnings = route["warnings"];
      EXPECT_TRUE(std::any_of(warnings.begin(), warnings.end(), [](const json& warning) {
        return warning.get<std::string>().find("limit of 500") != std::string::npos;
      })) << warnings;
    }
    // The route lists the files written for it, without the summary itself, which is why that name
    // is taken out of the expected list. For the dry runs both lists are empty.
    std::vector<std::string> written;
    for (const json& file : route["files"]) written.push_back(file.get<std::string>());
    std::vector<std::string> expected = files;
    expected.erase(std::remove(expected.begin(), expected.end(), "summary.json"), expected.end());
    EXPECT_EQ(written, expected);
  }
}

// The same arguments without an output are refused with status 2, but accepted once --dry-run is
// added. The folder is checked after both runs, so neither may leave a file behind.
TEST(MissionSummary, WithoutAnOutputOnlyADryRunPlans) {
  ScratchFolder folder;
  const ToolResult run = runRibbonPlan(coastArguments({}), folder.path());
  EXPECT_EQ(run.status, 2);
  EXPECT_NE(run.err.find("no output"), std::string::npos) << run.err;
  const ToolResult dry = runRibbonPlan(coastArguments({"--dry-run"}), folder.path());
  EXPECT_EQ(dry.status, 0) << dry.err;
  EXPECT_EQ(summaryNumber(dry.out, "stripes:"), 4) << dry.out;
  EXPECT_TRUE(folderEntries(folder.path()).empty());
}

// With --all, the summary counts the line features and those planned, one route object each.
TEST(MissionSummary, EveryPlannedFeatureOfARunOverAllIsInTheJsonSummary) {
  ScratchFolder folder;
  // The middle feature repeats one vertex, so its line has no length and cannot be planned. It
  // stands between two good ones to show that the run carries on after a failure.
  writeText(folder / "lines.geojson", R"({"type": "FeatureCollection", "features": [
    {"type": "Feature", "id": 1, "properties": {}, "geometry": {"type": "LineString",
      "coordinates": [[8.64, 39.91], [8.65, 39.915], [8.66, 39.918]]}},
    {"type": "Feature", "id": 2, "properties": {}, "geometry": {"type": "LineString",
      "coordinates": [[8.64, 39.92], [8.64, 39.92]]}},
    {"type": "Feature", "id": 3, "properties": {}, "geometry": {"type": "LineString",
      "coordinates": [[8.64, 39.93], [8.65, 39.935], [8.66, 39.938]]}}]})");
  // The dry run holds back the routes but still writes the summary file that was asked for.
  const ToolResult run = runRibbonPlan({"lines.geojson", "-s", example("small-drone.json").string(),
                                        "--all", "--dry-run", "--summary-json", "summary.json"},
                                       folder.path());
  // One failed feature makes the whole run end with status 2, yet the summary is there and covers
  // the others.
  EXPECT_EQ(run.status, 2) << "one feature has a single distinct vertex";
  json summary = readJson(folder / "summary.json");
  // The failed feature is counted here but not as planned, and it has no route object. The
  // remaining routes keep the order of the input and their own ids, so 3 follows 1.
  EXPECT_EQ(summary["features"], 3);
  EXPECT_EQ(summary["planned"], 2);
  ASSERT_EQ(summary["routes"].size(), 2U);
  EXPECT_EQ(summary["routes"][0]["featureId"], 1);
  EXPECT_EQ(summary["routes"][1]["featureId"], 3);
}

}  // namespace
}  // namespace ribbon::cli::test
