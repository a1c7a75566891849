// MissionItems: the planned route as MAVLink mission items, shared by the QGroundControl .plan
// and the plain-text .waypoints writers. A mission is
//   NAV_TAKEOFF (22) over home, climbing to the first waypoint's altitude in its frame (a fixed
//     wing with a climb pitch), unless it starts airborne;
//   DO_CHANGE_SPEED (178): the cruise speed, as airspeed for a fixed wing and ground speed for a
//     multirotor;
//   the route's waypoints, each a NAV_WAYPOINT (16), with the items that follow them;
//   the release of the region of interest, when one is in force;
//   its end: NAV_RETURN_TO_LAUNCH (20), NAV_LOITER_UNLIM (17) at the last waypoint, NAV_LAND (21)
//     at home, or nothing.
// Waypoints fly at their altitude in the frame their firmware flies for the route's frame:
//   relative  MAV_FRAME_GLOBAL_RELATIVE_ALT (3), the height above the take-off point;
//   absolute  MAV_FRAME_GLOBAL (0), above sea level;
//   terrain   ArduPilot: MAV_FRAME_GLOBAL_TERRAIN_ALT (10), the height above the ground; PX4
//             does not fly that frame and gets MAV_FRAME_GLOBAL (0) at terrain + height above
//             it, marked as calculated above the terrain.
// Each aimed point is followed by a region-of-interest item at its target point:
// DO_SET_ROI_LOCATION (195) for PX4, DO_SET_ROI (201, mode 3: location) for ArduPilot; the
// release is DO_SET_ROI_NONE (197) for PX4, DO_SET_ROI mode 0 for ArduPilot.
//
// One item per place: route points closer than 1 cm to the first of their run (exact copies where
// the ribbon builder collapsed a fold) make one waypoint. It keeps the run's triggers and the
// region of interest of the run's last point, the one the payload holds when the vehicle flies
// on, so the vehicle flies and aims as it would through every copy.
//
// Payload triggers (payload.trigger) start after the first action point of each stripe and stop
// after its last, so that nothing is triggered in corner routes or between stripes: "distance"
// sets DO_SET_CAM_TRIGG_DIST (206) to payload.triggerDistance metres (and triggers once at
// once), then to 0; "capture" sends IMAGE_START_CAPTURE (2000) with the interval in which the
// vehicle flies payload.triggerDistance at its cruise speed, then IMAGE_STOP_CAPTURE (2001).
#pragma once

#include "route/MissionItem.h"
#include "route/PlannedRoute.h"

#include <cstddef>
#include <vector>

namespace ribbon::cli {

// The route's waypoints as items, in flight order, one waypoint per place; a waypoint's param4
// (yaw) is NaN: the autopilot chooses. `unmergedItems` counts the items with a waypoint (and its
// region of interest) for every route point.
// The most items a whole mission holds around its body: take-off and speed before it, the
// release of the region of interest and the end after it.
constexpr std::size_t aroundBodyItems = 4;

struct MissionBody {
  std::vector<MissionItem> items;
  std::size_t unmergedItems = 0;
};
MissionBody missionBody(const PlannedRoute& route);

// The items before the first waypoint: the take-off (unless `airborne`) and the speed.
std::vector<MissionItem> missionStart(const PlannedRoute& route, bool airborne);
MissionItem cruiseSpeed(const PlannedRoute& route);
// The items after the last waypoint `last` that end the mission as `end` asks.
std::vector<MissionItem> missionEnd(const PlannedRoute& route, MissionEnd end,
                                    const MissionItem& last);
// NAV_LOITER_UNLIM at waypoint `at`: a fixed wing circles it at its orbit radius, clockwise; a
// multirotor holds there.
MissionItem loiterAt(const PlannedRoute& route, const MissionItem& at);

// The items that end what is in force: the region-of-interest release, and the trigger stop
// (for PayloadTrigger::none, an item with command 0, never used).
MissionItem releaseOfInterest(const PlannedRoute& route);
MissionItem triggerStop(const PlannedRoute& route);

// The altitude mode shared by all positioned items of `items`, or qgc::altitudeModeMixed when
// they differ.
int planAltitudeMode(const std::vector<MissionItem>& items);

}  // namespace ribbon::cli
