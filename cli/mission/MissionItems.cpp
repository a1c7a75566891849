#include "mission/MissionItems.h"

#include "base/Geodesy.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <optional>
#include <utility>

namespace ribbon::cli {
namespace {

// A fixed wing's climb pitch on take-off: a common, moderate climb.
constexpr double takeoffPitch_deg = 15.0;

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
      item.altitudeMode = qgc::altitudeModeRelative;
      break;
  }
}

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
    start.params[1] = speed_mps > 0.0 ? distance_m / speed_mps : 0.0;
  }
  return start;
}

// The index of each stripe's first and last action point, in route order.
std::vector<std::pair<std::size_t, std::size_t>> stripeActionSpans(const PlannedRoute& route) {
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
    if (span.first == route.waypoints.size()) span.first = i;
    span.second = i;
  }
  return spans;
}

// The run of route points from `first` that lie within samePlace_m of it (in position and
// altitude): its end.
std::size_t samePlaceEnd(const std::vector<RouteWaypoint>& points, std::size_t first) {
  const RouteWaypoint& anchor = points[first];
  std::size_t end = first + 1;
  for (; end < points.size(); ++end) {
    const RouteWaypoint& point = points[end];
    // A millionth of a degree (about 11 cm of latitude, or of longitude times the cosine of the
    // latitude) is well beyond a centimetre: most legs need no geodesic to tell.
    constexpr double clearlyApart_deg = 1e-6;
    const double eastward_deg = std::remainder(point.longitude_deg - anchor.longitude_deg, 360.0) *
                                std::cos(anchor.latitude_deg * std::numbers::pi / 180.0);
    if (std::abs(point.latitude_deg - anchor.latitude_deg) > clearlyApart_deg ||
        std::abs(eastward_deg) > clearlyApart_deg) {
      break;
    }
    const double apart_m = geodesy::exactDistance_m(anchor.latitude_deg, anchor.longitude_deg,
                                                    point.latitude_deg, point.longitude_deg);
    if (std::hypot(apart_m, point.altitude_m - anchor.altitude_m) >= samePlace_m) break;
  }
  return end;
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
      stop.command = 0;
      break;
  }
  return stop;
}

MissionBody missionBody(const PlannedRoute& route) {
  MissionBody body;
  const std::vector<RouteWaypoint>& points = route.waypoints;
  std::vector<bool> startsTrigger(points.size(), false);
  std::vector<bool> stopsTrigger(points.size(), false);
  if (route.payload.trigger != PayloadTrigger::none) {
    for (const auto& [first, last] : stripeActionSpans(route)) {
      if (first == points.size()) continue;
      startsTrigger[first] = true;
      stopsTrigger[last] = true;
    }
  }
  // At most a waypoint and a region of interest per point and a trigger start and stop per
  // stripe, and room for the items wholeMission puts around the body, so that neither moves
  // the items again.
  const auto aimedPoints = static_cast<std::size_t>(std::count_if(
      points.begin(), points.end(), [](const RouteWaypoint& point) { return point.isAimed(); }));
  body.items.reserve(points.size() + aimedPoints +
                     2 * static_cast<std::size_t>(std::max(route.stripeCount, 0)) +
                     aroundBodyItems);
  for (std::size_t first = 0; first < points.size();) {
    const std::size_t end = samePlaceEnd(points, first);
    body.items.push_back(waypointItem(points[first], route));
    std::size_t merged = end - first - 1;  // waypoints and regions of interest left out
    const RouteWaypoint* aimed = nullptr;
    for (std::size_t i = first; i < end; ++i) {
      if (!points[i].isAimed()) continue;
      if (aimed != nullptr) ++merged;
      aimed = &points[i];
    }
    if (aimed != nullptr) body.items.push_back(regionOfInterest(*aimed->targetPoint, route));
    for (std::size_t i = first; i < end; ++i) {
      if (startsTrigger[i]) body.items.push_back(triggerStart(route));
      if (stopsTrigger[i]) body.items.push_back(triggerStop(route));
    }
    body.unmergedItems += merged;
    first = end;
  }
  body.unmergedItems += body.items.size();
  return body;
}
MissionItem cruiseSpeed(const PlannedRoute& route) {
  MissionItem speed;
  speed.command = mavlink::doChangeSpeed;
  placeAt(speed, mavlink::frameMission, 0.0);
  speed.params[0] = route.vehicle.type == VehicleType::fixedWing ? mavlink::speedTypeAirspeed
                                                                 : mavlink::speedTypeGroundSpeed;
  speed.params[1] = route.vehicle.cruiseSpeed_mps;
  speed.params[2] = -1.0;  // throttle unchanged
  return speed;
}

std::vector<MissionItem> missionStart(const PlannedRoute& route, bool airborne) {
  std::vector<MissionItem> start;
  if (!airborne && !route.waypoints.empty()) {
    // Over home, up to where the route begins, in the frame it is flown in; a terrain route
    // climbs to its start's height above sea level: above home for ArduPilot, which takes off
    // to a height above home, and above sea level for PX4.
    const RouteWaypoint& first = route.waypoints.front();
    MissionItem takeoff = waypointItem(first, route);
    takeoff.command = mavlink::navTakeoff;
    takeoff.params[0] = route.vehicle.type == VehicleType::fixedWing ? takeoffPitch_deg : 0.0;
    takeoff.params[4] = route.home.y;
    takeoff.params[5] = route.home.x;
    if (route.frame == AltitudeFrame::terrain) {
      if (route.vehicle.firmware == Firmware::ardupilot) {
        placeAt(takeoff, mavlink::frameGlobalRelativeAlt, first.height_m - route.home.z);
      } else {
        placeAt(takeoff, mavlink::frameGlobal, first.height_m);
        takeoff.amslAboveTerrain_m = noValue;
      }
    }
    start.push_back(takeoff);
  }
  start.push_back(cruiseSpeed(route));
  return start;
}

MissionItem loiterAt(const PlannedRoute& route, const MissionItem& at) {
  MissionItem loiter = at;
  loiter.command = mavlink::navLoiterUnlimited;
  loiter.params[0] = 0.0;
  loiter.params[1] = 0.0;
  loiter.params[2] =
      route.vehicle.type == VehicleType::fixedWing ? route.vehicle.orbitRadius_m : 0.0;
  loiter.params[3] = noValue;
  return loiter;
}

std::vector<MissionItem> missionEnd(const PlannedRoute& route, MissionEnd end,
                                    const MissionItem& last) {
  switch (end) {
    case MissionEnd::returnToLaunch: {
      MissionItem back;
      back.command = mavlink::navReturnToLaunch;
      placeAt(back, mavlink::frameMission, 0.0);
      return {back};
    }
    case MissionEnd::loiter:
      return {loiterAt(route, last)};
    case MissionEnd::land: {
      MissionItem land;
      land.command = mavlink::navLand;
      land.params = {0.0, 0.0, 0.0, noValue, route.home.y, route.home.x, 0.0};
      placeAt(land, mavlink::frameGlobalRelativeAlt, 0.0);  // on home's ground
      return {land};
    }
    case MissionEnd::none:
      break;
  }
  return {};
}

int planAltitudeMode(const std::vector<MissionItem>& items) {
  std::optional<int> shared;
  for (const MissionItem& item : items) {
    if (!item.hasPosition()) continue;
    if (shared && *shared != item.altitudeMode) return qgc::altitudeModeMixed;
    shared = item.altitudeMode;
  }
  return shared.value_or(qgc::altitudeModeRelative);
}

}  // namespace ribbon::cli
