/*
 * Copies the host's planned route into plain data and works out what the writers need from it.
 * copyPlannedRoute comes first: it classifies each waypoint, marks the feeder leg and has the
 * stripes assigned. completePlannedRoute then needs only that copy and the settings: it derives
 * the altitudes and the home position, checks home against the route's start, and fills in vehicle
 * and payload. Routes that cannot be flown as planned end in a PlanningError, while doubtful ones
 * only gain a warning.
 */
#include "route/PlannedRoute.h"

#include "base/CliError.h"
#include "base/Geodesy.h"
#include "route/RouteStripes.h"

#include "ribbon/WaypointMarks.h"

#include "kv/wen/msn/Route.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace ribbon::cli {
namespace {

// The waypoint properties the copy reads, made once: a key looked up as text would be made
// anew for every lookup of every point, some too long to be made without allocating.
struct WaypointKeys {
  const CPLString isPreturn{kPreturnMark};
  const CPLString isRepetitive{kRepetitiveMark};
  const CPLString actionType{"actionType"};
  const CPLString motionType{"motionType"};
  const CPLString terrainHeight{"terrainHeight"};
  const CPLString targetPointIndex{"targetPointIndex"};
  const CPLString targetPoint{"targetPoint"};
  const CPLString altitudeFrame{"altitudeFrame"};
};

// Built at the first call and shared by all later ones.
const WaypointKeys& waypointKeys() {
  static const WaypointKeys keys;
  return keys;
}

// A property that is present but empty counts as missing, so callers test only for null. The
// result points into `map` and is good only as long as the map is.
const kv::wen::qel::Property* findProperty(const kv::wen::qel::PropertyMap& map,
                                           const CPLString& key) {
  auto found = map.find(key);
  return found == map.end() || found->second.isEmpty() ? nullptr : &found->second;
}

bool flagSet(const kv::wen::qel::PropertyMap& map, const CPLString& key) {
  const kv::wen::qel::Property* value = findProperty(map, key);
  return value != nullptr && value->getAsBoolean();
}

// The marks are tested before the action, so a pre-turn point that also carries an action type
// stays a pre-turn point. An action type of 0 makes no action point.
WaypointKind classify(const kv::wen::qel::PropertyMap& map, const kv::wen::qel::Property* action) {
  const WaypointKeys& keys = waypointKeys();
  if (flagSet(map, keys.isPreturn)) return WaypointKind::preturn;
  if (flagSet(map, keys.isRepetitive)) return WaypointKind::repeat;
  if (action != nullptr && action->getAsGInt32() >= 1) return WaypointKind::action;
  return WaypointKind::waypoint;
}

// A route that names no frame is relative. An unknown name is refused, since the heights would
// otherwise be read against the wrong reference.
AltitudeFrame frameOf(const kv::wen::msn::Route& route) {
  const kv::wen::qel::Property* frame =
      findProperty(route.properties(), waypointKeys().altitudeFrame);
  const CPLString text = frame != nullptr ? frame->getAsString() : CPLString();
  if (text.empty() || text == "relative") return AltitudeFrame::relative;
  if (text == "absolute") return AltitudeFrame::absolute;
  if (text == "terrain") return AltitudeFrame::terrain;
  throw PlanningError("the planned route has an unknown altitude frame \"" + text + "\"");
}

// Missing properties leave the defaults of RouteWaypoint in place: NaN for the terrain height, no
// action type, a target index of -1.
RouteWaypoint copyWaypoint(const kv::wen::msn::Waypoint& waypoint) {
  const WaypointKeys& keys = waypointKeys();
  const kv::wen::qel::PropertyMap& map = waypoint.properties();
  const Coordinate position = waypoint.position();
  const kv::wen::qel::Property* action = findProperty(map, keys.actionType);
  RouteWaypoint copy;
  copy.longitude_deg = normalLongitude_deg(position.x);
  copy.latitude_deg = position.y;
  copy.height_m = position.z;
  // Needed before the insertion test below, which applies to plain waypoints only.
  copy.kind = classify(map, action);
  // A follow operation adds plain waypoints and marks every point it fitted with its frame.
  copy.insertedByFollowing = copy.kind == WaypointKind::waypoint &&
                             waypoint.entityType() == "ENT_Waypoint" &&
                             findProperty(map, keys.altitudeFrame) != nullptr;
  if (action != nullptr) copy.actionType = action->getAsGInt32();
  if (const kv::wen::qel::Property* motion = findProperty(map, keys.motionType)) {
    copy.motionType = motion->getAsGInt32();
  }
  if (const kv::wen::qel::Property* terrain = findProperty(map, keys.terrainHeight)) {
    copy.terrainHeight_m = terrain->getAsDouble();
  }
  // A negative index means that the point is not aimed, and a target point stored beside it is
  // then ignored.
  const kv::wen::qel::Property* index = findProperty(map, keys.targetPointIndex);
  const kv::wen::qel::Property* point =
      index != nullptr && index->getAsGInt32() >= 0 ? findProperty(map, keys.targetPoint) : nullptr;
  if (point != nullptr) {
    const std::vector<double> aimed = point->getAsDoubles();
    // Longitude and latitude must both be there and finite; otherwise index and target both stay
    // unset, so the two never disagree. The height is optional: [200, 45] gives longitude -160,
    // latitude 45 and a NaN height.
    if (aimed.size() >= 2 && std::isfinite(aimed[0]) && std::isfinite(aimed[1])) {
      copy.targetPointIndex = index->getAsGInt32();
      Coordinate target;
      target.x = normalLongitude_deg(aimed[0]);
      target.y = aimed[1];
      target.z = aimed.size() > 2 ? aimed[2] : noValue;
      copy.targetPoint = target;
    }
  }
  return copy;
}

// Gives every point the altitude for its frame, or throws at the first point that lacks what the
// frame needs. The feeder points must have been given their heights before (markFeeder), or they
// could be refused here.
void setAltitudes(PlannedRoute& route, double relativeHeight_m) {
  for (std::size_t i = 0; i < route.waypoints.size(); ++i) {
    RouteWaypoint& point = route.waypoints[i];
    // A lambda, so that the text is made only when an error is thrown.
    const auto where = [i] { return "waypoint " + std::to_string(i) + " of the planned route"; };
    if (!std::isfinite(point.longitude_deg) || !std::isfinite(point.latitude_deg)) {
      throw PlanningError(where() + " has no position");
    }
    switch (route.frame) {
      case AltitudeFrame::relative:
        // No follow step ran: any z is the target line's own, not a height to fly at.
        point.height_m = noValue;
        // The same for every point, whatever the ground does below.
        point.altitude_m = relativeHeight_m;
        break;
      case AltitudeFrame::absolute:
        if (!std::isfinite(point.height_m)) throw PlanningError(where() + " has no height");
        point.altitude_m = point.height_m;
        break;
      case AltitudeFrame::terrain:
        if (!std::isfinite(point.height_m) || !std::isfinite(point.terrainHeight_m)) {
          throw PlanningError(where() + " has no height or no terrain height");
        }
        // Above the ground: a point at 520 m over ground at 400 m gets 120 m.
        point.altitude_m = point.height_m - point.terrainHeight_m;
        break;
    }
  }
}

// Where the vehicle takes off: plan.homePosition, else the route's first point. Its altitude
// above sea level is the given one, else the ground height the route knows there; failing both,
// 0 and not known.
void setHome(PlannedRoute& route, const Settings& settings) {
  // copyPlannedRoute refuses an empty route, so there is a first point. With a feeder leg it is
  // the leg's first point.
  const RouteWaypoint& first = route.waypoints.front();
  Coordinate home;
  if (auto given = settings.homePosition()) {
    home = *given;
  } else {
    home.x = first.longitude_deg;
    home.y = first.latitude_deg;
  }
  // A height given with the home position is kept; only a missing one is looked up.
  if (!std::isfinite(home.z)) {
    if (route.frame == AltitudeFrame::terrain) {
      // Finite by now, because setAltitudes refuses a terrain route with a point that lacks it. It
      // is the ground under the first point, also when home was given elsewhere.
      home.z = first.terrainHeight_m;
    } else if (route.frame == AltitudeFrame::absolute && !route.targetLine.empty()) {
      // Takes the height of the line's first vertex for the ground. A relative route has no such
      // source and leaves the height unknown.
      home.z = route.targetLine.front().z;
    }
  }
  // Recorded before the 0 is filled in, which could not be told from a home at sea level
  // afterwards.
  route.homeHeightKnown = std::isfinite(home.z);
  if (!route.homeHeightKnown) home.z = 0.0;
  route.home = home;
}

// The first `feederPoints` points are the feeder leg from home: they fly at the height of the
// route's own first point.
void markFeeder(PlannedRoute& planned, int feederPoints) {
  // A negative count is taken as 0; cast directly, it would become a huge index.
  const auto feeders = static_cast<std::size_t>(std::max(feederPoints, 0));
  // Also keeps the index `feeders`, read in the loop, inside the route: of 5 points, at most 4 can
  // be feeders.
  if (feeders >= planned.waypoints.size()) {
    throw PlanningError("the planned route has no point after its feeder leg");
  }
  for (std::size_t i = 0; i < feeders; ++i) {
    RouteWaypoint& point = planned.waypoints[i];
    // Replaces the kind from the properties. completePlannedRoute later finds the leg again by
    // this kind alone.
    point.kind = WaypointKind::feeder;
    point.insertedByFollowing = false;
    // The height above sea level is copied, not the one above the ground: with a start at 520 m
    // over ground at 400 m, a feeder point over ground at 450 m gets an altitude of 70 m, not 120
    // m.
    point.height_m = planned.waypoints[feeders].height_m;
    // Its own ground where the elevation model gave it, else the start's.
    if (!std::isfinite(point.terrainHeight_m)) {
      point.terrainHeight_m = planned.waypoints[feeders].terrainHeight_m;
    }
  }
}

// Homes farther from the route's start are worth a second look: PX4 does not start such a
// mission, and much farther it is most likely a typing slip, such as longitude and latitude
// swapped.
constexpr double farHome_m = px4FirstWaypointLimit_m;

// `firstRoutePoint`: the index of the route's first point after the feeder leg, which begins
// over home.
void checkHome(PlannedRoute& route, const Settings& settings, std::size_t firstRoutePoint) {
  // Without a given home the route's own first point serves as home, and there is no typed
  // position to doubt.
  if (!settings.homePosition()) return;
  const RouteWaypoint& start = route.waypoints.at(firstRoutePoint);
  // The distance function takes latitude before longitude, while home holds longitude in x and
  // latitude in y.
  const double distance_m =
      geodesy::exactDistance_m(route.home.y, route.home.x, start.latitude_deg, start.longitude_deg);
  if (distance_m <= farHome_m) return;
  char text[256];
  std::snprintf(text, sizeof text,
                "plan.homePosition [%.6g, %.6g] is %.1f km from the route's start, more than "
                "the 10 km PX4 accepts; it is [longitude, latitude]: are the two swapped?",
                route.home.x, route.home.y, distance_m / 1000.0);
  route.warnings.emplace_back(text);
}

}  // namespace

// A value outside the enumeration reads as a plain waypoint.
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
    case WaypointKind::feeder:
      return "feeder";
  }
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

// 190 becomes -170 and -190 becomes 170. Values already in range return early, so 180 stays 180
// and does not turn into -180.
double normalLongitude_deg(double longitude_deg) {
  if (!std::isfinite(longitude_deg) || std::abs(longitude_deg) <= 180.0) return longitude_deg;
  return std::remainder(longitude_deg, 360.0);  // exact, within [-180, 180]
}

// True for a route without points as well, as all_of is for an empty range; the same holds for an
// empty target line below.
bool routeHasHeights(const PlannedRoute& route) {
  return std::all_of(route.waypoints.begin(), route.waypoints.end(),
                     [](const RouteWaypoint& point) { return std::isfinite(point.height_m); });
}

bool targetHasHeights(const PlannedRoute& route) {
  return std::all_of(route.targetLine.begin(), route.targetLine.end(),
                     [](const Coordinate& vertex) { return std::isfinite(vertex.z); });
}

PlannedRoute copyPlannedRoute(const kv::wen::msn::Route& route,
                              const std::vector<Coordinate>& plannedTargetLine, GIntBig featureId,
                              const RouteOrigin& origin) {
  if (route.count() == 0) throw PlanningError("the planner returned an empty route");
  PlannedRoute planned;
  planned.featureId = featureId;
  planned.targetLine = plannedTargetLine;
  // Only the copy is normalised; assignStripes below gets the line as it was planned.
  for (Coordinate& vertex : planned.targetLine) vertex.x = normalLongitude_deg(vertex.x);
  planned.frame = frameOf(route);
  planned.waypoints.reserve(static_cast<std::size_t>(route.count()));
  for (int i = 0; i < route.count(); ++i) planned.waypoints.push_back(copyWaypoint(route.at(i)));
  // Before the stripes are assigned, so that assignStripes already finds the feeder points marked.
  markFeeder(planned, origin.feederPoints);
  // Without a ribbon every point keeps stripe -1 and the stripe count stays 0.
  if (origin.ribbon != nullptr) {
    planned.stripeCount =
        assignStripes(planned.waypoints, *origin.ribbon, plannedTargetLine, origin.reversed);
  }
  return planned;
}

// The order matters: setAltitudes checks the heights that setHome may use, and checkHome measures
// from the home that setHome stores.
void completePlannedRoute(PlannedRoute& planned, const Settings& settings) {
  setAltitudes(planned, settings.relativeHeight_m());
  setHome(planned, settings);
  // The feeder points are the leading ones, so their count is also the index of the route's own
  // first point.
  const auto feeders = static_cast<std::size_t>(
      std::count_if(planned.waypoints.begin(), planned.waypoints.end(),
                    [](const RouteWaypoint& point) { return point.kind == WaypointKind::feeder; }));
  checkHome(planned, settings, feeders);
  if (feeders > 0 && planned.frame == AltitudeFrame::terrain) {
    planned.warnings.emplace_back(
        "the feeder leg from home flies at the height of the route's first point and is not "
        "fitted to the terrain: check its clearance");
  }
  // Until here the vehicle holds its defaults, PX4 among them. prepareMission counts items by this
  // firmware, so it must run after this function.
  planned.vehicle.type = settings.vehicleType();
  planned.vehicle.firmware = settings.firmware();
  planned.vehicle.cruiseSpeed_mps = settings.cruiseSpeed_mps();
  planned.vehicle.orbitRadius_m = settings.orbitRadius_m();
  planned.payload.trigger = settings.trigger();
  planned.payload.triggerDistance_m = settings.triggerDistance_m();
  if (const Settings::Value* model = settings.find("plan.elevationModel")) {
    planned.elevationModel = std::get<std::string>(*model);
  }
}

}  // namespace ribbon::cli
