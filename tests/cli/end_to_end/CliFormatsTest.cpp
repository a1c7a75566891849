// ribbon-plan end to end: the bundled examples planned into every format, each output read back
// with GDAL's own tools and parsers.
#include "CliTestSupport.h"

#include <gtest/gtest.h>
#include <GeographicLib/Geodesic.hpp>

#include <algorithm>
#include <cmath>
#include <set>
#include <sstream>

namespace ribbon::cli::test {
namespace {

using nlohmann::json;

// Every GeoJSON route: points numbered in order with a known kind, the swath (multi)polygons, then
// the route and target lines; the route line passes through the points.
testing::AssertionResult isWellFormedRoute(const json& route) {
  // value() with a default turns a missing field into a mismatch with its own message, where at()
  // would throw.
  if (route.value("type", "") != "FeatureCollection") {
    return testing::AssertionFailure() << "not a FeatureCollection";
  }
  const json& features = route.at("features");
  const std::set<std::string> kinds = {"action", "preturn", "repeat", "waypoint"};
  // Declared outside the loop because it goes on to serve as the number of leading points: the
  // swaths start at this index and the route line must have this many vertices.
  std::size_t seq = 0;
  for (; seq < features.size() && features[seq]["geometry"]["type"] == "Point"; ++seq) {
    const json& properties = features[seq]["properties"];
    // The default -1 can never equal an index, so a point without a number is reported too.
    if (properties.value("seq", -1) != static_cast<int>(seq)) {
      return testing::AssertionFailure() << "point " << seq << " has seq " << properties["seq"];
    }
    if (kinds.count(properties.value("kind", "")) == 0) {
      return testing::AssertionFailure() << "point " << seq << " has kind " << properties["kind"];
    }
    // A negative index, also the default, means the point aims at nothing; only an aimed point has
    // to carry the place it looks at.
    if (properties.value("targetPointIndex", -1) >= 0 && !properties.contains("targetPoint")) {
      return testing::AssertionFailure() << "aimed point " << seq << " has no targetPoint";
    }
  }
  // Walks on over the swaths from where the points ended. There may be none, as in a plan without
  // a beam width.
  std::size_t lines = seq;
  for (; lines < features.size() && features[lines]["properties"].value("role", "") == "swath";
       ++lines) {
    const json& type = features[lines]["geometry"]["type"];
    if (type != "Polygon" && type != "MultiPolygon") {
      return testing::AssertionFailure() << "swath " << lines - seq << " is a " << type;
    }
  }
  if (features.size() != lines + 2) {
    return testing::AssertionFailure() << "expected 2 lines after " << seq << " points and "
                                       << lines - seq << " swaths, got " << features.size() - lines;
  }
  const json& routeLine = features[lines];
  const json& targetLine = features[lines + 1];
  if (routeLine["properties"]["role"] != "route" || targetLine["properties"]["role"] != "target") {
    return testing::AssertionFailure() << "the lines are not route then target";
  }
  const json& coordinates = routeLine["geometry"]["coordinates"];
  // Has to come before the loop, which reads coordinates[i] for every point.
  if (coordinates.size() != seq) {
    return testing::AssertionFailure()
           << "route line of " << coordinates.size() << " for " << seq << " points";
  }
  for (std::size_t i = 0; i < seq; ++i) {
    const json& point = features[i]["geometry"]["coordinates"];
    // Compares longitude and latitude exactly and leaves heights out.
    if (point[0] != coordinates[i][0] || point[1] != coordinates[i][1]) {
      return testing::AssertionFailure() << "route line leaves point " << i;
    }
  }
  return testing::AssertionSuccess();
}

// Counts the features with a targetPointIndex of 0 or more. Swaths and lines do not need the
// property, because the default -1 leaves them out.
int aimedCount(const json& route) {
  int aimed = 0;
  for (const auto& feature : route["features"]) {
    if (feature["properties"].value("targetPointIndex", -1) >= 0) ++aimed;
  }
  return aimed;
}

// Geodesic distances from the aimed points to their target points, sorted.
std::vector<double> aimDistances_m(const json& route) {
  std::vector<double> distances_m;
  for (const auto& feature : route["features"]) {
    if (feature["properties"].value("targetPointIndex", -1) < 0) continue;
    const auto& from = feature["geometry"]["coordinates"];
    const auto& to = feature["properties"]["targetPoint"];
    double distance_m = 0.0;
    // Latitude goes first for Inverse, while both GeoJSON positions hold longitude first.
    GeographicLib::Geodesic::WGS84().Inverse(from[1].get<double>(), from[0].get<double>(),
                                             to[1].get<double>(), to[0].get<double>(), distance_m);
    distances_m.push_back(distance_m);
  }
  // The caller takes the middle element as the median, which needs sorted distances.
  std::sort(distances_m.begin(), distances_m.end());
  return distances_m;
}

// Plans one bundled example into seven formats at once in a folder of its own. GoogleTest builds a
// new fixture for each test, so the files of one test are never seen by another.
class ExamplePlanned : public testing::Test {
 protected:
  // Builds the command line from the example's target and settings, adds one -o per format, then
  // any extra arguments, and runs the tool inside folder_. The result is returned unchecked, so
  // each test has to assert the status before it reads a file.
  ToolResult plan(const std::string& target, const std::string& settings,
                  std::vector<std::string> extra = {}) {
    std::vector<std::string> arguments = {example(target).string(), "-s",
                                          example(settings).string()};
    for (const char* output : {"route.geojson", "route.kml", "route.gpx", "route.gpkg",
                               "route.plan", "route.waypoints", "route.svg"}) {
      arguments.push_back("-o");
      arguments.push_back(output);
    }
    arguments.insert(arguments.end(), extra.begin(), extra.end());
    return runRibbonPlan(arguments, folder_.path());
  }

  // The output names are relative, so this is where they land and where the tests read them back.
  ScratchFolder folder_;
};

// Uses the GeoJSON route as the reference: its points, aimed points and swaths are counted once,
// and the summary and the other formats must agree with those counts.
TEST_F(ExamplePlanned, RadarAircraftOverTheCoastGoesIntoEveryFormat) {
  const ToolResult run = plan("sardinia-west-coast.geojson", "radar-aircraft.json");
  ASSERT_EQ(run.status, 0) << run.err;

  const json route = readJson(folder_ / "route.geojson");
  // The later checks rely on this order of points, swaths and lines.
  ASSERT_TRUE(isWellFormedRoute(route));
  const int points = pointCount(route);
  const int aimed = aimedCount(route);
  EXPECT_EQ(summaryNumber(run.out, "waypoints:"), points) << run.out;
  EXPECT_EQ(summaryNumber(run.out, "stripes:"), 4) << run.out;
  EXPECT_EQ(summaryNumber(run.out, "aimed points:"), aimed);
  EXPECT_GT(aimed, 0);
  // The payload looks at the coast from its stripes, 2 to 4 km out on either side: the typical
  // aimed point looks that far, and the summary says how far.
  const std::vector<double> aims_m = aimDistances_m(route);
  ASSERT_EQ(aims_m.size(), static_cast<std::size_t>(aimed));
  // The upper of the two middle values when the count is even: of 100 distances this is number 50,
  // counted from 0.
  const double median_m = aims_m[aims_m.size() / 2];
  EXPECT_GT(median_m, 2000.0);
  EXPECT_LT(median_m, 6000.0);
  EXPECT_NE(run.out.find("aim distance:    median "), std::string::npos) << run.out;
  // The map is const and has no operator[], so the count() test stands in for it and makes a
  // missing kind read as 0.
  const std::map<std::string, int> kinds = kindCounts(route);
  EXPECT_GT(kinds.count("preturn") ? kinds.at("preturn") : 0, 0) << "the coast needs loops";
  EXPECT_GT(kinds.count("waypoint") ? kinds.at("waypoint") : 0, 0)
      << "2000 m spacing under a 1500 m orbit radius needs corner routes";
  EXPECT_GT(summaryNumber(run.out, "corner routes:"), 0);

  int swaths = 0;
  for (const json& feature : route["features"]) {
    if (feature["properties"].value("role", "") == "swath") ++swaths;
  }
  EXPECT_GT(swaths, 0) << "the radar's beam is known";
  // GeoJSON has a single layer, so every feature is counted together: the points, the swaths and
  // the two lines.
  EXPECT_EQ(ogrFeatureCounts(folder_ / "route.geojson"),
            (std::map<std::string, int>{{"route", points + swaths + 2}}));
  // KML and GeoPackage split the same features into layers. The KML has one more, with a feature
  // per stripe.
  const std::map<std::string, int> layered = {
      {"waypoints", points}, {"route", 1}, {"target", 1}, {"swaths", swaths}};
  std::map<std::string, int> kml = layered;
  kml["stripes"] = 4;
  EXPECT_EQ(ogrFeatureCounts(folder_ / "route.kml"), kml);
  EXPECT_EQ(ogrFeatureCounts(folder_ / "route.gpkg"), layered);
  // Checks only three of the layers reported for GPX, so others may be there. A missing one reads
  // as -1, which no expected count can equal.
  const std::map<std::string, int> gpx = ogrFeatureCounts(folder_ / "route.gpx");
  EXPECT_EQ(gpx.count("route_points") ? gpx.at("route_points") : -1, points);
  EXPECT_EQ(gpx.count("routes") ? gpx.at("routes") : -1, 1);
  EXPECT_EQ(gpx.count("tracks") ? gpx.at("tracks") : -1, 1);

  const json plan = readJson(folder_ / "route.plan");
  EXPECT_EQ(plan["fileType"], "Plan");
  EXPECT_EQ(plan["groundStation"], "QGroundControl");
  EXPECT_EQ(plan["mission"]["vehicleType"], 1) << "a radar aircraft is a fixed wing";
  EXPECT_EQ(plan["mission"]["firmwareType"], 12);
  const json& items = plan["mission"]["items"];
  // Take-off and speed, one waypoint per place and a region of interest per aimed place, one
  // release and the return to launch.
  const std::vector<json> routeWaypoints = routePoints(route);
  // Gives for each route point the index of its mission waypoint; copies in a row share one, so
  // places.back() + 1 is the number of waypoints.
  const std::vector<std::size_t> places = missionPlaces(routeWaypoints);
  // A set, because two aimed points merged into one place give one region of interest, not two.
  std::set<std::size_t> aimedPlaces;
  for (std::size_t i = 0; i < routeWaypoints.size(); ++i) {
    if (routeWaypoints[i].at("properties").contains("targetPoint")) aimedPlaces.insert(places[i]);
  }
  // Fewer places than points proves that this example does merge copies; otherwise the checks
  // below would not exercise it.
  ASSERT_LT(places.back() + 1, routeWaypoints.size()) << "the coast's folds collapse copies";
  // The 4 are take-off, speed, release and return. With 50 places of which 30 are aimed the
  // mission has 84 items.
  ASSERT_EQ(items.size(), places.back() + 1 + aimedPlaces.size() + 4);
  // Jump ids count up from 1 without a hole, in the order of the items.
  int jumpId = 1;
  for (const json& item : items) {
    EXPECT_EQ(item["doJumpId"], jumpId++);
    EXPECT_EQ(item["type"], "SimpleItem");
    EXPECT_EQ(item["params"].size(), 7U);
  }
  // The waypoints are the route's places in order: merging copies keeps the route's shape.
  std::vector<std::pair<double, double>> placed;
  for (const json& item : items) {
    // Parameters 4 and 5 hold latitude and longitude, the reverse of the GeoJSON order; the
    // comparison below swaps them back.
    if (item["command"] == 16) placed.emplace_back(item["params"][4], item["params"][5]);
  }
  // Guards the loop below, which looks up placed by place index.
  ASSERT_EQ(placed.size(), places.back() + 1);
  for (std::size_t i = 0; i < routeWaypoints.size(); ++i) {
    // Only the first point of each place is compared: for places 0, 0, 1 these are points 0 and 2.
    if (i > 0 && places[i] == places[i - 1]) continue;
    const json& at = routeWaypoints[i].at("geometry").at("coordinates");
    // Compared without a tolerance, so the mission must carry the coordinates at full precision.
    ASSERT_EQ(placed[places[i]], std::make_pair(at[1].get<double>(), at[0].get<double>()))
        << "point " << i;
  }
  EXPECT_EQ(items[0]["command"], 22) << "NAV_TAKEOFF";
  EXPECT_EQ(items[1]["command"], 178) << "DO_CHANGE_SPEED";
  EXPECT_EQ(items[2]["command"], 16);
  EXPECT_EQ(items[2]["frame"], 3) << "no heights in the coast line: relative to take-off";
  EXPECT_EQ(items[2]["params"][6], 3000.0) << "flown at the target's relative height";
  EXPECT_TRUE(items[2]["params"][3].is_null()) << "NaN yaw is written as null";
  EXPECT_EQ(items[items.size() - 2]["command"], 197);
  EXPECT_EQ(items.back()["command"], 20) << "NAV_RETURN_TO_LAUNCH";
  EXPECT_EQ(plan["geoFence"]["polygons"].size(), 0U);
  EXPECT_EQ(plan["rallyPoints"]["points"].size(), 0U);

  std::istringstream waypoints(readText(folder_ / "route.waypoints"));
  std::string line;
  // The header is taken off first, so that the loop below counts only the home line and the items.
  std::getline(waypoints, line);
  EXPECT_EQ(line, "QGC WPL 110");
  int lines = 0;
  while (std::getline(waypoints, line)) ++lines;
  EXPECT_EQ(lines, static_cast<int>(items.size()) + 1) << "home, then one line per item";

  // Legend entries can share a class with what they explain, which is why two of the counts below
  // are one higher than the number drawn on the map.
  const std::string svg = readText(folder_ / "route.svg");
  EXPECT_EQ(countSvgClass(svg, "stripe"), 4);
  EXPECT_EQ(countSvgClass(svg, "target"), 2) << "the line and its legend swatch";
  EXPECT_EQ(countSvgClass(svg, "aim"), aimed + 1) << "one per aimed point and the legend's";
}

// The road carries heights, so this plan is flown at absolute heights, unlike the coast, which has
// none and is flown relative to take-off.
TEST_F(ExamplePlanned, SmallDroneOverARoadFliesAboveTheRoadsHeights) {
  const ToolResult run = plan("drone-road.geojson", "small-drone.json");
  ASSERT_EQ(run.status, 0) << run.err;
  const json route = readJson(folder_ / "route.geojson");
  ASSERT_TRUE(isWellFormedRoute(route));
  const std::map<std::string, int> kinds = kindCounts(route);
  // kindCounts must not list the kind at all, so the test asks for the key and not for its value.
  EXPECT_EQ(kinds.count("preturn"), 0U) << "a DJI vehicle never loops";
  EXPECT_EQ(kinds.count("waypoint"), 0U) << "a DJI vehicle never gets corner routes";
  EXPECT_EQ(summaryNumber(run.out, "stripes:"), 3) << run.out;
  EXPECT_NE(run.out.find("absolute"), std::string::npos)
      << "line following over a road with heights";

  const json plan = readJson(folder_ / "route.plan");
  EXPECT_EQ(plan["mission"]["vehicleType"], 2) << "a DJI vehicle is a multirotor";
  const json& first = plan["mission"]["items"][0];
  EXPECT_EQ(first["frame"], 0) << "heights above sea level";
  const double roadHeight_m = 18.0;  // the road's first vertex
  // 18 m of road and 60 m above it make 78 m; with the tolerance anything from 68 to 88 m passes.
  EXPECT_NEAR(first["params"][6].get<double>(), roadHeight_m + 60.0, 10.0);
  EXPECT_EQ(countSvgClass(readText(folder_ / "route.svg"), "stripe"), 3);

  // The GPX target track keeps the road's heights, as the GeoJSON target line does.
  const json& target = route["features"].back()["geometry"]["coordinates"];
  // GDAL reads GPX elevations as an attribute unless GPX_ELE_AS_25D is set; with it they become
  // the third coordinate in the printed geometry.
  const ToolResult track = runTool(
      RIBBON_OGRINFO,
      {"-ro", "-q", "--config", "GPX_ELE_AS_25D", "YES", "-geom=ISO_WKT", "route.gpx", "tracks"},
      folder_.path());
  ASSERT_EQ(track.status, 0) << track.err;
  const std::size_t wkt = track.out.find("MULTILINESTRING Z ((");
  ASSERT_NE(wkt, std::string::npos) << "a track without heights:\n" << track.out;
  // The searched text is 20 characters long, so the stream starts at the first vertex's longitude.
  std::istringstream vertices(track.out.substr(wkt + 20));
  std::size_t vertex = 0;
  double longitude = 0.0, latitude = 0.0, height = 0.0;
  // Set to a comma so that the loop is entered for the first vertex.
  char separator = ',';
  // Each round reads three numbers and the character behind them. A comma announces another
  // vertex; the closing bracket after the last one ends the loop, but only after that vertex has
  // been checked.
  while (separator == ',' && vertices >> longitude >> latitude >> height >> separator) {
    // Stops before target is indexed past its end if the track has more vertices than the line.
    ASSERT_LT(vertex, target.size());
    EXPECT_NEAR(height, target[vertex][2].get<double>(), 1e-6) << "vertex " << vertex;
    ++vertex;
  }
  // Catches the opposite case, a track that ends too early or text that stops parsing.
  EXPECT_EQ(vertex, target.size());
}

// One run writes the same route to both places. Comparing parsed JSON asks for equal content and
// leaves the layout of the text open.
TEST(RibbonPlanOutputs, GeoJsonOnStdoutIsTheSameRouteAsInTheFile) {
  ScratchFolder folder;
  const ToolResult run =
      runRibbonPlan({example("drone-road.geojson").string(), "-s",
                     example("small-drone.json").string(), "-o", "-", "-o", "route.geojson"},
                    folder.path());
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(json::parse(run.out), readJson(folder / "route.geojson"));
  EXPECT_NE(run.err.find("waypoints:"), std::string::npos) << "the summary goes to stderr";
}

// The writers of one run work side by side: each file must be what that writer makes alone,
// byte for byte, mission parts included. (The HTML page is left out: it shows the mission's
// parts only when a mission is written with it.)
TEST(RibbonPlanOutputs, FilesWrittenTogetherAreTheFilesWrittenAlone) {
  // These are written together once and then one at a time, each time for the same coast route
  // with --split.
  const std::vector<std::string> outputs = {"route.geojson",    "route.kml",       "route.gpx",
                                            "route.plan",       "route.waypoints", "route.svg",
                                            "route.profile.svg"};
  ScratchFolder together;
  std::vector<std::string> arguments = coastArguments({"--split"});
  for (const std::string& output : outputs) arguments.insert(arguments.end(), {"-o", output});
  const ToolResult run = runRibbonPlan(arguments, together.path());
  ASSERT_EQ(run.status, 0) << run.err;
  for (const std::string& output : outputs) {
    // A new folder for each output, so its listing holds just what that one writer produced.
    ScratchFolder alone;
    const ToolResult single =
        runRibbonPlan(coastArguments({"--split", "-o", output}), alone.path());
    ASSERT_EQ(single.status, 0) << output << "\n" << single.err;
    // Lists the folder instead of assuming one file per output: with --split a mission also brings
    // files such as route.2.plan.
    const std::vector<std::string> files = folderEntries(alone.path());
    EXPECT_FALSE(files.empty()) << output;
    for (const std::string& file : files) {
      // Compares inside EXPECT_TRUE so that a difference names the file instead of printing two
      // whole files.
      EXPECT_TRUE(readText(alone / file) == readText(together / file))
          << file << " differs when written with the others";
    }
  }
  // Without this the test could pass with an unsplit mission and say nothing about the parts.
  EXPECT_TRUE(std::filesystem::exists(together / "route.2.plan")) << "the mission is in parts";
}

// Both mission formats must take home from the settings and not from the route, here with values
// set on the command line over those of the example.
TEST(RibbonPlanOutputs, HomePositionFromTheSettingsLeadsThePlan) {
  ScratchFolder folder;
  const ToolResult run = runRibbonPlan(
      {example("drone-road.geojson").string(), "-s", example("small-drone.json").string(), "--set",
       "plan.homePosition=[8.64, 39.91, 12.5]", "--set", "vehicle.firmware=ardupilot", "-o",
       "route.plan", "-o", "route.waypoints"},
      folder.path());
  ASSERT_EQ(run.status, 0) << run.err;
  const json plan = readJson(folder / "route.plan");
  // The setting lists longitude, latitude, height; the plan wants latitude first, so 8.64 and
  // 39.91 change places and 12.5 stays last.
  EXPECT_EQ(plan["mission"]["plannedHomePosition"], json::array({39.91, 8.64, 12.5}));
  EXPECT_EQ(plan["mission"]["firmwareType"], 3);
  EXPECT_EQ(plan["mission"]["items"][3]["command"], 201)
      << "ArduPilot's region of interest, after take-off, speed and the first waypoint";
  std::istringstream waypoints(readText(folder / "route.waypoints"));
  std::string header;
  std::string home;
  std::getline(waypoints, header);
  std::getline(waypoints, home);
  // Home is the line after the header, with twelve fields separated by tabs. Latitude, longitude
  // and height come after four zeros, in the plan's order.
  EXPECT_EQ(home, "0\t1\t0\t16\t0\t0\t0\t0\t39.91\t8.64\t12.5\t1");
}

// A target in UTM zone 32N is reprojected to WGS84 longitude/latitude; its heights stay.
TEST(RibbonPlanInput, ReprojectsATargetInAnotherSpatialReference) {
  ScratchFolder folder;
  writeText(folder / "utm.geojson", R"({"type": "FeatureCollection",
    "crs": {"type": "name", "properties": {"name": "urn:ogc:def:crs:EPSG::32632"}},
    "features": [{"type": "Feature", "properties": {}, "geometry": {"type": "LineString",
      "coordinates": [[470000, 4420000, 10], [471000, 4420500, 20], [472000, 4420600, 30]]}}]})");
  // The target file is named relative to the scratch folder, where the tool runs, while the
  // settings come from the examples.
  const ToolResult run = runRibbonPlan({"utm.geojson", "-s", example("small-drone.json").string(),
                                        "--set", "target.adaptiveLine=0", "-o", "route.geojson"},
                                       folder.path());
  ASSERT_EQ(run.status, 0) << run.err;
  const json route = readJson(folder / "route.geojson");
  // The target line is the last feature of a route; the assertion below confirms that before its
  // coordinates are read.
  const json& target = route["features"].back();
  ASSERT_EQ(target["properties"]["role"], "target");
  const json& coordinates = target["geometry"]["coordinates"];
  ASSERT_EQ(coordinates.size(), 3U);
  // EPSG:32632 (470000, 4420000) is about 8.6492 E, 39.9297 N.
  std::set<double> heights;
  // One box serves all three vertices, since the line is only about 2 km long. It is still narrow
  // enough to fail on unconverted metres or on swapped axes.
  for (const json& vertex : coordinates) {
    EXPECT_NEAR(vertex[0].get<double>(), 8.66, 0.02);
    EXPECT_NEAR(vertex[1].get<double>(), 39.93, 0.02);
    heights.insert(vertex[2].get<double>());
  }
  // Exact values: reprojection may move the vertices but must leave their heights alone.
  EXPECT_EQ(heights, (std::set<double>{10.0, 20.0, 30.0}));
}

// Terrain following over an elevation model named relative to the settings file: ArduPilot's
// mission flies above the terrain (frame 10) at the relative height.
TEST(RibbonPlanOutputs, TerrainFollowingGivesATerrainMission) {
  ScratchFolder folder;
  // The folder has to exist before the elevation model is written into it.
  std::filesystem::create_directories(folder / "terrain");
  writeElevationModel(folder / "terrain" / "dem.tif", tiltedGround);
  // Starts from the small drone's example and changes only what terrain following needs, so the 60
  // m relative height checked below comes from that file.
  json settings = readJson(example("small-drone.json"));
  settings["target"]["adaptiveLine"] = 0;
  settings["target"]["adaptiveAltitude"] = 1;
  settings["plan"]["elevationModel"] = "terrain/dem.tif";
  settings["vehicle"]["firmware"] = "ardupilot";
  writeText(folder / "drone.json", settings.dump());
  const ToolResult run = runRibbonPlan({example("drone-road.geojson").string(), "-s", "drone.json",
                                        "-o", "route.plan", "-o", "route.geojson"},
                                       folder.path());
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_NE(run.out.find("terrain"), std::string::npos) << run.out;
  const json plan = readJson(folder / "route.plan");
  const json& items = plan["mission"]["items"];
  const json& first = items[2];  // after the take-off and the speed
  ASSERT_EQ(first["command"], 16);
  EXPECT_EQ(first["frame"], 10);
  // Measured from the ground, so the value stays near 60 m although the ground is tilted; a height
  // above sea level would include the terrain, about 29 m at the start.
  EXPECT_NEAR(first["params"][6].get<double>(), 60.0, 10.0) << "above the ground";
  EXPECT_EQ(items[0]["frame"], 3) << "the take-off climbs to a height above home";
  // The take-off height counts from home. It can equal the 60 m above ground almost exactly only
  // because home lies on the terrain below the first point.
  EXPECT_NEAR(items[0]["params"][6].get<double>(), 60.0, 1e-6) << "home is under the start";
  const json route = readJson(folder / "route.geojson");
  const json& properties = route["features"][0]["properties"];
  ASSERT_TRUE(properties.contains("terrainHeight"));
  // 20 + 10 * 0.94 is 29.4 m, so a ground height between 26.4 and 32.4 m passes.
  EXPECT_NEAR(properties["terrainHeight"].get<double>(), 20.0 + 10.0 * 0.94, 3.0);
  // The third value of the home position is its height. No home is set here, so it must be the
  // terrain height reported for the route's first point.
  EXPECT_NEAR(plan["mission"]["plannedHomePosition"][2].get<double>(),
              properties["terrainHeight"].get<double>(), 1e-9)
      << "take-off on the ground under the route's start";
}

}  // namespace
}  // namespace ribbon::cli::test
