// KmlWriter: the planned route as KML 2.2 for globe viewers, streamed (time and memory linear
// in the route). Folders, each read by GDAL as a layer of that name:
//  - "waypoints": a placemark per waypoint named "WP<seq>", with the GeoJSON writer's
//    attributes as schema data (targetPoint as targetLongitude, targetLatitude, targetHeight).
//    Only aimed points and pre-turn loop points show a pin; the others are drawn without one.
//  - "route": one line through all waypoints, with "role" and "altitudeFrame".
//  - "stripes": one line per stripe, in the stripe's colour (as in the SVG), with "stripe".
//  - "target": the target line as planned, clamped to the ground.
//  - "swaths", when the payload's beam is known: a translucent placemark per straight run of a
//    stripe, a polygon per leg on the ground, in the stripe's colour, with "role" "swath" and
//    "stripe".
// Route heights are above sea level (altitudeMode absolute), where the route flies: the planned
// heights of a route fitted to the line or the terrain, else the take-off point's height plus
// the height flown above it. Without a known take-off height, the take-off point is drawn at
// sea level, and the document's description says so.
#pragma once

#include "route/PlannedRoute.h"
#include "writers/TextSink.h"

#include <string>

namespace ribbon::cli {

void writeKml(const PlannedRoute& route, const std::string& title, TextSink& sink);

}  // namespace ribbon::cli
