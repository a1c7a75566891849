// WaypointsWriter: the planned route as a plain-text mission ("QGC WPL 110", read by
// QGroundControl and Mission Planner). Line 0 is the home position (frame 0, altitude above sea
// level), then one line per mission item (see MissionItems.h): index, current (0), frame,
// command, param1..param4, latitude, longitude, altitude, autocontinue (1), tab-separated. A
// NaN parameter (a yaw the autopilot chooses) is written "NaN", which the format's readers parse
// as NaN; 0 would mean "face north".
#pragma once

#include "route/MissionItem.h"
#include "route/PlannedRoute.h"
#include "writers/TextSink.h"

#include <vector>

namespace ribbon::cli {

// The mission of `items`, a mission or a part of one, from `route`'s home.
void writeWaypoints(const PlannedRoute& route, const std::vector<MissionItem>& items,
                    TextSink& sink);

}  // namespace ribbon::cli
