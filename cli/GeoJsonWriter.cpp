/*
 * Turns a planned route into indented GeoJSON text by filling one features array: first the
 * waypoints in order, then the route line, then the target line. Small helpers build the single
 * features, and position() writes all their coordinates, leaving out a height that is not finite.
 * For the two lines that choice is made once for the whole line, so their vertices all have the
 * same number of coordinates.
 */
#include "GeoJsonWriter.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>

namespace ribbon::cli {
namespace {

using nlohmann::json;

// JSON has no NaN or infinity, so a missing height shortens the array to [lon, lat] instead of
// putting a null into the coordinates.
json position(double longitude_deg, double latitude_deg, double height_m) {
  return std::isfinite(height_m) ? json::array({longitude_deg, latitude_deg, height_m})
                                 : json::array({longitude_deg, latitude_deg});
}

json lineFeature(json coordinates, json properties) {
  return {{"type", "Feature"},
          {"properties", std::move(properties)},
          {"geometry", {{"type", "LineString"}, {"coordinates", std::move(coordinates)}}}};
}

json waypointFeature(const RouteWaypoint& point, std::size_t seq) {
  json properties = {{"seq", seq}, {"kind", kindName(point.kind)}};
  if (point.actionType) properties["actionType"] = *point.actionType;
  properties["motionType"] = point.motionType;
  properties["stripe"] = point.stripe;
  properties["altitude"] = point.altitude_m;
  if (std::isfinite(point.terrainHeight_m)) properties["terrainHeight"] = point.terrainHeight_m;
  // The dereference below relies on isAimed() holding only when targetPoint is set; copyWaypoint()
  // sets index and target together.
  if (point.isAimed()) {
    properties["targetPointIndex"] = point.targetPointIndex;
    properties["targetPoint"] =
        position(point.targetPoint->x, point.targetPoint->y, point.targetPoint->z);
  }
  return {{"type", "Feature"},
          {"properties", std::move(properties)},
          {"geometry",
           {{"type", "Point"},
            {"coordinates", position(point.longitude_deg, point.latitude_deg, point.height_m)}}}};
}

}  // namespace

std::string geoJsonText(const PlannedRoute& route) {
  json features = json::array();
  for (std::size_t i = 0; i < route.waypoints.size(); ++i) {
    features.push_back(waypointFeature(route.waypoints[i], i));
  }
  // One waypoint without a height flattens the whole line: with heights 50, 60 and none, all three
  // vertices are written as [lon, lat], while the first two Point features keep their heights.
  const bool routeHasHeights =
      std::all_of(route.waypoints.begin(), route.waypoints.end(),
                  [](const RouteWaypoint& point) { return std::isfinite(point.height_m); });
  json routeLine = json::array();
  for (const RouteWaypoint& point : route.waypoints) {
    routeLine.push_back(position(point.longitude_deg, point.latitude_deg,
                                 routeHasHeights ? point.height_m : noValue));
  }
  features.push_back(lineFeature(std::move(routeLine),
                                 {{"role", "route"}, {"altitudeFrame", frameName(route.frame)}}));
  const bool targetHasHeights =
      std::all_of(route.targetLine.begin(), route.targetLine.end(),
                  [](const Coordinate& vertex) { return std::isfinite(vertex.z); });
  json targetLine = json::array();
  for (const Coordinate& vertex : route.targetLine) {
    targetLine.push_back(position(vertex.x, vertex.y, targetHasHeights ? vertex.z : noValue));
  }
  features.push_back(lineFeature(std::move(targetLine), {{"role", "target"}}));
  json collection = {{"type", "FeatureCollection"}, {"features", std::move(features)}};
  return collection.dump(2) + "\n";
}

}  // namespace ribbon::cli
