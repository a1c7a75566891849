// OgrWriter: the planned route through GDAL's own vector drivers.
//  - KML (LIBKML, else KML) and GeoPackage: layers "waypoints" (points with the GeoJSON
//    writer's attributes; targetPoint as targetLongitude, targetLatitude, targetHeight),
//    "route" and "target" (one line each).
//  - GPX: one route (<rte>, an <rtept> per waypoint, layer "route_points") whose points carry
//    name "WP<seq>", <ele> (the height when the route has one), <type> the kind and the other
//    attributes as extensions; the target line follows as a track named "target".
#pragma once

#include "PlannedRoute.h"

#include <filesystem>

namespace ribbon::cli {

enum class OgrFormat { kml, gpx, geoPackage };

// Creates `path` in `format`, replacing what is there (an AtomicFile's empty placeholder).
// PlanningError with GDAL's reason when the driver cannot write it.
void writeOgrFile(const PlannedRoute& route, const std::filesystem::path& path, OgrFormat format);

}  // namespace ribbon::cli
