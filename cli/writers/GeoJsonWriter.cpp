#include "GeoJsonWriter.h"

#include "JsonWriter.h"

#include <algorithm>
#include <cmath>

namespace ribbon::cli {
namespace {

void position(JsonWriter& json, double longitude_deg, double latitude_deg, double height_m) {
  json.beginArray();
  json.value(longitude_deg);
  json.value(latitude_deg);
  if (std::isfinite(height_m)) json.value(height_m);
  json.endArray();
}

void waypointFeature(JsonWriter& json, const RouteWaypoint& point, std::size_t seq) {
  json.beginObject();
  json.key("type");
  json.value("Feature");
  json.key("properties");
  json.beginObject();
  json.key("seq");
  json.value(seq);
  json.key("kind");
  json.value(kindName(point.kind));
  if (point.actionType) {
    json.key("actionType");
    json.value(*point.actionType);
  }
  json.key("motionType");
  json.value(point.motionType);
  json.key("stripe");
  json.value(point.stripe);
  json.key("altitude");
  json.value(point.altitude_m);
  if (std::isfinite(point.terrainHeight_m)) {
    json.key("terrainHeight");
    json.value(point.terrainHeight_m);
  }
  if (point.isAimed()) {
    json.key("targetPointIndex");
    json.value(point.targetPointIndex);
    json.key("targetPoint");
    position(json, point.targetPoint->x, point.targetPoint->y, point.targetPoint->z);
  }
  json.endObject();
  json.key("geometry");
  json.beginObject();
  json.key("type");
  json.value("Point");
  json.key("coordinates");
  position(json, point.longitude_deg, point.latitude_deg, point.height_m);
  json.endObject();
  json.endObject();
}

// A LineString feature with "role" `role` (and the route's frame for the route); `write` puts
// its positions.
template <typename Positions>
void lineFeature(JsonWriter& json, const char* role, const char* altitudeFrame,
                 const Positions& write) {
  json.beginObject();
  json.key("type");
  json.value("Feature");
  json.key("properties");
  json.beginObject();
  json.key("role");
  json.value(role);
  if (altitudeFrame != nullptr) {
    json.key("altitudeFrame");
    json.value(altitudeFrame);
  }
  json.endObject();
  json.key("geometry");
  json.beginObject();
  json.key("type");
  json.value("LineString");
  json.key("coordinates");
  json.beginArray();
  write();
  json.endArray();
  json.endObject();
  json.endObject();
}

// A swath's outline as a Polygon feature: its ring counter-clockwise and closed.
void swathFeature(JsonWriter& json, const Swath& swath) {
  json.beginObject();
  json.key("type");
  json.value("Feature");
  json.key("properties");
  json.beginObject();
  json.key("role");
  json.value("swath");
  json.key("stripe");
  json.value(swath.stripe);
  json.endObject();
  json.key("geometry");
  json.beginObject();
  json.key("type");
  json.value("Polygon");
  json.key("coordinates");
  json.beginArray();
  json.beginArray();
  for (const Coordinate& corner : swathRing(swath)) position(json, corner.x, corner.y, noValue);
  json.endArray();
  json.endArray();
  json.endObject();
  json.endObject();
}

}  // namespace

void writeGeoJson(const PlannedRoute& route, TextSink& sink, bool pretty) {
  JsonWriter json(sink, pretty ? 2 : 0);
  json.beginObject();
  json.key("type");
  json.value("FeatureCollection");
  json.key("features");
  json.beginArray();
  for (std::size_t i = 0; i < route.waypoints.size(); ++i) {
    waypointFeature(json, route.waypoints[i], i);
  }
  for (const Swath& swath : route.swaths) swathFeature(json, swath);
  const bool routeHeights = routeHasHeights(route);
  lineFeature(json, "route", frameName(route.frame), [&] {
    for (const RouteWaypoint& point : route.waypoints) {
      position(json, point.longitude_deg, point.latitude_deg,
               routeHeights ? point.height_m : noValue);
    }
  });
  const bool targetHeights = targetHasHeights(route);
  lineFeature(json, "target", nullptr, [&] {
    for (const Coordinate& vertex : route.targetLine) {
      position(json, vertex.x, vertex.y, targetHeights ? vertex.z : noValue);
    }
  });
  json.endArray();
  json.endObject();
}

}  // namespace ribbon::cli
