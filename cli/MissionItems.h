// MissionItems: the planned route as MAVLink mission items, shared by the QGroundControl .plan
// and the plain-text .waypoints writers. Every waypoint is a NAV_WAYPOINT (16) at its altitude
// in the route's frame: MAV_FRAME_GLOBAL_RELATIVE_ALT (3) for "relative", MAV_FRAME_GLOBAL (0,
// above sea level) for "absolute" and MAV_FRAME_GLOBAL_TERRAIN_ALT (10) for "terrain". Each aimed
// point is followed by a region-of-interest item at its target point: DO_SET_ROI_LOCATION (195)
// for PX4, DO_SET_ROI (201, mode 3: location) for ArduPilot. When any point was aimed, one item
// at the end releases the payload: DO_SET_ROI_NONE (197) for PX4, DO_SET_ROI mode 0 for
// ArduPilot.
#pragma once

#include "PlannedRoute.h"

#include <array>
#include <vector>

namespace ribbon::cli {

struct MissionItem {
  int command = 16;
  int frame = 3;
  std::array<double, 7> params{};  // param1..param4, then latitude, longitude, altitude
  bool autoContinue = true;
};

namespace mavlink {
constexpr int navWaypoint = 16;
constexpr int doSetRoiLocation = 195;
constexpr int doSetRoiNone = 197;
constexpr int doSetRoi = 201;
constexpr int frameGlobal = 0;
constexpr int frameMission = 2;
constexpr int frameGlobalRelativeAlt = 3;
constexpr int frameGlobalTerrainAlt = 10;
constexpr int roiModeLocation = 3;
constexpr int firmwarePx4 = 12;
constexpr int firmwareArduPilot = 3;
constexpr int vehicleFixedWing = 1;
constexpr int vehicleQuadrotor = 2;
}  // namespace mavlink

int missionFrame(AltitudeFrame frame);

// The items in flight order; a waypoint's param4 (yaw) is NaN: the autopilot chooses.
std::vector<MissionItem> buildMissionItems(const PlannedRoute& route);

}  // namespace ribbon::cli
