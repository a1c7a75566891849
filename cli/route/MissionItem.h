// MissionItem: one MAVLink mission item as ground-control files hold it, with the altitude keys
// ground-control software shows it by, and the MAVLink and ground-control numbers the tool uses.
// A planned route carries its mission as these items (PlannedRoute.h); cli/mission makes them.
#pragma once

#include <array>
#include <limits>

namespace ribbon::cli {

namespace mavlink {
constexpr int navWaypoint = 16;
constexpr int navLoiterUnlimited = 17;
constexpr int navReturnToLaunch = 20;
constexpr int navLand = 21;
constexpr int navTakeoff = 22;
constexpr int doChangeSpeed = 178;
constexpr int doSetRoiLocation = 195;
constexpr int doSetRoiNone = 197;
constexpr int doSetRoi = 201;
constexpr int doSetCamTriggDist = 206;
constexpr int imageStartCapture = 2000;
constexpr int imageStopCapture = 2001;
constexpr int frameGlobal = 0;
constexpr int frameMission = 2;
constexpr int frameGlobalRelativeAlt = 3;
constexpr int frameGlobalTerrainAlt = 10;
constexpr int roiModeLocation = 3;
constexpr int speedTypeAirspeed = 0;
constexpr int speedTypeGroundSpeed = 1;
constexpr int firmwarePx4 = 12;
constexpr int firmwareArduPilot = 3;
constexpr int vehicleFixedWing = 1;
constexpr int vehicleQuadrotor = 2;
}  // namespace mavlink

// The altitude modes of a ground-control plan item: how its altitude is meant and shown.
namespace qgc {
constexpr int altitudeModeMixed = 0;  // a plan whose items differ
constexpr int altitudeModeRelative = 1;
constexpr int altitudeModeAbsolute = 2;
constexpr int altitudeModeCalculatedAboveTerrain = 3;  // frame 0: terrain + height above it
constexpr int altitudeModeTerrainFrame = 4;
}  // namespace qgc

// Route points closer than this are one place: one mission waypoint.
constexpr double samePlace_m = 0.01;

// PX4 does not start a mission whose first waypoint lies farther from home than this.
constexpr double px4FirstWaypointLimit_m = 10000.0;

struct MissionItem {
  int command = mavlink::navWaypoint;
  int frame = mavlink::frameGlobalRelativeAlt;
  std::array<double, 7> params{};  // param1..param4, then latitude, longitude, altitude
  bool autoContinue = true;
  int altitudeMode = qgc::altitudeModeRelative;
  double shownAltitude_m = 0.0;  // the altitude in its mode: above the terrain when calculated
  // Above sea level, for an altitude calculated above the terrain; NaN otherwise.
  double amslAboveTerrain_m = std::numeric_limits<double>::quiet_NaN();

  bool isWaypoint() const { return command == mavlink::navWaypoint; }
  // Items that only command (speed, region of interest, triggers, return) have no position.
  bool hasPosition() const { return frame != mavlink::frameMission; }
};

// How the mission begins and ends: from the ground with a take-off item, or already airborne;
// after the route: return to launch, loiter at the last point, land at home, or nothing.
enum class MissionEnd { returnToLaunch, loiter, land, none };

struct MissionShape {
  bool airborne = false;
  MissionEnd end = MissionEnd::returnToLaunch;
};

}  // namespace ribbon::cli
