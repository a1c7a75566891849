// GeoJsonWriter: the planned route as a GeoJSON FeatureCollection (RFC 7946, WGS84 longitude /
// latitude). One Point feature per waypoint in route order, coordinates [lon, lat, height]
// ([lon, lat] when the route has no heights), properties "seq" (0-based), "kind" ("preturn",
// "repeat", "action" or "waypoint"), "actionType" (when the waypoint carries one),
// "motionType", "stripe" (0-based, -1 between stripes), "altitude" (metres in the route's
// frame, as sent to autopilots), "terrainHeight" (terrain routes), and for an aimed point
// "targetPointIndex" and "targetPoint" ([lon, lat, height]). Then one LineString with "role"
// "route" (and "altitudeFrame") through all waypoints, and one with "role" "target": the
// target line as planned. Numbers are written at full precision.
#pragma once

#include "PlannedRoute.h"

#include <string>

namespace ribbon::cli {

std::string geoJsonText(const PlannedRoute& route);

}  // namespace ribbon::cli
