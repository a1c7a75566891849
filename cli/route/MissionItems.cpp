/*
 * Turns a planned route into a flat list of mission items in flying order. Each route point yields
 * a waypoint, followed by whatever belongs to it: an aim command, then a trigger start, then a
 * trigger stop. Trigger positions are worked out beforehand from the first and last action points
 * of each stripe, and one release closes the list if anything was aimed. Altitudes pass through
 * one helper that keeps frame, value and display mode in step.
 */
#include "MissionItems.h"

#include <algorithm>
#include <cmath>
#include <utility>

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
    // Also takes the mission frame of items without a position, which keep the relative mode.
    default:
      item.altitudeMode = qgc::altitudeModeRelative;
      break;
  }
}

// Only a terrain route depends on the firmware: ArduPilot gets the height above the terrain in the
// terrain frame, other firmware an altitude above sea level.
MissionItem waypointItem(const RouteWaypoint& point, const PlannedRoute& route) {
  MissionItem item;
  item.command = mavlink::navWaypoint;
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
        // With height_m 450 and altitude_m 80, the item flies at 450 above sea level but is shown
        // as 80 above the terrain. The lines below must follow placeAt, which sets the absolute
        // mode and shows 450.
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
  // Latitude comes first in the item, while the coordinate holds longitude in x and latitude in y.
  item.params[4] = aimed.y;
  item.params[5] = aimed.x;
  // A non-finite z means that the aimed point has no height of its own.
  if (std::isfinite(aimed.z)) {
    placeAt(item, mavlink::frameGlobal, aimed.z);
  } else if (route.frame == AltitudeFrame::terrain && ardupilot) {
    placeAt(item, mavlink::frameGlobalTerrainAlt, 0.0);
  } else {
    placeAt(item, mavlink::frameGlobalRelativeAlt, 0.0);
  }
  return item;
}

// Treats every trigger other than distance as timed capture, so callers must rule out none first.
MissionItem triggerStart(const PlannedRoute& route) {
  MissionItem start;
  placeAt(start, mavlink::frameMission, 0.0);
  const double distance_m = route.payload.triggerDistance_m;
  if (route.payload.trigger == PayloadTrigger::distance) {
    start.command = mavlink::doSetCamTriggDist;
    start.params[0] = distance_m;
    start.params[2] = 1.0;  // one image at once, at the stripe's first point
  } else {
    start.command = mavlink::imageStartCapture;
    const double speed_mps = route.vehicle.cruiseSpeed_mps;
    // Spacing becomes a time interval at cruise speed: 20 m at 10 m/s gives 2 s. Without a
    // positive speed the interval is 0, which avoids dividing by zero.
    start.params[1] = speed_mps > 0.0 ? distance_m / speed_mps : 0.0;
  }
  return start;
}

// The index of each stripe's first and last action point, in route order.
std::vector<std::pair<std::size_t, std::size_t>> stripeActionSpans(const PlannedRoute& route) {
  // The waypoint count, one past the last index, marks a stripe with no action point yet. A
  // negative stripe count gives no spans.
  std::vector<std::pair<std::size_t, std::size_t>> spans(
      static_cast<std::size_t>(std::max(route.stripeCount, 0)),
      {route.waypoints.size(), route.waypoints.size()});
  for (std::size_t i = 0; i < route.waypoints.size(); ++i) {
    const RouteWaypoint& point = route.waypoints[i];
    if (point.kind != WaypointKind::action || point.stripe < 0 ||
        point.stripe >= route.stripeCount) {
      continue;
    }
    auto& span = spans[static_cast<std::size_t>(point.stripe)];
    // Only the first hit sets the start, while each hit moves the end. Action points of stripe 0
    // at indices 1, 2 and 3 give the span (1, 3).
    if (span.first == route.waypoints.size()) span.first = i;
    span.second = i;
  }
  return spans;
}

}  // namespace

MissionItem releaseOfInterest(const PlannedRoute& route) {
  MissionItem release;
  release.command =
      route.vehicle.firmware == Firmware::ardupilot ? mavlink::doSetRoi : mavlink::doSetRoiNone;
  placeAt(release, mavlink::frameMission, 0.0);  // params all 0: for DO_SET_ROI, mode 0 is "none"
  return release;
}

MissionItem triggerStop(const PlannedRoute& route) {
  MissionItem stop;
  placeAt(stop, mavlink::frameMission, 0.0);
  switch (route.payload.trigger) {
    case PayloadTrigger::distance:
      stop.command = mavlink::doSetCamTriggDist;  // distance 0: stop
      break;
    case PayloadTrigger::capture:
      stop.command = mavlink::imageStopCapture;
      break;
    case PayloadTrigger::none:
      // buildMissionItems does not get here, as it marks no stops when the trigger is none.
      stop.command = 0;
      break;
  }
  return stop;
}

std::vector<MissionItem> buildMissionItems(const PlannedRoute& route) {
  std::vector<MissionItem> items;
  std::vector<bool> startsTrigger(route.waypoints.size(), false);
  std::vector<bool> stopsTrigger(route.waypoints.size(), false);
  if (route.payload.trigger != PayloadTrigger::none) {
    for (const auto& [first, last] : stripeActionSpans(route)) {
      // A stripe without action points has no valid index to mark.
      if (first == route.waypoints.size()) continue;
      startsTrigger[first] = true;
      stopsTrigger[last] = true;
    }
  }
  bool anyAimed = false;
  for (std::size_t i = 0; i < route.waypoints.size(); ++i) {
    const RouteWaypoint& point = route.waypoints[i];
    items.push_back(waypointItem(point, route));
    if (point.isAimed()) {
      items.push_back(regionOfInterest(*point.targetPoint, route));
      anyAimed = true;
    }
    // Start comes before stop, so a stripe with a single action point still gets both in the right
    // order.
    if (startsTrigger[i]) items.push_back(triggerStart(route));
    if (stopsTrigger[i]) items.push_back(triggerStop(route));
  }
  // Aims are not released between points; a single release after the last waypoint ends them.
  if (anyAimed) items.push_back(releaseOfInterest(route));
  return items;
}

// The shared mode is returned only if all items agree: modes 1, 1 and 2 give 0, mixed. An empty
// list counts as relative, which also keeps front() from being called on it.
int planAltitudeMode(const std::vector<MissionItem>& items) {
  if (items.empty()) return qgc::altitudeModeRelative;
  for (const MissionItem& item : items) {
    if (item.altitudeMode != items.front().altitudeMode) return qgc::altitudeModeMixed;
  }
  return items.front().altitudeMode;
}

}  // namespace ribbon::cli
