/*
 * Streams a planned route as one GeoJSON FeatureCollection: the waypoints as points, then the
 * swath runs, the route line and the target line. The shared `feature` template writes the frame
 * of each feature and calls back for its properties and coordinates, so nesting is opened and
 * closed in one place. Lines and swath rings pass through the antimeridian cuts first, and the
 * number of pieces that come back decides between the single and the Multi geometry type. Nothing
 * is collected into a document; members reach the sink's JsonWriter in the order of the calls.
 */
#include "writers/GeoJsonWriter.h"

#include "coverage/Swaths.h"
#include "writers/Antimeridian.h"
#include "writers/JsonWriter.h"

#include <cmath>
#include <utility>

namespace ribbon::cli {
namespace {

void position(JsonWriter& json, double longitude_deg, double latitude_deg, double height_m) {
  json.beginArray();
  json.value(longitude_deg);
  json.value(latitude_deg);
  // Without a finite height the position has two numbers; a NaN has no form in JSON.
  if (std::isfinite(height_m)) json.value(height_m);
  json.endArray();
}

// A Feature: `properties` writes the members of its properties, `coordinates` the coordinates
// of its geometry of type `geometryType`.
template <typename Properties, typename Coordinates>
void feature(JsonWriter& json, const Properties& properties, const char* geometryType,
             const Coordinates& coordinates) {
  json.beginObject();
  json.member("type", "Feature");
  json.key("properties");
  json.beginObject();
  // The callback runs inside the object already opened, so it must write members only and close
  // whatever it opens itself.
  properties();
  json.endObject();
  json.key("geometry");
  json.beginObject();
  json.member("type", geometryType);
  json.key("coordinates");
  coordinates();
  json.endObject();
  json.endObject();
}

// `seq` is the waypoint's index in the route, counted from 0. Values a waypoint may lack (action
// type, terrain height, aim) are left out instead of being written as null.
void waypointFeature(JsonWriter& json, const RouteWaypoint& point, std::size_t seq) {
  const auto properties = [&] {
    json.member("seq", seq);
    json.member("kind", kindName(point.kind));
    if (point.actionType) json.member("actionType", *point.actionType);
    json.member("motionType", point.motionType);
    json.member("stripe", point.stripe);
    json.member("altitude", point.altitude_m);
    if (std::isfinite(point.terrainHeight_m)) json.member("terrainHeight", point.terrainHeight_m);
    // This test guards the dereference of targetPoint below.
    if (point.isAimed()) {
      json.member("targetPointIndex", point.targetPointIndex);
      json.key("targetPoint");
      position(json, point.targetPoint->x, point.targetPoint->y, point.targetPoint->z);
    }
  };
  feature(json, properties, "Point",
          [&] { position(json, point.longitude_deg, point.latitude_deg, point.height_m); });
}

// Writes one array of positions, which serves as the coordinates of a LineString, as one piece of
// a MultiLineString and as one ring of a polygon.
void positions(JsonWriter& json, const std::vector<GeoPosition>& points) {
  json.beginArray();
  for (const GeoPosition& p : points) position(json, p.longitude_deg, p.latitude_deg, p.height_m);
  json.endArray();
}

// A line feature with "role" `role` (and the route's frame for the route): a LineString, or a
// MultiLineString of its pieces when it crosses the antimeridian.
void lineFeature(JsonWriter& json, const char* role, const char* altitudeFrame,
                 const std::vector<GeoPosition>& line) {
  const auto properties = [&] {
    json.member("role", role);
    if (altitudeFrame != nullptr) json.member("altitudeFrame", altitudeFrame);
  };
  const std::vector<std::vector<GeoPosition>> pieces = cutLineAtAntimeridian(line);
  // An empty line or one of a single position gives no pieces, so it takes the path below and
  // becomes a MultiLineString with an empty coordinates array.
  if (pieces.size() == 1) {
    feature(json, properties, "LineString", [&] { positions(json, pieces.front()); });
    return;
  }
  feature(json, properties, "MultiLineString", [&] {
    json.beginArray();
    for (const std::vector<GeoPosition>& piece : pieces) positions(json, piece);
    json.endArray();
  });
}

// A straight run of a stripe's swaths as one feature: a MultiPolygon of its legs' rings
// (counter-clockwise and closed; a ring that crosses the antimeridian is cut there into parts of
// its own), a Polygon when that is one ring.
void swathFeature(JsonWriter& json, const std::vector<Swath>& swaths, const SwathRun& run) {
  const auto properties = [&] {
    json.member("role", "swath");
    json.member("stripe", run.stripe);
  };
  std::vector<std::vector<GeoPosition>> rings;
  // The run is a half-open range of indices into `swaths`: `last` is one past its final swath.
  for (std::size_t k = run.first; k < run.last; ++k) {
    std::vector<GeoPosition> ring;
    for (const Coordinate& corner : swathRing(swaths[k])) {
      // Corners carry no height; noValue marks that for the position writer.
      ring.push_back({corner.x, corner.y, noValue});
    }
    for (std::vector<GeoPosition>& piece : cutRingAtAntimeridian(ring)) {
      rings.push_back(std::move(piece));
    }
  }
  // A polygon's coordinates are an array of rings. Each one here has an outer ring and no holes,
  // hence the extra array around the positions.
  const auto polygon = [&](const std::vector<GeoPosition>& ring) {
    json.beginArray();
    positions(json, ring);
    json.endArray();
  };
  // The count is taken after cutting, so a run of one swath that crosses the antimeridian has two
  // rings and is written as a MultiPolygon.
  if (rings.size() == 1) {
    feature(json, properties, "Polygon", [&] { polygon(rings.front()); });
    return;
  }
  feature(json, properties, "MultiPolygon", [&] {
    json.beginArray();
    for (const std::vector<GeoPosition>& ring : rings) polygon(ring);
    json.endArray();
  });
}

}  // namespace

void writeGeoJson(const PlannedRoute& route, TextSink& sink, bool pretty) {
  JsonWriter json(sink, pretty ? 2 : 0);
  json.beginObject();
  json.member("type", "FeatureCollection");
  json.key("features");
  json.beginArray();
  for (std::size_t i = 0; i < route.waypoints.size(); ++i) {
    waypointFeature(json, route.waypoints[i], i);
  }
  for (const SwathRun& run : swathRuns(route.swaths)) swathFeature(json, route.swaths, run);
  // Decided once for the whole line: if the route has no heights, every position of the line goes
  // out with two numbers. The waypoint features above instead look at each point's own height.
  const bool routeHeights = routeHasHeights(route);
  std::vector<GeoPosition> routeLine;
  for (const RouteWaypoint& point : route.waypoints) {
    routeLine.push_back(
        {point.longitude_deg, point.latitude_deg, routeHeights ? point.height_m : noValue});
  }
  lineFeature(json, "route", frameName(route.frame), routeLine);
  const bool targetHeights = targetHasHeights(route);
  std::vector<GeoPosition> targetLine;
  for (const Coordinate& vertex : route.targetLine) {
    targetLine.push_back({vertex.x, vertex.y, targetHeights ? vertex.z : noValue});
  }
  // The null frame leaves altitudeFrame out of the target's properties; the route's line above
  // names its frame.
  lineFeature(json, "target", nullptr, targetLine);
  json.endArray();
  json.endObject();
}

}  // namespace ribbon::cli
