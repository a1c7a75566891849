// GeoJsonWriter: the planned route as a GeoJSON FeatureCollection (RFC 7946, WGS84 longitude /
// latitude). One Point feature per waypoint in route order, coordinates [lon, lat, height]
// ([lon, lat] when the route has no heights), properties "seq" (0-based), "kind" ("preturn",
// "repeat", "action" or "waypoint"), "actionType" (when the waypoint carries one),
// "motionType", "stripe" (0-based, -1 between stripes), "altitude" (metres in the route's
// frame, as sent to autopilots), "terrainHeight" (terrain routes), and for an aimed point
// "targetPointIndex" and "targetPoint" ([lon, lat, height], or [lon, lat] without a height).
// Then, when the payload's beam is known, a MultiPolygon per straight run of a stripe (a Polygon
// for a run of one leg) with "role" "swath" and "stripe": a ring per leg, the ground that leg
// images (Swaths.h). Last, one LineString with "role" "route"
// (and "altitudeFrame") through all waypoints, and one with "role" "target": the target line as
// planned. A line or swath that crosses the antimeridian is cut there (RFC 7946 section 3.1.9:
// Antimeridian.h) and written as a MultiLineString or MultiPolygon of its pieces, rings still
// counter-clockwise. Numbers are written at full precision.
// The document is streamed: its memory does not grow with the route.
#pragma once

#include "route/PlannedRoute.h"
#include "writers/TextSink.h"

namespace ribbon::cli {

// Compact on one line, or indented by two spaces a level when `pretty`.
void writeGeoJson(const PlannedRoute& route, TextSink& sink, bool pretty);

}  // namespace ribbon::cli
