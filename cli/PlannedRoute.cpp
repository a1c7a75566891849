/*
 * Copies the planner's route into the tool's own PlannedRoute, turning loosely typed waypoint
 * properties into plain fields. makePlannedRoute() runs the steps in a fixed order: frame and
 * waypoints are read first, then altitudes are derived and checked, and only then are the home
 * position and the stripes worked out from them. A route that is empty, has an unknown frame or
 * lacks a position or a height its frame needs ends in a PlanningError, so the later steps can
 * rely on those values. The two name functions give the words the writers put into their output.
 */
#include "PlannedRoute.h"

#include "CliError.h"
#include "RouteStripes.h"

#include "kv/wen/msn/Route.h"

#include <cmath>

namespace ribbon::cli {
namespace {

// A property that is present but empty counts as absent, so callers test only for null. The
// pointer refers into the map and must not outlive it.
const kv::wen::qel::Property* findProperty(const kv::wen::qel::PropertyMap& map, const char* key) {
  auto found = map.find(key);
  return found == map.end() || found->second.isEmpty() ? nullptr : &found->second;
}

bool flagSet(const kv::wen::qel::PropertyMap& map, const char* key) {
  const kv::wen::qel::Property* value = findProperty(map, key);
  return value != nullptr && value->getAsBoolean();
}

// The order of the tests sets the priority: a point flagged both isPreturn and isRepetitive is a
// preturn, and either flag wins over an action type.
WaypointKind classify(const kv::wen::qel::PropertyMap& map) {
  if (flagSet(map, "isPreturn")) return WaypointKind::preturn;
  if (flagSet(map, "isRepetitive")) return WaypointKind::repeat;
  const kv::wen::qel::Property* action = findProperty(map, "actionType");
  // An action type of 0 or less leaves a plain waypoint, although copyWaypoint() still stores the
  // number in actionType.
  if (action != nullptr && action->getAsGInt32() >= 1) return WaypointKind::action;
  return WaypointKind::waypoint;
}

AltitudeFrame frameOf(const kv::wen::msn::Route& route) {
  const kv::wen::qel::Property* frame = findProperty(route.properties(), "altitudeFrame");
  const CPLString text = frame != nullptr ? frame->getAsString() : CPLString();
  // No frame given means relative. The comparison is exact, so "Relative" would be rejected below.
  if (text.empty() || text == "relative") return AltitudeFrame::relative;
  if (text == "absolute") return AltitudeFrame::absolute;
  if (text == "terrain") return AltitudeFrame::terrain;
  throw PlanningError("the planned route has an unknown altitude frame \"" + text + "\"");
}

RouteWaypoint copyWaypoint(const kv::wen::msn::Waypoint& waypoint) {
  const kv::wen::qel::PropertyMap& map = waypoint.properties();
  const Coordinate position = waypoint.position();
  RouteWaypoint copy;
  copy.longitude_deg = position.x;
  copy.latitude_deg = position.y;
  copy.height_m = position.z;
  copy.kind = classify(map);
  if (const kv::wen::qel::Property* action = findProperty(map, "actionType")) {
    copy.actionType = action->getAsGInt32();
  }
  if (const kv::wen::qel::Property* motion = findProperty(map, "motionType")) {
    copy.motionType = motion->getAsGInt32();
  }
  if (const kv::wen::qel::Property* terrain = findProperty(map, "terrainHeight")) {
    copy.terrainHeight_m = terrain->getAsDouble();
  }
  const kv::wen::qel::Property* index = findProperty(map, "targetPointIndex");
  const kv::wen::qel::Property* point = findProperty(map, "targetPoint");
  // Index and target are accepted only as a pair: a negative index, a missing point or one without
  // two finite coordinates leaves the waypoint unaimed instead of failing the route.
  if (index != nullptr && index->getAsGInt32() >= 0 && point != nullptr) {
    const std::vector<double> aimed = point->getAsDoubles();
    if (aimed.size() >= 2 && std::isfinite(aimed[0]) && std::isfinite(aimed[1])) {
      copy.targetPointIndex = index->getAsGInt32();
      Coordinate target;
      target.x = aimed[0];
      target.y = aimed[1];
      // A target of two numbers has no height of its own; regionOfInterest() then aims at ground
      // level.
      target.z = aimed.size() > 2 ? aimed[2] : noValue;
      copy.targetPoint = target;
    }
  }
  return copy;
}

// Derives altitude_m, the value in the route's frame, from height_m, and stops at the first
// waypoint that lacks what the frame needs. Needs route.frame to be set already.
void setAltitudes(PlannedRoute& route, double relativeHeight_m) {
  for (std::size_t i = 0; i < route.waypoints.size(); ++i) {
    RouteWaypoint& point = route.waypoints[i];
    const std::string where = "waypoint " + std::to_string(i) + " of the planned route";
    if (!std::isfinite(point.longitude_deg) || !std::isfinite(point.latitude_deg)) {
      throw PlanningError(where + " has no position");
    }
    switch (route.frame) {
      case AltitudeFrame::relative:
        // No follow step ran: a point without a height flies at the target's relative height.
        point.altitude_m = std::isfinite(point.height_m) ? point.height_m : relativeHeight_m;
        break;
      case AltitudeFrame::absolute:
        if (!std::isfinite(point.height_m)) throw PlanningError(where + " has no height");
        point.altitude_m = point.height_m;
        break;
      case AltitudeFrame::terrain:
        if (!std::isfinite(point.height_m) || !std::isfinite(point.terrainHeight_m)) {
          throw PlanningError(where + " has no height or no terrain height");
        }
        // Height above the ground: 450 m above sea level over terrain at 400 m gives 50.
        point.altitude_m = point.height_m - point.terrainHeight_m;
        break;
    }
  }
}

// Where the vehicle takes off: plan.homePosition, else the route's first point. Its altitude
// above sea level is the given one, else the ground height the route knows there.
Coordinate homeOf(const PlannedRoute& route, const Settings& settings) {
  // Valid because makePlannedRoute() has already refused an empty route.
  const RouteWaypoint& first = route.waypoints.front();
  Coordinate home;
  if (auto given = settings.homePosition()) {
    home = *given;
  } else {
    home.x = first.longitude_deg;
    home.y = first.latitude_deg;
  }
  // A finite altitude is kept; otherwise the frame decides where the ground height comes from.
  if (std::isfinite(home.z)) return home;
  if (route.frame == AltitudeFrame::terrain) {
    // Finite at this stage, since setAltitudes() rejects a terrain route in which any point lacks
    // its terrain height.
    home.z = first.terrainHeight_m;
  } else if (route.frame == AltitudeFrame::absolute && !route.targetLine.empty() &&
             std::isfinite(route.targetLine.front().z)) {
    home.z = route.targetLine.front().z;
  } else {
    home.z = 0.0;
  }
  return home;
}

}  // namespace

const char* kindName(WaypointKind kind) {
  switch (kind) {
    case WaypointKind::preturn:
      return "preturn";
    case WaypointKind::repeat:
      return "repeat";
    case WaypointKind::action:
      return "action";
    case WaypointKind::waypoint:
      return "waypoint";
  }
  // Reached only for a value outside the enumeration. Leaving out a default label lets compilers
  // warn when a new kind is not handled above.
  return "waypoint";
}

const char* frameName(AltitudeFrame frame) {
  switch (frame) {
    case AltitudeFrame::relative:
      return "relative";
    case AltitudeFrame::absolute:
      return "absolute";
    case AltitudeFrame::terrain:
      return "terrain";
  }
  return "relative";
}

PlannedRoute makePlannedRoute(const kv::wen::msn::Route& route,
                              const std::vector<Coordinate>& plannedTargetLine,
                              const Settings& settings, GIntBig featureId) {
  // Checked first because homeOf() reads the first waypoint without testing for one.
  if (route.count() == 0) throw PlanningError("the planner returned an empty route");
  PlannedRoute planned;
  planned.featureId = featureId;
  planned.targetLine = plannedTargetLine;
  planned.frame = frameOf(route);
  for (int i = 0; i < route.count(); ++i) planned.waypoints.push_back(copyWaypoint(route.at(i)));
  // Must come before homeOf() and assignStripes(): it guarantees finite positions for both and, on
  // terrain routes, the ground height that homeOf() uses.
  setAltitudes(planned, settings.relativeHeight_m());
  planned.home = homeOf(planned, settings);
  // Writes the stripe into each waypoint in place and depends on the kinds that copyWaypoint() has
  // set.
  planned.stripeCount = assignStripes(planned.waypoints, planned.targetLine,
                                      settings.plannedStripeCount(), settings.stripeSeparation_m());
  planned.vehicle.type = settings.vehicleType();
  planned.vehicle.firmware = settings.firmware();
  planned.vehicle.cruiseSpeed_mps = settings.cruiseSpeed_mps();
  return planned;
}

}  // namespace ribbon::cli
