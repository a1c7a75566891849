/*
 * Writes the route as a QGroundControl plan in JSON, with the mission items as its main content.
 * The shorter overload builds the items itself, while the longer one takes a ready list and reads
 * only vehicle and home from the route. Numbers that may be missing pass through numberOrNull().
 */
#include "QgcPlanWriter.h"

#include "MissionItems.h"

#include <nlohmann/json.hpp>

#include <cmath>

namespace ribbon::cli {
namespace {

using nlohmann::json;

// A default json value is null, so the NaN yaw of a waypoint becomes null in its params.
json numberOrNull(double value) { return std::isfinite(value) ? json(value) : json(); }

}  // namespace

std::string qgcPlanText(const PlannedRoute& route) {
  return qgcPlanText(route, buildMissionItems(route));
}

std::string qgcPlanText(const PlannedRoute& route, const std::vector<MissionItem>& missionItems) {
  // Starts as an array so that an empty list is written as [] and not as null.
  json items = json::array();
  // Ids count from 1 in list order and include the aiming items, so they are not waypoint numbers.
  int jumpId = 1;
  for (const MissionItem& item : missionItems) {
    json params = json::array();
    for (double param : item.params) params.push_back(numberOrNull(param));
    items.push_back({{"type", "SimpleItem"},
                     {"command", item.command},
                     {"frame", item.frame},
                     {"params", std::move(params)},
                     {"autoContinue", item.autoContinue},
                     {"doJumpId", jumpId++},
                     {"AltitudeMode", item.altitudeMode},
                     {"Altitude", item.shownAltitude_m},
                     {"AMSLAltAboveTerrain", numberOrNull(item.amslAboveTerrain_m)}});
  }
  const bool multirotor = route.vehicle.type == VehicleType::multirotor;
  // The plan-wide altitude mode is taken from the same list as the items, which keeps the two
  // consistent. Home is latitude first, the reverse of Coordinate's x and y. The one configured
  // speed serves as both cruise and hover speed.
  const json mission = {
      {"version", 2},
      {"firmwareType", route.vehicle.firmware == Firmware::ardupilot ? mavlink::firmwareArduPilot
                                                                     : mavlink::firmwarePx4},
      {"vehicleType", multirotor ? mavlink::vehicleQuadrotor : mavlink::vehicleFixedWing},
      {"cruiseSpeed", route.vehicle.cruiseSpeed_mps},
      {"hoverSpeed", route.vehicle.cruiseSpeed_mps},
      {"globalPlanAltitudeMode", planAltitudeMode(missionItems)},
      {"plannedHomePosition",
       json::array({route.home.y, route.home.x, numberOrNull(route.home.z)})},
      {"items", std::move(items)}};
  const json plan = {
      {"fileType", "Plan"},
      {"version", 1},
      {"groundStation", "QGroundControl"},
      {"mission", mission},
      {"geoFence", {{"version", 2}, {"polygons", json::array()}, {"circles", json::array()}}},
      {"rallyPoints", {{"version", 2}, {"points", json::array()}}}};
  return plan.dump(4) + "\n";
}

}  // namespace ribbon::cli
