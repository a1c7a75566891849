#include "MissionItems.h"

#include <cmath>

namespace ribbon::cli {
namespace {

// The aimed point's altitude: its own height above sea level when it has one, else the ground
// (0 above the terrain for a terrain route, the take-off level otherwise).
MissionItem regionOfInterest(const Coordinate& aimed, const PlannedRoute& route) {
  MissionItem item;
  if (route.vehicle.firmware == Firmware::ardupilot) {
    item.command = mavlink::doSetRoi;
    item.params[0] = mavlink::roiModeLocation;
  } else {
    item.command = mavlink::doSetRoiLocation;
  }
  if (std::isfinite(aimed.z)) {
    item.frame = mavlink::frameGlobal;
    item.params[6] = aimed.z;
  } else {
    item.frame = route.frame == AltitudeFrame::terrain ? mavlink::frameGlobalTerrainAlt
                                                       : mavlink::frameGlobalRelativeAlt;
    item.params[6] = 0.0;
  }
  item.params[4] = aimed.y;
  item.params[5] = aimed.x;
  return item;
}

}  // namespace

int missionFrame(AltitudeFrame frame) {
  switch (frame) {
    case AltitudeFrame::relative:
      return mavlink::frameGlobalRelativeAlt;
    case AltitudeFrame::absolute:
      return mavlink::frameGlobal;
    case AltitudeFrame::terrain:
      return mavlink::frameGlobalTerrainAlt;
  }
  return mavlink::frameGlobalRelativeAlt;
}

std::vector<MissionItem> buildMissionItems(const PlannedRoute& route) {
  std::vector<MissionItem> items;
  bool anyAimed = false;
  for (const RouteWaypoint& point : route.waypoints) {
    MissionItem waypoint;
    waypoint.command = mavlink::navWaypoint;
    waypoint.frame = missionFrame(route.frame);
    waypoint.params = {
        0.0, 0.0, 0.0, std::nan(""), point.latitude_deg, point.longitude_deg, point.altitude_m};
    items.push_back(waypoint);
    if (point.isAimed()) {
      items.push_back(regionOfInterest(*point.targetPoint, route));
      anyAimed = true;
    }
  }
  if (anyAimed) {
    MissionItem release;
    release.command =
        route.vehicle.firmware == Firmware::ardupilot ? mavlink::doSetRoi : mavlink::doSetRoiNone;
    release.frame = mavlink::frameMission;  // params all 0: for DO_SET_ROI, mode 0 is "none"
    items.push_back(release);
  }
  return items;
}

}  // namespace ribbon::cli
