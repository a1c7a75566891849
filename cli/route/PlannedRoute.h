// PlannedRoute: the planned route as ribbon-plan models it and the writers see it, a plain copy
// of the host's Route with each waypoint classified, its stripe known (RouteStripes.h) and its
// altitude for autopilots worked out, and what the later stages add to it: the swaths and their
// coverage (cli/coverage), the mission (cli/mission). Made here from the host's planned route.
#pragma once

#include "input/Settings.h"
#include "route/MissionItem.h"
#include "route/SwathCoverage.h"

#include "kv/wen/qel/Coordinate.h"

#include <cpl_port.h>

#include <limits>
#include <optional>
#include <string>
#include <vector>

namespace kv::wen::msn {
class Route;
class Target;
}  // namespace kv::wen::msn

namespace ribbon::cli {

using kv::wen::qel::Coordinate;

// What a waypoint is, by its properties, in this precedence: "isPreturn" true (a point of a
// pre-turn loop), "isRepetitive" true (the second crossing of a vertex after a loop), an
// "actionType" of 1 or more (an action point), anything else (a plain waypoint, such as the
// points of a corner route between stripes). The points of a feeder leg from home, before the
// route's own first point, are "feeder".
enum class WaypointKind { preturn, repeat, action, waypoint, feeder };
const char* kindName(WaypointKind kind);

// The frame of the exported altitudes: above the take-off point, above mean sea level, or
// above the ground (the route was fitted to an elevation model).
enum class AltitudeFrame { relative, absolute, terrain };
const char* frameName(AltitudeFrame frame);

constexpr double noValue = std::numeric_limits<double>::quiet_NaN();

// The same meridian within [-180, 180] (exactly): stripes offset across the antimeridian, or
// round a pole, come out of the builder beyond it. Non-finite values stay as they are.
double normalLongitude_deg(double longitude_deg);

struct RouteWaypoint {
  double longitude_deg = noValue;
  double latitude_deg = noValue;
  double height_m = noValue;         // above sea level; NaN for a relative route (no following ran)
  double terrainHeight_m = noValue;  // ground height under the point, for a terrain route
  double altitude_m = noValue;       // the altitude autopilots get, in the route's frame
  WaypointKind kind = WaypointKind::waypoint;
  std::optional<int> actionType;
  int motionType = 0;
  int targetPointIndex = -1;
  std::optional<Coordinate> targetPoint;  // where the payload aims, when targetPointIndex >= 0
  int stripe = -1;                        // 0-based stripe in flight order, -1 between stripes
  int targetVertex = -1;  // the target vertex an action or repeat point was made from, else -1
  bool insertedByFollowing = false;  // a plain point a follow operation added to a leg

  bool isAimed() const { return targetPointIndex >= 0 && targetPoint.has_value(); }
};

// The vehicle facts that ground-control missions need.
struct MissionVehicle {
  VehicleType type = VehicleType::fixedWing;
  Firmware firmware = Firmware::px4;
  double cruiseSpeed_mps = 0.0;
  double orbitRadius_m = 0.0;  // a fixed wing's loiter radius
};

// The payload commands ground-control missions carry.
struct MissionPayload {
  PayloadTrigger trigger = PayloadTrigger::none;
  double triggerDistance_m = 0.0;
};

// The mission ground-control files carry (see MissionParts.h), prepared once per route.
struct PreparedMission {
  std::vector<std::vector<MissionItem>> parts;  // in flight order; one part unless split
  int heldItems = 0;                            // items the whole mission needs on the vehicle
  int unmergedHeldItems = 0;  // the same with a waypoint for every route point, however close
  int maxMissionItems = 0;    // the vehicle's mission item limit (vehicle.maxMissionItems)
  MissionShape shape;
  // How far each part's first positioned item lies from home (geodesic), in part order.
  std::vector<double> partStartsFromHome_m;
};

// How the target line was generalised before planning (target.simplify); tolerance 0: not.
struct TargetSimplification {
  double tolerance_m = 0.0;
  int verticesBefore = 0;
  int verticesAfter = 0;
  double largestDeviation_m = 0.0;
};

struct PlannedRoute {
  std::vector<RouteWaypoint> waypoints;
  std::vector<Coordinate> targetLine;  // the target after planning (the planner may reverse it)
  AltitudeFrame frame = AltitudeFrame::relative;
  Coordinate home;  // take-off point: longitude, latitude, altitude above sea level or NaN
  // False when nothing gives the take-off point's height above sea level (no height in
  // plan.homePosition, nor a ground or line height the route knows there): home.z is then 0.
  bool homeHeightKnown = true;
  int stripeCount = 0;  // number of stripes the route flies
  GIntBig featureId = -1;
  MissionVehicle vehicle;
  MissionPayload payload;
  PreparedMission mission;  // empty until prepareMission
  TargetSimplification simplification;
  std::vector<std::string> warnings;     // things to check before flying, one sentence each
  std::vector<Swath> swaths;             // what the payload images; none without payload.fov
  std::optional<LineCoverage> coverage;  // of the target line by the swaths, with payload.fov
  std::optional<LineCoverage> corridorCoverage;  // between the outermost stripes, likewise
  std::string coverageUnmeasured;  // why the coverage was not measured although it could be
  std::string elevationModel;      // plan.elevationModel, the raster of the ground; empty without
};

// Every waypoint has a height (the route was followed); every target vertex has one.
bool routeHasHeights(const PlannedRoute& route);
bool targetHasHeights(const PlannedRoute& route);

// Where the host's route came from: the result of the ribbon builder the planner flew
// (Builder::lastResultOver of the plan's target; null when none is known, and then no point
// belongs to a stripe), and how the host entered it: `feederPoints` points of a feeder leg from
// home before the planner's own first point, which are flown backwards when `reversed`.
struct RouteOrigin {
  const kv::wen::msn::Target* ribbon = nullptr;
  int feederPoints = 0;
  bool reversed = false;
};

// Copies the host's planned route in two steps, so that the host's objects can be released in
// between: copyPlannedRoute copies the route and its stripes, completePlannedRoute finishes the
// copy with the settings. A relative route (no following ran) flies every point at the target's
// relativeHeight above the take-off point: heights the line had are not used. Each point's
// stripe comes from the ribbon (RouteStripes.h). A home position more than 10 km from the
// route's start is warned about. The feeder points fly at the height of the route's own first
// point, over their own terrain height when they carry one (else the first point's).
// PlanningError when the route is empty or has nothing after its feeder leg, names an unknown
// altitude frame, has a point without the height its frame needs, or does not follow the
// ribbon's stripes.
PlannedRoute copyPlannedRoute(const kv::wen::msn::Route& route,
                              const std::vector<Coordinate>& plannedTargetLine, GIntBig featureId,
                              const RouteOrigin& origin = {});
void completePlannedRoute(PlannedRoute& planned, const Settings& settings);

}  // namespace ribbon::cli
