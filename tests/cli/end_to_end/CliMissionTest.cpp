// ribbon-plan end to end: missions an autopilot flies as planned. Heights and frames per firmware,
// the ground-control altitude keys, stripes of points the following inserted, warnings about the
// home position, and the picture's markers; every output read back with the JSON library and
// GDAL's XML parser.
#include "CliTestSupport.h"
#include "GeodesicSampling.h"

#include <gtest/gtest.h>

#include <cmath>
#include <sstream>
#include <string>

namespace ribbon::cli::test {
namespace {

using nlohmann::json;

// Each test runs the ribbon-plan tool on an example or generated target, requires exit status 0,
// then reads the written files back and compares them with values worked out in the test. Most
// tests go through a table of rows, and SCOPED_TRACE names the row in a failure. Each run gets a
// scratch folder of its own, so no output of one row can be read by the next. The helpers build
// the inputs: settingsWith patches a bundled settings file, and writeTerrainDrone puts it beside
// an elevation model. waypointItems and lineOf turn the outputs into lists the tests can walk.
constexpr int navWaypoint = 16;

// The mission's NAV_WAYPOINT items in order.
std::vector<json> waypointItems(const json& plan) {
  // The items are copied, so the result outlives the plan it came from. A plan without a mission,
  // items or an item's command makes at() throw, which fails the test instead of giving a shorter
  // list.
  std::vector<json> waypoints;
  for (const json& item : plan.at("mission").at("items")) {
    if (item.at("command") == navWaypoint) waypoints.push_back(item);
  }
  return waypoints;
}

// A line as a globe viewer exports it: every coordinate "lon,lat,0".
const char* globeViewerKml = R"(<?xml version="1.0" encoding="UTF-8"?>
<kml xmlns="http://www.opengis.net/kml/2.2"><Document><name>Road</name>
<Placemark><name>Road</name><LineString><tessellate>1</tessellate><coordinates>
8.6400,39.9125,0 8.6450,39.9140,0 8.6500,39.9150,0 8.6550,39.9170,0 8.6600,39.9180,0
</coordinates></LineString></Placemark></Document></kml>
)";

json settingsWith(const std::string& exampleName,
                  const std::vector<std::pair<json::json_pointer, json>>& changes) {
  json settings = readJson(example(exampleName));
  // The changes are applied in order, so a later one wins over an earlier one for the same
  // pointer. Assigning through a JSON pointer also creates objects missing on the way, so a test
  // can set a key the example does not have.
  for (const auto& [pointer, value] : changes) settings[pointer] = value;
  return settings;
}

// Writes a small drone that follows the tilted ground of dem.tif, with `changes` on top, as
// drone.json in `folder`, beside the model.
void writeTerrainDrone(const ScratchFolder& folder,
                       std::vector<std::pair<json::json_pointer, json>> changes) {
  writeElevationModel(folder / "dem.tif", tiltedGround);
  // The defaults go in front of the caller's changes, so settingsWith applies them first and a
  // caller can still override any of them. The vector is taken by value, so the insertion does not
  // reach the caller.
  changes.insert(changes.begin(), {{json::json_pointer("/target/adaptiveLine"), 0},
                                   {json::json_pointer("/target/adaptiveAltitude"), 1},
                                   {json::json_pointer("/plan/elevationModel"), "dem.tif"}});
  writeText(folder / "drone.json", settingsWith("small-drone.json", changes).dump());
}

// All rows switch line following off, so one height holds for the whole route: 60 m from the
// bundled settings, or 45 m where the row sets it. The same height is then looked for in three
// output formats of a single run.
TEST(MissionHeights, WithoutFollowingTheRouteFliesAtTheRelativeHeightAboveTakeOff) {
  struct Row {
    const char* name;
    std::string target;  // a file written into the run's folder, or a bundled example
    std::vector<std::string> extra;
    double expected_m;
  };
  const std::vector<Row> rows = {
      {"a globe viewer's KML at height 0", "road.kml", {"--set", "target.adaptiveLine=0"}, 60.0},
      {"the road with heights of its own",
       example("drone-road.geojson").string(),
       {"--set", "target.adaptiveLine=0"},
       60.0},
      {"another relative height",
       "road.kml",
       {"--set", "target.adaptiveLine=0", "--set", "target.relativeHeight=45"},
       45.0},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    ScratchFolder folder;
    // The KML is written for every row, though the second row flies the bundled road instead. That
    // road has heights in its coordinates and must still give 60 m, which shows that the target's
    // heights do not leak into the route.
    writeText(folder / "road.kml", globeViewerKml);
    std::vector<std::string> arguments = {row.target,
                                          "-s",
                                          example("small-drone.json").string(),
                                          "-o",
                                          "route.plan",
                                          "-o",
                                          "route.waypoints",
                                          "-o",
                                          "route.geojson"};
    // The row's overrides come last on the command line, after the settings file they change.
    arguments.insert(arguments.end(), row.extra.begin(), row.extra.end());
    const ToolResult run = runRibbonPlan(arguments, folder.path());
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_NE(run.out.find("relative"), std::string::npos) << run.out;

    const std::vector<json> waypoints = waypointItems(readJson(folder / "route.plan"));
    // Without this check an empty plan would skip the loop below and pass.
    ASSERT_FALSE(waypoints.empty());
    // The item is copied because operator[] on a mutable json adds a missing key as null, while on
    // a const one a missing key is undefined behaviour. A missing key therefore shows up as a
    // failed comparison.
    for (json item : waypoints) {
      ASSERT_TRUE(item.contains("AltitudeMode")) << item;
      EXPECT_EQ(item["frame"], 3);
      // The seventh parameter of a MAVLink waypoint is its altitude, and frame 3 makes it relative
      // to home. It must equal the height in the ground station's own Altitude key.
      EXPECT_EQ(item["params"][6], row.expected_m);
      EXPECT_EQ(item["AltitudeMode"], 1) << "relative";
      EXPECT_EQ(item["Altitude"], row.expected_m);
      EXPECT_TRUE(item["AMSLAltAboveTerrain"].is_null());
    }
    std::istringstream lines(readText(folder / "route.waypoints"));
    std::string line;
    // Each getline overwrites the last, so after five reads the line holds the first waypoint. An
    // item added before it in the mission would shift the line that is checked here.
    std::getline(lines, line);  // header
    std::getline(lines, line);  // home
    std::getline(lines, line);  // the take-off
    std::getline(lines, line);  // the speed
    std::getline(lines, line);  // the first waypoint
    std::vector<std::string> fields;
    std::istringstream cells(line);
    // The cells are separated by tabs. Counted from 0, cell 2 is the frame, 3 the command, 7 the
    // fourth parameter (yaw), 8 and 9 the position and 10 the altitude. The count of 12 is
    // asserted before any cell is read by index.
    for (std::string cell; std::getline(cells, cell, '\t');) fields.push_back(cell);
    ASSERT_EQ(fields.size(), 12U) << line;
    EXPECT_EQ(fields[2], "3") << line;
    EXPECT_EQ(fields[3], "16") << line;
    EXPECT_EQ(fields[7], "NaN") << "the autopilot chooses the yaw, as in the .plan: " << line;
    EXPECT_DOUBLE_EQ(std::stod(fields[10]), row.expected_m) << line;

    for (json point : routePoints(readJson(folder / "route.geojson"))) {
      // In the GeoJSON of such a route the height is a property of the point, and the position has
      // just longitude and latitude. The terrain tests below read a third coordinate instead, a
      // height above sea level.
      EXPECT_EQ(point["properties"]["altitude"], row.expected_m);
      EXPECT_EQ(point["geometry"]["coordinates"].size(), 2U)
          << "the line's own heights are not the route's";
    }
  }
}

// Terrain following: ArduPilot flies heights above the terrain (frame 10); PX4 does not, and
// gets heights above sea level (frame 0) marked as calculated above the terrain.
TEST(MissionHeights, TerrainRouteIsWrittenInTheFrameItsFirmwareFlies) {
  struct Row {
    const char* firmware;
    int frame;
    int altitudeMode;
    int firmwareType;
  };
  // Each firmware appears in two spellings with the same expected numbers, so the setting must be
  // read without regard to case.
  const std::vector<Row> rows = {
      {"px4", 0, 3, 12},
      {"PX4", 0, 3, 12},
      {"ardupilot", 10, 4, 3},
      {"ArduPilot", 10, 4, 3},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.firmware);
    ScratchFolder folder;
    writeTerrainDrone(folder, {{json::json_pointer("/vehicle/firmware"), row.firmware}});
    const ToolResult run = runRibbonPlan({example("drone-road.geojson").string(), "-s",
                                          "drone.json", "-o", "route.plan", "-o", "route.geojson"},
                                         folder.path());
    ASSERT_EQ(run.status, 0) << run.err;
    const json plan = readJson(folder / "route.plan");
    EXPECT_EQ(plan["mission"]["firmwareType"], row.firmwareType);
    const std::vector<json> waypoints = waypointItems(plan);
    const std::vector<json> points = routePoints(readJson(folder / "route.geojson"));
    // Waypoints and route points are paired by index below, which holds only if the plan has one
    // waypoint for each point in the same order. The assertion ends the test before an index could
    // run past the shorter list.
    ASSERT_EQ(waypoints.size(), points.size());
    for (std::size_t i = 0; i < points.size(); ++i) {
      json item = waypoints[i];
      json point = points[i];
      const double height_m = point["geometry"]["coordinates"][2].get<double>();
      const double ground_m = point["properties"]["terrainHeight"].get<double>();
      // The route file gives the height above sea level and the ground below it, and the
      // difference is what the plan must show. A point at 180 m over ground at 120 m has Altitude
      // 60 with either firmware. Its seventh parameter is 180 in frame 0 and 60 in frame 10.
      const double aboveGround_m = height_m - ground_m;
      // This is a lower bound, since a point may fly higher over the ground than the set 60 m. The
      // small allowance covers rounding in the subtraction.
      EXPECT_GE(aboveGround_m, 60.0 - 1e-6) << "point " << i << " flies below its height";
      EXPECT_EQ(item["frame"], row.frame) << i;
      EXPECT_EQ(item["AltitudeMode"], row.altitudeMode) << i;
      EXPECT_NEAR(item["Altitude"].get<double>(), aboveGround_m, 1e-6) << i;
      if (row.frame == 0) {
        EXPECT_NEAR(item["params"][6].get<double>(), height_m, 1e-6) << i;
        EXPECT_NEAR(item["AMSLAltAboveTerrain"].get<double>(), height_m, 1e-6) << i;
      } else {
        EXPECT_NEAR(item["params"][6].get<double>(), aboveGround_m, 1e-6) << i;
        // In frame 10 the key stays null, because the plan then holds no height above sea level
        // for the point.
        EXPECT_TRUE(item["AMSLAltAboveTerrain"].is_null()) << i;
      }
    }
  }
}

// A feeder from home on a terrain route flies at the route start's height above sea level, over
// its own ground: its height above the terrain, the take-off's and home's altitude follow from
// the ground at home, not at the start.
TEST(MissionHeights, TheFeederOfATerrainRouteCarriesTheGroundUnderItself) {
  struct Row {
    const char* firmware;
    int feederFrame;
    int feederAltitudeMode;
  };
  const std::vector<Row> rows = {{"px4", 0, 3}, {"ardupilot", 10, 4}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.firmware);
    ScratchFolder folder;
    // Home is placed east of the road's start, where the tilted ground is higher, so that mixing
    // up the two ground heights gives clearly different numbers.
    writeTerrainDrone(folder, {{json::json_pointer("/plan/homePosition"), {8.67, 39.92}},
                               {json::json_pointer("/vehicle/firmware"), row.firmware}});
    const ToolResult run =
        runRibbonPlan({example("drone-road.geojson").string(), "-s", "drone.json", "--feeder", "-o",
                       "route.plan", "-o", "route.geojson"},
                      folder.path());
    ASSERT_EQ(run.status, 0) << run.err;
    const std::vector<json> points = routePoints(readJson(folder / "route.geojson"));
    // The feeder must be exactly one point, at index 0, and the route proper must begin at index
    // 1. The comparisons below rely on these two indices.
    ASSERT_EQ(points[0]["properties"]["kind"], "feeder");
    ASSERT_NE(points[1]["properties"]["kind"], "feeder");
    // The model's plane, between pixel centres: 10 m per km east, 85.3 km per degree.
    const double homeGround_m = 20.0 + 853.0 * (8.67 - 8.63 - 0.5 * 0.06 / 200);
    // By the formula above, home's ground is 20 + 853 × (0.04 − 0.00015), about 53.99 m. Leaving
    // out the half pixel would add about 0.13 m, far more than the 0.01 m allowed here.
    const double feederGround_m = points[0]["properties"]["terrainHeight"].get<double>();
    EXPECT_NEAR(feederGround_m, homeGround_m, 0.01);
    EXPECT_GT(feederGround_m - points[1]["properties"]["terrainHeight"].get<double>(), 20.0)
        << "home lies higher than the road's start";
    const double startHeight_m = points[1]["geometry"]["coordinates"][2].get<double>();
    // The feeder takes over the start's height unchanged, so the two numbers are compared exactly.
    EXPECT_EQ(points[0]["geometry"]["coordinates"][2], startHeight_m);

    const json plan = readJson(folder / "route.plan");
    EXPECT_NEAR(plan["mission"]["plannedHomePosition"][2].get<double>(), homeGround_m, 0.01);
    const json& items = plan["mission"]["items"];
    const json& takeoff = items[0];
    // Item 0 is the take-off and item 2 the first waypoint, with one item between them. The two
    // command checks make sure the indices still point at these items.
    const json& feeder = items[2];
    ASSERT_EQ(takeoff["command"], 22);
    ASSERT_EQ(feeder["command"], 16);
    EXPECT_EQ(feeder["frame"], row.feederFrame);
    EXPECT_EQ(feeder["AltitudeMode"], row.feederAltitudeMode);
    // With a start height of 120 m, for example, the feeder would have to show 120 − 53.99 = 66.01
    // m. Taking the ground at the route's start would miss this by more than 20 m.
    EXPECT_NEAR(feeder["Altitude"].get<double>(), startHeight_m - homeGround_m, 0.01);
    if (row.feederFrame == 0) {
      EXPECT_NEAR(feeder["params"][6].get<double>(), startHeight_m, 1e-9);
      // The take-off has mode 2, not the feeder's 3: it is a plain height above sea level, not one
      // calculated from the terrain.
      EXPECT_EQ(takeoff["AltitudeMode"], 2) << "climbs to the start's height above sea level";
      EXPECT_NEAR(takeoff["params"][6].get<double>(), startHeight_m, 1e-9);
    } else {
      EXPECT_NEAR(feeder["params"][6].get<double>(), startHeight_m - homeGround_m, 0.01);
      // The feeder is in frame 10 but the take-off in frame 3. Both hold the same number, because
      // the ground under the feeder is also the ground at home.
      EXPECT_EQ(takeoff["frame"], 3) << "ArduPilot takes off to a height above home";
      EXPECT_NEAR(takeoff["params"][6].get<double>(), startHeight_m - homeGround_m, 0.01);
    }
  }
}

// Every item, whatever its command, carries the three altitude keys, consistent with its frame.
TEST(MissionHeights, EveryItemCarriesAltitudeKeysMatchingItsFrame) {
  ScratchFolder folder;
  const ToolResult run = runRibbonPlan({example("drone-road.geojson").string(), "-s",
                                        example("small-drone.json").string(), "-o", "route.plan"},
                                       folder.path());
  ASSERT_EQ(run.status, 0) << run.err;
  const json plan = readJson(folder / "route.plan");
  // The table covers the frames this route may use, and at() throws for any other, which fails the
  // test. It pairs frame 0 with mode 2; waypoints calculated above the terrain pair it with 3 and
  // are checked by the terrain tests.
  const std::map<int, int> modeOfFrame = {{0, 2}, {2, 1}, {3, 1}, {10, 4}};
  for (json item : plan["mission"]["items"]) {
    SCOPED_TRACE(item.dump());
    // Presence is checked before the values, because operator[] on the mutable copy would add a
    // missing key as null and hide its absence.
    ASSERT_TRUE(item.contains("AltitudeMode") && item.contains("Altitude") &&
                item.contains("AMSLAltAboveTerrain"));
    EXPECT_EQ(item["AltitudeMode"], modeOfFrame.at(item["frame"].get<int>()));
    EXPECT_EQ(item["Altitude"], item["params"][6]);
  }
  EXPECT_TRUE(plan["mission"].contains("globalPlanAltitudeMode"));
}

// Ground that rises and falls every few hundred metres, so that terrain following inserts
// points along most legs.
double wavyGround(double east_km, double north_km) {
  // The heights stay between 30 and 170 m. The pattern repeats about every 1885 m to the east (2π
  // × 300) and every 1571 m to the north (2π × 250).
  return 100.0 + 40.0 * std::sin(east_km * 1000.0 / 300.0) +
         30.0 * std::cos(north_km * 1000.0 / 250.0);
}

// With corner routes (orbit radius 50 m, stripes 60 m apart) and without (stripes 300 m apart: the
// vehicle turns between them, and points inserted on those legs belong to none and are no corner
// route).
TEST(MissionStripes, PointsInsertedByTerrainFollowingBelongToTheLegTheyWereInsertedIn) {
  struct Row {
    double spacing_m;
    int cornerRoutes;
    int runsBetweenStripes;  // corner routes, and legs between stripes with inserted points
  };
  // Three stripes have two joins. At 60 m both joins are corner routes, giving two runs of points
  // outside the stripes. At 300 m there are no corner routes, and just one of the two joins gets
  // inserted points, hence one run.
  for (const Row& row : {Row{60.0, 2, 2}, Row{300.0, 0, 1}}) {
    SCOPED_TRACE(row.spacing_m);
    ScratchFolder folder;
    writeElevationModel(folder / "dem.tif", wavyGround);
    const json settings = settingsWith("small-drone.json",
                                       {{json::json_pointer("/vehicle/model"), "KvAir Survey"},
                                        {json::json_pointer("/vehicle/orbitRadius"), 50},
                                        {json::json_pointer("/target/routeSpacing"), row.spacing_m},
                                        {json::json_pointer("/target/adaptiveLine"), 0},
                                        {json::json_pointer("/target/adaptiveAltitude"), 1},
                                        {json::json_pointer("/target/epsilon"), 0.5},
                                        {json::json_pointer("/plan/elevationModel"), "dem.tif"}});
    writeText(folder / "plane.json", settings.dump());
    const ToolResult run = runRibbonPlan({example("drone-road.geojson").string(), "-s",
                                          "plane.json", "-o", "route.geojson", "-o", "route.svg"},
                                         folder.path());
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(summaryNumber(run.out, "stripes:"), 3) << run.out;
    EXPECT_EQ(summaryNumber(run.out, "corner routes:"), row.cornerRoutes) << run.out;

    const std::vector<json> points = routePoints(readJson(folder / "route.geojson"));
    int insertedOnStripes = 0;
    int runsBetweenStripes = 0;
    std::vector<int> stripeOrder;
    for (std::size_t i = 0; i < points.size(); ++i) {
      json properties = points[i]["properties"];
      // A negative stripe number marks a point that belongs to no stripe.
      const int stripe = properties["stripe"].get<int>();
      if (properties["kind"] == "waypoint" && stripe >= 0) ++insertedOnStripes;
      // A run is counted at its first point, where the point before it was on a stripe. Stripes 0,
      // 0, -1, -1, 1, -1, 2 give two runs. Testing i == 0 first keeps the index from going below
      // zero.
      if (stripe < 0 && (i == 0 || points[i - 1].at("properties").at("stripe") >= 0))
        ++runsBetweenStripes;
      // A stripe is noted only when its number changes, and points between stripes are passed
      // over. Points 0, 0, -1, 1, 2 give 0, 1, 2, while an inserted point given to the wrong
      // stripe would make a number appear twice.
      if (stripe >= 0 && (stripeOrder.empty() || stripeOrder.back() != stripe)) {
        stripeOrder.push_back(stripe);
      }
    }
    // Without inserted points on the stripes the order check below would prove nothing about them.
    EXPECT_GT(insertedOnStripes, 10) << "the wavy ground makes the following insert points";
    EXPECT_EQ(runsBetweenStripes, row.runsBetweenStripes);
    EXPECT_EQ(stripeOrder, (std::vector<int>{0, 1, 2}));
  }
}

TEST(MissionChecks, AHomePositionFarFromTheRouteIsWarnedAbout) {
  struct Row {
    const char* name;
    const char* home;
    std::vector<std::string> options;
    // The 9 km and 11 km rows lie on either side of the limit: 0.08 and 0.10 degrees of latitude
    // south of 39.91 are about 8.9 and 11.1 km. Moving the limit past either one changes a row's
    // result.
    bool warned;
  };
  // The feeder leg begins over home: the distance is the route's own start's.
  const std::vector<Row> rows = {
      {"beside the road", "plan.homePosition=[8.64, 39.91]", {}, false},
      {"beside the road, with a feeder leg",
       "plan.homePosition=[8.64, 39.91]",
       {"--feeder"},
       false},
      {"9 km away", "plan.homePosition=[8.64, 39.83]", {}, false},
      {"11 km away, beyond what PX4 takes off for", "plan.homePosition=[8.64, 39.81]", {}, true},
      {"11 km away, with a feeder leg", "plan.homePosition=[8.64, 39.81]", {"--feeder"}, true},
      {"longitude and latitude swapped", "plan.homePosition=[39.91, 8.64]", {}, true},
      {"299 km east, with a feeder leg", "plan.homePosition=[12.14, 39.91]", {"--feeder"}, true},
      {"299 km east, entered at the nearest end with a feeder leg",
       "plan.homePosition=[12.14, 39.91]",
       {"--start", "nearest", "--feeder"},
       true},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    ScratchFolder folder;
    std::vector<std::string> arguments = {example("drone-road.geojson").string(),
                                          "-s",
                                          example("small-drone.json").string(),
                                          "--set",
                                          row.home,
                                          "-o",
                                          "route.plan"};
    arguments.insert(arguments.end(), row.options.begin(), row.options.end());
    const ToolResult run = runRibbonPlan(arguments, folder.path());
    // A distant home is reported but does not stop the planning, so the status is 0 in every row
    // and the verdict is read from the error output.
    ASSERT_EQ(run.status, 0) << run.err;
    const bool warned = run.err.find("warning") != std::string::npos &&
                        run.err.find("plan.homePosition") != std::string::npos;
    EXPECT_EQ(warned, row.warned) << run.err;
  }
}

TEST(MissionOutputs, AnAimedPointWithoutAHeightHasATwoNumberTargetPoint) {
  struct Row {
    const char* target;
    const char* settings;
    std::size_t numbers;
  };
  for (const Row& row : {Row{"sardinia-west-coast.geojson", "radar-aircraft.json", 2},
                         Row{"drone-road.geojson", "small-drone.json", 3}}) {
    SCOPED_TRACE(row.target);
    ScratchFolder folder;
    const ToolResult run = runRibbonPlan(
        {example(row.target).string(), "-s", example(row.settings).string(), "-o", "route.geojson"},
        folder.path());
    ASSERT_EQ(run.status, 0) << run.err;
    int aimed = 0;
    for (json point : routePoints(readJson(folder / "route.geojson"))) {
      // Points that aim at nothing lack the key and are passed over. The count after the loop
      // makes sure that at least one point was checked.
      if (!point["properties"].contains("targetPoint")) continue;
      ++aimed;
      const json target = point["properties"]["targetPoint"];
      ASSERT_EQ(target.size(), row.numbers) << target;
      // The size alone would accept a null in place of a number, which is how the JSON library
      // writes a NaN.
      for (const json& number : target) EXPECT_TRUE(number.is_number()) << target;
    }
    EXPECT_GT(aimed, 0);
  }
}

TEST(MissionOutputs, ThePictureShowsHomeAndListsOnlyTheSymbolsItDraws) {
  struct Row {
    const char* name;
    const char* target;
    const char* settings;
    // This one flag expects both legend entries or neither, so a row tests that unused symbols are
    // left out as well as that used ones are listed.
    bool loopsAndCorners;
  };
  const std::vector<Row> rows = {
      {"the drone has no loops and no corners", "drone-road.geojson", "small-drone.json", false},
      {"the radar has both", "sardinia-west-coast.geojson", "radar-aircraft.json", true},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    ScratchFolder folder;
    // Home 20 km south of the lines' southernmost points, outside what the route spans.
    const ToolResult run =
        runRibbonPlan({example(row.target).string(), "-s", example(row.settings).string(), "--set",
                       "plan.homePosition=[8.6, 39.4]", "-o", "route.svg"},
                      folder.path());
    ASSERT_EQ(run.status, 0) << run.err;
    const std::string svg = readText(folder / "route.svg");
    const std::vector<std::map<std::string, std::string>> homes = svgElements(svg, "home");
    ASSERT_EQ(homes.size(), 2U) << "the marker and its legend symbol";
    const std::vector<std::map<std::string, std::string>> backgrounds =
        svgElements(svg, "background");
    ASSERT_EQ(backgrounds.size(), 1U);
    // Home lies outside the route's extent, so the picture must be stretched to include it. The
    // marker's centre has to fall strictly inside the background's width and height, and the
    // legend symbol has to as well.
    const double width = std::stod(backgrounds[0].at("width"));
    const double height = std::stod(backgrounds[0].at("height"));
    for (const auto& home : homes) {
      EXPECT_GT(std::stod(home.at("cx")), 0.0);
      EXPECT_LT(std::stod(home.at("cx")), width);
      EXPECT_GT(std::stod(home.at("cy")), 0.0);
      EXPECT_LT(std::stod(home.at("cy")), height);
    }
    // The view box starts at 0 0, which is what allows the positions above to be compared with
    // zero and the background's size.
    EXPECT_NE(svg.find("viewBox=\"0 0 "), std::string::npos);
    // The angle brackets make the search match an element's whole text, not part of a longer
    // label.
    EXPECT_EQ(svg.find(">pre-turn loop point<") != std::string::npos, row.loopsAndCorners);
    EXPECT_EQ(svg.find(">corner-route point<") != std::string::npos, row.loopsAndCorners);
    EXPECT_EQ(svg.find(">between stripes<") != std::string::npos, true)
        << "stripes are always joined";
    EXPECT_NE(svg.find(">home<"), std::string::npos);
  }
}

// Longitude becomes x and latitude y, as in GeoJSON positions. A third number, if there is one, is
// not carried over, so the comparisons below are in plan view.
std::vector<kv::wen::qel::Coordinate> lineOf(const json& coordinates) {
  std::vector<kv::wen::qel::Coordinate> line;
  for (const json& position : coordinates) {
    kv::wen::qel::Coordinate vertex;
    vertex.x = position[0].get<double>();
    vertex.y = position[1].get<double>();
    line.push_back(vertex);
  }
  return line;
}

// Simplifying the coast within a tolerance near the orbit radius removes most wiggles that each
// needed a pre-turn loop, keeps the line's ends, moves no vertex farther than the tolerance,
// and tells the vertices kept and the largest deviation truly.
TEST(MissionLine, SimplifyingTheCoastFliesFewerLoopsAndStaysWithinTheTolerance) {
  const std::vector<kv::wen::qel::Coordinate> coast = lineOf(
      readJson(example("sardinia-west-coast.geojson"))["features"][0]["geometry"]["coordinates"]);
  ScratchFolder original;
  const ToolResult unsimplified =
      runRibbonPlan({example("sardinia-west-coast.geojson").string(), "-s",
                     example("radar-aircraft.json").string(), "-o", "route.geojson"},
                    original.path());
  ASSERT_EQ(unsimplified.status, 0) << unsimplified.err;
  // The unsimplified run gives the number of loops that both rows are measured against.
  const int loopsBefore = summaryNumber(unsimplified.out, "pre-turn loops:");
  struct Row {
    const char* name;
    std::vector<std::string> option;
    double tolerance_m;
  };
  const std::vector<Row> rows = {
      {"--simplify", {"--simplify", "1000"}, 1000.0},
      {"target.simplify", {"--set", "target.simplify=1500"}, 1500.0},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    ScratchFolder folder;
    std::vector<std::string> arguments = {example("sardinia-west-coast.geojson").string(), "-s",
                                          example("radar-aircraft.json").string(), "-o",
                                          "route.geojson"};
    arguments.insert(arguments.end(), row.option.begin(), row.option.end());
    const ToolResult run = runRibbonPlan(arguments, folder.path());
    ASSERT_EQ(run.status, 0) << run.err;
    // The division drops the remainder: from 9 loops the bound is 4, so at most 3 may be left. If
    // the plain coast had fewer than two loops the bound would be 0 and the check could not pass.
    EXPECT_LT(summaryNumber(run.out, "pre-turn loops:"), loopsBefore / 2) << run.out;
    // The summary still gives the original number of vertices first; the simplified number follows
    // it and is checked below.
    EXPECT_EQ(summaryNumber(run.out, "target line:"), static_cast<int>(coast.size())) << run.out;

    const json route = readJson(folder / "route.geojson");
    const std::vector<kv::wen::qel::Coordinate> simplified =
        lineOf(route["features"].back()["geometry"]["coordinates"]);
    // The target line is expected as the last feature of the route file, and its role confirms
    // that the line read above is the target and not part of the route.
    ASSERT_EQ(route["features"].back()["properties"]["role"], "target");
    // The generalised line is the one whose route flies the fewest loops, which need not be
    // the string of the whole tolerance: it has fewer vertices than the coast, as many as the
    // summary says.
    EXPECT_LT(simplified.size(), coast.size());
    // The leading space keeps a count such as 12 from being found inside 112.
    std::string told = " ";
    told += std::to_string(simplified.size());
    told += " after simplifying";
    EXPECT_NE(run.out.find(told), std::string::npos) << run.out;
    // Either end is accepted for either vertex, so the line may be written in the opposite
    // direction. The coordinates are compared exactly, because kept vertices must be the coast's
    // own.
    const auto isEnd = [&](const kv::wen::qel::Coordinate& vertex) {
      return (vertex.x == coast.front().x && vertex.y == coast.front().y) ||
             (vertex.x == coast.back().x && vertex.y == coast.back().y);
    };
    EXPECT_TRUE(isEnd(simplified.front()) && isEnd(simplified.back())) << "the ends are kept";
    // The deviation is measured from each original vertex to the simplified line and the largest
    // is kept, so removed vertices count too. The check below allows 1 cm for the measurement
    // itself.
    double farthest_m = 0.0;
    for (const kv::wen::qel::Coordinate& vertex : coast) {
      farthest_m = std::max(farthest_m, sampledDistanceToLine_m(vertex, simplified));
    }
    EXPECT_LE(farthest_m, row.tolerance_m + 0.01);
    // The largest deviation told, in whole metres under a kilometre, is the one measured.
    ASSERT_LT(farthest_m, 999.0);
    // A measured 412.6 m must appear as "(largest deviation 413 m)". The limit of 999 m above
    // keeps the rounded value below the kilometre, even in the row whose tolerance is 1500 m.
    const std::string deviation =
        "(largest deviation " + std::to_string(static_cast<int>(std::lround(farthest_m))) + " m)";
    EXPECT_NE(run.out.find(deviation), std::string::npos) << run.out;
  }
}

}  // namespace
}  // namespace ribbon::cli::test
