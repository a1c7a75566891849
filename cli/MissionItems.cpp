/*
 * Translates a planned route into a flat list of mission items, where each waypoint may be
 * followed by the item that aims the payload. placeAt() sets frame, altitude and display mode
 * together, so the three agree unless a caller overrides them afterwards. The firmware decides
 * both the command used for aiming and how a terrain altitude is expressed.
 */
#include "MissionItems.h"

#include <cmath>

namespace ribbon::cli {
namespace {

// An item at `altitude_m` in `frame`, shown in the altitude mode of that frame.
void placeAt(MissionItem& item, int frame, double altitude_m) {
  item.frame = frame;
  item.params[6] = altitude_m;
  item.shownAltitude_m = altitude_m;
  switch (frame) {
    case mavlink::frameGlobal:
      item.altitudeMode = qgc::altitudeModeAbsolute;
      break;
    case mavlink::frameGlobalTerrainAlt:
      item.altitudeMode = qgc::altitudeModeTerrainFrame;
      break;
    default:
      // Besides the relative frame, this also takes frameMission, which the release item uses.
      item.altitudeMode = qgc::altitudeModeRelative;
      break;
  }
}

MissionItem waypointItem(const RouteWaypoint& point, const PlannedRoute& route) {
  MissionItem item;
  item.command = mavlink::navWaypoint;
  // The last value is a placeholder that placeAt() fills in, so this assignment has to come first
  // or it would wipe the altitude.
  item.params = {0.0, 0.0, 0.0, std::nan(""), point.latitude_deg, point.longitude_deg, 0.0};
  switch (route.frame) {
    case AltitudeFrame::relative:
      placeAt(item, mavlink::frameGlobalRelativeAlt, point.altitude_m);
      break;
    case AltitudeFrame::absolute:
      placeAt(item, mavlink::frameGlobal, point.altitude_m);
      break;
    case AltitudeFrame::terrain:
      if (route.vehicle.firmware == Firmware::ardupilot) {
        placeAt(item, mavlink::frameGlobalTerrainAlt, point.altitude_m);
      } else {
        // Flown at the height above sea level but shown as height above ground: a point at 450 m
        // over terrain at 400 m gets 450 in its params and 50 as shown altitude. The lines below
        // replace what placeAt() has just set, so they must follow it.
        placeAt(item, mavlink::frameGlobal, point.height_m);
        item.altitudeMode = qgc::altitudeModeCalculatedAboveTerrain;
        item.shownAltitude_m = point.altitude_m;
        item.amslAboveTerrain_m = point.height_m;
      }
      break;
  }
  return item;
}

// The aimed point's altitude: its own height above sea level when it has one, else the ground
// (0 above the terrain where the firmware flies that frame, the take-off level otherwise).
MissionItem regionOfInterest(const Coordinate& aimed, const PlannedRoute& route) {
  MissionItem item;
  const bool ardupilot = route.vehicle.firmware == Firmware::ardupilot;
  if (ardupilot) {
    item.command = mavlink::doSetRoi;
    item.params[0] = mavlink::roiModeLocation;
  } else {
    item.command = mavlink::doSetRoiLocation;
  }
  item.params[4] = aimed.y;
  item.params[5] = aimed.x;
  if (std::isfinite(aimed.z)) {
    placeAt(item, mavlink::frameGlobal, aimed.z);
  } else if (route.frame == AltitudeFrame::terrain && ardupilot) {
    placeAt(item, mavlink::frameGlobalTerrainAlt, 0.0);
  } else {
    placeAt(item, mavlink::frameGlobalRelativeAlt, 0.0);
  }
  return item;
}

MissionItem releaseOfInterest(const PlannedRoute& route) {
  MissionItem release;
  release.command =
      route.vehicle.firmware == Firmware::ardupilot ? mavlink::doSetRoi : mavlink::doSetRoiNone;
  placeAt(release, mavlink::frameMission, 0.0);  // params all 0: for DO_SET_ROI, mode 0 is "none"
  return release;
}

}  // namespace

// An aimed point, a plain one and another aimed one give six items: waypoint, aim, waypoint,
// waypoint, aim, release. Item positions therefore differ from waypoint indices as soon as one
// point is aimed.
std::vector<MissionItem> buildMissionItems(const PlannedRoute& route) {
  std::vector<MissionItem> items;
  bool anyAimed = false;
  for (const RouteWaypoint& point : route.waypoints) {
    items.push_back(waypointItem(point, route));
    if (point.isAimed()) {
      items.push_back(regionOfInterest(*point.targetPoint, route));
      anyAimed = true;
    }
  }
  if (anyAimed) items.push_back(releaseOfInterest(route));
  return items;
}

// Compares every item with the first one, so a single item in another mode makes the plan mixed.
int planAltitudeMode(const std::vector<MissionItem>& items) {
  if (items.empty()) return qgc::altitudeModeRelative;
  for (const MissionItem& item : items) {
    if (item.altitudeMode != items.front().altitudeMode) return qgc::altitudeModeMixed;
  }
  return items.front().altitudeMode;
}

}  // namespace ribbon::cli
