// GeoJsonWriter: the route as a FeatureCollection: a Point per waypoint with its properties,
// the swaths a polygon feature per straight run of a stripe, then the route and the target line;
// heights only where the route has them, lines across the antimeridian cut there.
#include "writers/GeoJsonWriter.h"

#include "WrittenText.h"

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

namespace ribbon::cli {
namespace {

using nlohmann::json;

// Puts longitude in x and latitude in y. A height of NaN stands for no height, as the tests below
// use it.
Coordinate at(double longitude_deg, double latitude_deg, double height_m) {
  Coordinate c;
  c.x = longitude_deg;
  c.y = latitude_deg;
  c.z = height_m;
  return c;
}

// Leaves the action type, motion type and target at their defaults. The expected text below shows
// what these give: no actionType, a motionType of 0 and no target.
RouteWaypoint waypoint(double longitude_deg, double latitude_deg, double height_m,
                       double terrainHeight_m, double altitude_m, WaypointKind kind, int stripe) {
  RouteWaypoint point;
  point.longitude_deg = longitude_deg;
  point.latitude_deg = latitude_deg;
  point.height_m = height_m;
  point.terrainHeight_m = terrainHeight_m;
  point.altitude_m = altitude_m;
  point.kind = kind;
  point.stripe = stripe;
  return point;
}

// A terrain route from home: a feeder point, an aimed action point, a pre-turn point and a point
// between stripes; heights above sea level, ground heights and altitudes above the ground all
// differ, so that a field written in another's place shows.
PlannedRoute terrainRoute() {
  PlannedRoute route;
  route.frame = AltitudeFrame::terrain;
  route.targetLine = {at(8.0, 40.02, 12.5), at(8.05, 40.02, 13.0)};
  // Each height is the ground plus the altitude, as 331.25 + 120.25 = 451.5. The fractions are
  // exact in binary, so the written numbers can be compared without a tolerance.
  route.waypoints = {
      waypoint(8.0, 40.0, 450.0, 330.0, 120.0, WaypointKind::feeder, -1),
      waypoint(8.01, 40.0005, 451.5, 331.25, 120.25, WaypointKind::action, 0),
      waypoint(8.02, 40.001, 452.75, 332.5, 120.25, WaypointKind::preturn, 0),
      waypoint(8.03, 40.01, 453.0, 333.0, 120.0, WaypointKind::waypoint, -1),
  };
  // The reference points into the vector, so no waypoint may be added while it is in use.
  RouteWaypoint& aimed = route.waypoints[1];
  aimed.actionType = 1;
  aimed.motionType = 2;
  aimed.targetPointIndex = 1;
  aimed.targetPoint = route.targetLine[1];
  // An action type of 0 is set on purpose: it must be written, unlike the unset one of the first
  // and last waypoints.
  route.waypoints[2].actionType = 0;
  route.waypoints[2].motionType = 1;
  return route;
}

// Parsing throws on malformed text, so each test also checks that the output is valid JSON.
// Comparing parsed values ignores white space and the order of keys, but not the order of
// features.
json geoJsonOf(const PlannedRoute& route, bool pretty = false) {
  return json::parse(test::writtenText([&](TextSink& sink) { writeGeoJson(route, sink, pretty); }));
}

TEST(GeoJsonWriter, EachWaypointIsAPointFeatureThenTheRouteAndTheTargetLine) {
  // The route has no swaths, so the two lines follow the waypoints directly. Only the aimed
  // waypoint has targetPointIndex and targetPoint.
  const char* expected = R"({"type":"FeatureCollection","features":[
    {"type":"Feature","properties":{"seq":0,"kind":"feeder","motionType":0,"stripe":-1,
      "altitude":120.0,"terrainHeight":330.0},
     "geometry":{"type":"Point","coordinates":[8.0,40.0,450.0]}},
    {"type":"Feature","properties":{"seq":1,"kind":"action","actionType":1,"motionType":2,
      "stripe":0,"altitude":120.25,"terrainHeight":331.25,"targetPointIndex":1,
      "targetPoint":[8.05,40.02,13.0]},
     "geometry":{"type":"Point","coordinates":[8.01,40.0005,451.5]}},
    {"type":"Feature","properties":{"seq":2,"kind":"preturn","actionType":0,"motionType":1,
      "stripe":0,"altitude":120.25,"terrainHeight":332.5},
     "geometry":{"type":"Point","coordinates":[8.02,40.001,452.75]}},
    {"type":"Feature","properties":{"seq":3,"kind":"waypoint","motionType":0,"stripe":-1,
      "altitude":120.0,"terrainHeight":333.0},
     "geometry":{"type":"Point","coordinates":[8.03,40.01,453.0]}},
    {"type":"Feature","properties":{"role":"route","altitudeFrame":"terrain"},
     "geometry":{"type":"LineString","coordinates":[[8.0,40.0,450.0],[8.01,40.0005,451.5],
       [8.02,40.001,452.75],[8.03,40.01,453.0]]}},
    {"type":"Feature","properties":{"role":"target"},
     "geometry":{"type":"LineString","coordinates":[[8.0,40.02,12.5],[8.05,40.02,13.0]]}}
  ]})";
  // Both layouts must hold the same data; they may differ only in white space.
  for (const bool pretty : {false, true}) {
    const json written = geoJsonOf(terrainRoute(), pretty);
    EXPECT_EQ(written, json::parse(expected)) << (pretty ? "pretty" : "compact") << ":\n"
                                              << written.dump(1);
  }
}

// A position as written: two numbers without a height, three with one.
std::size_t numbers(const json& position) { return position.size(); }

TEST(GeoJsonWriter, HeightsAreWrittenWhereTheRouteHasThem) {
  const double nan = std::nan("");
  // Each row changes a fresh terrain route and says how many numbers each kind of position must
  // then have. The heights of waypoints, aim and target line are separate: losing one must not
  // affect the others.
  struct Row {
    const char* name;
    std::function<void(PlannedRoute&)> change;
    std::vector<std::size_t> pointNumbers;  // of each waypoint's position
    std::size_t routeNumbers;               // of each position of the route line
    std::size_t targetPointNumbers;         // of the aimed point's target
    std::size_t targetNumbers;              // of each position of the target line
    bool terrainHeights;
  };
  const Row rows[] = {
      {"a terrain route", [](PlannedRoute&) {}, {3, 3, 3, 3}, 3, 3, 3, true},
      {"a relative route: no heights, no ground",
       [&](PlannedRoute& route) {
         route.frame = AltitudeFrame::relative;
         for (RouteWaypoint& point : route.waypoints) {
           point.height_m = nan;
           point.terrainHeight_m = nan;
         }
       },
       {2, 2, 2, 2},
       2,
       3,
       3,
       false},
      {"a point without a height: the route line has none",
       [&](PlannedRoute& route) { route.waypoints[2].height_m = nan; },
       {3, 3, 2, 3},
       2,
       3,
       3,
       true},
      {"a target vertex without a height: the target line has none, the aim keeps its own",
       [&](PlannedRoute& route) { route.targetLine[0].z = nan; },
       {3, 3, 3, 3},
       3,
       3,
       2,
       true},
      {"an aim without a height",
       [&](PlannedRoute& route) { route.waypoints[1].targetPoint->z = nan; },
       {3, 3, 3, 3},
       3,
       2,
       3,
       true},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    PlannedRoute route = terrainRoute();
    row.change(route);
    // Held by value because the parsed document is a temporary; a reference into it would dangle
    // after this line.
    const json features = geoJsonOf(route)["features"];
    // The two beyond the waypoints are the route line and the target line. The assertion also
    // protects the indexing below.
    ASSERT_EQ(features.size(), route.waypoints.size() + 2);
    for (std::size_t k = 0; k < route.waypoints.size(); ++k) {
      EXPECT_EQ(numbers(features[k]["geometry"]["coordinates"]), row.pointNumbers[k]) << k;
      EXPECT_EQ(features[k]["properties"].contains("terrainHeight"), row.terrainHeights) << k;
    }
    EXPECT_EQ(numbers(features[1]["properties"]["targetPoint"]), row.targetPointNumbers);
    const json& routeLine = features[route.waypoints.size()];
    EXPECT_EQ(routeLine["properties"]["altitudeFrame"], frameName(route.frame));
    // All positions of a line have the same count: one waypoint without a height takes the height
    // from the whole route line, while the other waypoints' own points keep theirs.
    for (const json& position : routeLine["geometry"]["coordinates"]) {
      EXPECT_EQ(numbers(position), row.routeNumbers);
    }
    for (const json& position : features.back()["geometry"]["coordinates"]) {
      EXPECT_EQ(numbers(position), row.targetNumbers);
    }
  }
}

// The points lie 0.02 degrees apart across the antimeridian, nearly 360 apart as plain numbers.
// The writer must take the short way and cut there, while the waypoints' points keep their
// longitudes.
TEST(GeoJsonWriter, LinesAcrossTheAntimeridianAreCutIntoMultiLineStrings) {
  PlannedRoute route;
  route.frame = AltitudeFrame::relative;
  route.waypoints = {
      waypoint(179.99, 0.0, std::nan(""), std::nan(""), 100.0, WaypointKind::action, 0),
      waypoint(-179.99, 0.0, std::nan(""), std::nan(""), 100.0, WaypointKind::action, 0)};
  route.targetLine = {at(179.98, 0.01, std::nan("")), at(-179.98, 0.01, std::nan(""))};
  const json features = geoJsonOf(route)["features"];
  ASSERT_EQ(features.size(), 4U);
  EXPECT_EQ(features[0]["geometry"]["coordinates"], json({179.99, 0.0}));
  EXPECT_EQ(features[1]["geometry"]["coordinates"], json({-179.99, 0.0}));
  // Feature 2 is the route line and feature 3 the target line, after the two waypoints.
  for (std::size_t k : {2U, 3U}) {
    SCOPED_TRACE(features[k]["properties"]["role"].get<std::string>());
    const json& geometry = features[k]["geometry"];
    EXPECT_EQ(geometry["type"], "MultiLineString");
    ASSERT_EQ(geometry["coordinates"].size(), 2U);
    // Both lines start at positive longitudes, so the first piece is the one that ends at 180.
    const json& east = geometry["coordinates"][0];
    const json& west = geometry["coordinates"][1];
    EXPECT_EQ(east.back()[0], 180.0) << "the eastern piece ends on the antimeridian";
    EXPECT_EQ(west.front()[0], -180.0) << "the western piece begins on it";
    // Compared exactly, as both ends come from one crossing. A difference would leave a gap
    // between the pieces.
    EXPECT_EQ(east.back()[1], west.front()[1]) << "at one latitude";
  }
}

// The values at the two ends of the leg are the same for every swath made here, so the swaths
// differ only in their stripe and their ends. The ends have no height.
Swath swath(int stripe, double fromLongitude_deg, double fromLatitude_deg, double toLongitude_deg,
            double toLatitude_deg) {
  Swath made;
  made.stripe = stripe;
  made.legStart = at(fromLongitude_deg, fromLatitude_deg, std::nan(""));
  made.legEnd = at(toLongitude_deg, toLatitude_deg, std::nan(""));
  made.atStart = {100.0, 600.0};
  made.atEnd = {100.0, 600.0};
  return made;
}

// Twice the area a ring encloses in degrees, positive when it runs counter-clockwise.
double signedArea(const json& ring) {
  double area = 0.0;
  // Needs a closed ring, since the edge back to the start is counted only if the first position is
  // repeated at the end.
  for (std::size_t k = 0; k + 1 < ring.size(); ++k) {
    area += ring[k][0].get<double>() * ring[k + 1][1].get<double>() -
            ring[k + 1][0].get<double>() * ring[k][1].get<double>();
  }
  return area;
}

TEST(GeoJsonWriter, EachStraightRunOfAStripesSwathsIsOnePolygonFeatureOfItsLegsRings) {
  PlannedRoute route = terrainRoute();
  // Stripe 0 runs east two legs, then turns north; stripe 1 runs on north from there.
  route.swaths = {swath(0, 8.00, 40.0, 8.01, 40.0), swath(0, 8.01, 40.0, 8.02, 40.0),
                  swath(0, 8.02, 40.0, 8.02, 40.01), swath(1, 8.02, 40.01, 8.02, 40.02)};
  struct Expected {
    const char* name;
    const char* type;
    int stripe;
    std::size_t rings;
  };
  // In the order of the features: swaths come after the waypoints and before the two lines.
  const Expected expected[] = {
      {"the straight run of two legs", "MultiPolygon", 0, 2},
      {"the leg after the turn", "Polygon", 0, 1},
      {"the next stripe's leg", "Polygon", 1, 1},
  };
  const json features = geoJsonOf(route)["features"];
  const std::size_t first = route.waypoints.size();
  // Four waypoints, three swath features and two lines make nine.
  ASSERT_EQ(features.size(), first + std::size(expected) + 2);
  for (std::size_t k = 0; k < std::size(expected); ++k) {
    SCOPED_TRACE(expected[k].name);
    const json& feature = features[first + k];
    // Compares the whole object, so a further property on a swath would fail as well.
    EXPECT_EQ(feature["properties"], json({{"role", "swath"}, {"stripe", expected[k].stripe}}));
    EXPECT_EQ(feature["geometry"]["type"], expected[k].type);
    std::vector<json> rings;
    // The two geometry types nest differently. In a MultiPolygon each element is a polygon, itself
    // a list of rings; in a Polygon each element is already a ring, so the name `polygon` fits
    // only the first case.
    for (const json& polygon : feature["geometry"]["coordinates"]) {
      if (expected[k].rings > 1) {
        ASSERT_EQ(polygon.size(), 1U) << "each leg's polygon is its one ring";
        rings.push_back(polygon[0]);
      } else {
        rings.push_back(polygon);
      }
    }
    ASSERT_EQ(rings.size(), expected[k].rings);
    for (const json& ring : rings) {
      // Four corners and the first one again.
      ASSERT_EQ(ring.size(), 5U);
      EXPECT_EQ(ring.front(), ring.back()) << "closed";
      // GeoJSON asks for outer rings to run counter-clockwise. The legs here run both east and
      // north, so the winding is checked for more than one direction.
      EXPECT_GT(signedArea(ring), 0.0) << "counter-clockwise";
      // The route is a terrain route whose waypoints have heights, yet its swaths are written
      // flat.
      for (const json& position : ring) EXPECT_EQ(position.size(), 2U) << "without heights";
    }
  }
  // Index 4 + 3 = 7, right after the last swath.
  EXPECT_EQ(features[first + std::size(expected)]["properties"]["role"], "route");
}

}  // namespace
}  // namespace ribbon::cli
