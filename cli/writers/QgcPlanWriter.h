// QgcPlanWriter: the planned route as a QGroundControl plan file (JSON, fileType "Plan",
// version 1): mission version 2 with the firmware (12 PX4, 3 ArduPilot) and vehicle type (1
// fixed wing, 2 multirotor), cruise and hover speed (both the vehicle's cruise speed), the
// planned home position [lat, lon, alt above sea level], and one SimpleItem per mission item
// (see MissionItems.h) numbered by doJumpId from 1, with its AltitudeMode, Altitude and
// AMSLAltAboveTerrain; NaN parameters are written as null. globalPlanAltitudeMode is the items'
// shared altitude mode, else mixed. The geofence and rally points are empty. The document is
// streamed as the items are written.
#pragma once

#include "route/MissionItem.h"
#include "route/PlannedRoute.h"
#include "writers/TextSink.h"

#include <vector>

namespace ribbon::cli {

// The plan of `items`, a mission or a part of one, for `route`'s vehicle and home: compact on
// one line, or indented by four spaces a level (as QGroundControl writes) when `pretty`.
void writeQgcPlan(const PlannedRoute& route, const std::vector<MissionItem>& items, TextSink& sink,
                  bool pretty);

}  // namespace ribbon::cli
