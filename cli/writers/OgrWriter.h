// OgrWriter: the planned route through GDAL's own vector drivers.
//  - GeoPackage: layers "waypoints" (points with the GeoJSON writer's attributes; targetPoint
//    as targetLongitude, targetLatitude, targetHeight), "route" and "target" (one line each)
//    and, when the payload's beam is known, "swaths" (a multipolygon per straight run of a
//    stripe, a polygon per leg, with "role" "swath" and "stripe"), each layer's features written in
//    one transaction.
//  - GPX: one route (<rte>, an <rtept> per waypoint, layer "route_points") whose points carry
//    name "WP<seq>", <ele> (the height when the route has one), <type> the kind and the other
//    attributes as extensions; the target line follows as a track named "target", with the
//    line's heights as <ele> when every vertex has one.
#pragma once

#include "route/PlannedRoute.h"
#include "writers/AtomicFile.h"

namespace ribbon::cli {

enum class OgrFormat { gpx, geoPackage };

// Writes the route in `format` into `file`. PlanningError with GDAL's reason when the driver
// cannot make it, or naming the file when its bytes cannot be written.
void writeOgrFile(const PlannedRoute& route, AtomicFile& file, OgrFormat format);

}  // namespace ribbon::cli
