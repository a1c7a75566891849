// MissionItems: the planned route as MAVLink mission items, shared by the QGroundControl .plan
// and the plain-text .waypoints writers. Every waypoint is a NAV_WAYPOINT (16) at its altitude
// in the frame its firmware flies for the route's frame:
//   relative  MAV_FRAME_GLOBAL_RELATIVE_ALT (3), the height above the take-off point;
//   absolute  MAV_FRAME_GLOBAL (0), above sea level;
//   terrain   ArduPilot: MAV_FRAME_GLOBAL_TERRAIN_ALT (10), the height above the ground; PX4
//             does not fly that frame and gets MAV_FRAME_GLOBAL (0) at terrain + height above
//             it, marked as calculated above the terrain.
// Each aimed point is followed by a region-of-interest item at its target point:
// DO_SET_ROI_LOCATION (195) for PX4, DO_SET_ROI (201, mode 3: location) for ArduPilot. When any
// point was aimed, one item at the end releases the payload: DO_SET_ROI_NONE (197) for PX4,
// DO_SET_ROI mode 0 for ArduPilot.
//
// Payload triggers (payload.trigger) start after the first action point of each stripe and stop
// after its last, so that nothing is triggered in corner routes or between stripes: "distance"
// sets DO_SET_CAM_TRIGG_DIST (206) to payload.triggerDistance metres (and triggers once at
// once), then to 0; "capture" sends IMAGE_START_CAPTURE (2000) with the interval in which the
// vehicle flies payload.triggerDistance at its cruise speed, then IMAGE_STOP_CAPTURE (2001).
#pragma once

#include "MissionItem.h"
#include "PlannedRoute.h"

#include <vector>

namespace ribbon::cli {

// The items in flight order; a waypoint's param4 (yaw) is NaN: the autopilot chooses.
std::vector<MissionItem> buildMissionItems(const PlannedRoute& route);

// The items that end what is in force: the region-of-interest release, and the trigger stop
// (for PayloadTrigger::none, an item with command 0, never used).
MissionItem releaseOfInterest(const PlannedRoute& route);
MissionItem triggerStop(const PlannedRoute& route);

// The altitude mode shared by all of `items`, or qgc::altitudeModeMixed when they differ.
int planAltitudeMode(const std::vector<MissionItem>& items);

}  // namespace ribbon::cli
