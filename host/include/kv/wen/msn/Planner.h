// Planner: the host's planner base class and planning frame. A handle: copies share the private
// part (result plan, property map, target of the replan in progress) and copy followRoutine.
//
// replan(target, withFeeder, progress) is the frame, in this order:
//   1. currentTarget() refers to `target` until replan returns (also by exception);
//   2. a set progress callback is called with (0.0, "Planning route", nullptr); when it
//      returns 0 the planning is cancelled and replan returns with result() unchanged;
//   3. the virtual planNormalRoute(target, progress) gives the route's waypoints;
//   4. the route of result() becomes a new Route sharing those waypoints, reversed when entry
//      point 1 is selected (switchEnterPointByIndex). Its altitudeFrame is that of the first
//      planned waypoint's "altitudeFrame" property when it has one, else "relative";
//   5. when withFeeder is true, the route is not empty and the plan has a "homePosition", the
//      route is prefixed by planFeederRoute from home (as both points of `from`) to the route's
//      first two points (the first twice for a route of one point); feeder points at the
//      route's first position are dropped, that point being the route's own;
//   6. a set progress callback is called with (1.0, "Route planned", nullptr).
// An empty progress callback is never called. A "homePosition" of fewer than two reals:
// std::invalid_argument. Exceptions from planNormalRoute pass through; result() then keeps its
// previous route.
#pragma once

#include "kv/wen/HostExport.h"
#include "kv/wen/msn/Mission.h"
#include "kv/wen/msn/Progress.h"
#include "kv/wen/msn/Route.h"
#include "kv/wen/msn/Target.h"
#include "kv/wen/qel/Property.h"

#include <cpl_string.h>

#include <memory>
#include <utility>
#include <vector>

namespace kv::wen::msn {

struct PlannerPrivate;

class KV_MSN_API Planner {
 public:
  // A follow operation: (route, relativeHeight_m, startIndex, count, tolerance_m) -> route.
  using FollowRoutine = Route (Planner::*)(const Route&, double, int, int, double);
  using CoordinatePair = std::pair<Coordinate, Coordinate>;

  Planner();  // a new private part; followRoutine selects &Planner::doFollowTerrain
  Planner(const Planner& other);
  Planner& operator=(const Planner& other);
  virtual ~Planner();

  virtual Plan result() const;
  virtual Plan& result();

  virtual Planner& replan(Target& target, bool withFeeder, ProgressFunc progress);

  // Follow operations. Each fits the heights of the stretch of waypoints [startIndex,
  // startIndex + count) of `route` to what it follows, keeping relativeHeight_m (metres,
  // finite) above it; tolerance_m (metres, >= 0, +infinity allowed) is the height error it may
  // leave. The result is a new Route of new waypoints; the input route and its waypoints are
  // neither changed nor shared. Waypoints outside the stretch are copied unchanged. Waypoints
  // of the stretch are copied with their entity type, property map, shape and features (an
  // action point stays one), with their z set and their "altitudeFrame" property set to the
  // frame of the result (Route.h); points that an operation adds are plain waypoints
  // ("ENT_Waypoint", default settings, the time tag interpolated along the leg). The returned
  // route copies the input route's property map and, when count > 0, takes the result's frame
  // as its altitudeFrame. Whatever count is: std::out_of_range naming the stretch when it is
  // not inside the route; std::invalid_argument for a relative height that is not finite, a
  // NaN or negative tolerance, a waypoint of the stretch without a valid position, and the
  // missing inputs named below.
  //
  // The three terrain operations read the ground from the raster named by result()'s plan
  // setting "elevationModel" (Mission.h): std::invalid_argument naming the key when it is not
  // set; std::runtime_error naming the file when it does not open, and naming the point
  // (lon, lat) and the file where a height is needed outside the raster or over no-data. The
  // frame is "terrain": z is above mean sea level and every waypoint of the stretch carries
  // "terrainHeight", the ground height under it in metres. Legs between waypoints of the
  // stretch are checked at points along their geodesic half a pixel of the raster apart; no
  // point is ever put below its ground + relativeHeight_m.

  // Fixed-wing terrain following. Each waypoint flies at ground + relativeHeight_m and legs are
  // straight climbs or descents. Where the required height at a point along a leg departs from
  // the leg's line by more than tolerance_m, up or down, the point of largest departure becomes
  // a new waypoint at its required height and both halves are checked again, so that in the
  // end every checked point is within the tolerance of its required height.
  virtual Route doFollowTerrain(const Route& route, double relativeHeight_m, int startIndex,
                                int count, double tolerance_m);
  // Rotorcraft terrain following: level flight with vertical steps. The stretch (waypoints and
  // checked points in flight order) is cut into the fewest runs whose required heights
  // (ground + relativeHeight_m) span at most tolerance_m; each run, its waypoints included, is
  // flown level at its highest required height, so every checked point is within [required,
  // required + tolerance_m]. Between runs the rotorcraft climbs on the spot before rising
  // ground (at the last point of the lower run) or descends on the spot after falling ground
  // (at the first point of the lower run): two waypoints at one position, where a waypoint of
  // the route keeps the level of its own run and an added one holds the other level.
  virtual Route doRotorFollowTerrain(const Route& route, double relativeHeight_m, int startIndex,
                                     int count, double tolerance_m);
  // Line following along the line of currentTarget(), the target of the replan in progress.
  // When a vertex of the line has a height (finite z), each waypoint of the stretch flies at
  // relativeHeight_m above the line's height at the point of the line geodesically nearest to
  // it (interpolated along that segment), frame "absolute"; vertices without a height take one
  // interpolated by distance along the line between the nearest ones that have one (beyond the
  // first or last of those, its height). When no vertex has a height, the stretch flies at
  // relativeHeight_m in the frame "relative". No points are added and tolerance_m is only
  // checked. std::invalid_argument when the target line is empty (as it is outside a replan).
  // The nearest points come from a bounding-box tree over the line: a waypoint costs about
  // log(line size), not the whole line.
  virtual Route doFollowLine(const Route& route, double relativeHeight_m, int startIndex, int count,
                             double tolerance_m);
  // Rotorcraft line following: the required heights of doFollowLine (the frame likewise),
  // flown level with vertical steps as in doRotorFollowTerrain with the waypoints as the only
  // points: consecutive waypoints whose required heights span at most tolerance_m share one
  // level, the highest of theirs.
  virtual Route doRotorFollowLine(const Route& route, double relativeHeight_m, int startIndex,
                                  int count, double tolerance_m);
  // Monitoring terrain following: the whole stretch at one height, relativeHeight_m above the
  // highest ground under its waypoints and checked points, for a steady platform and payload
  // geometry. No points are added and tolerance_m is only checked.
  virtual Route doMonitoringFollowTerrain(const Route& route, double relativeHeight_m,
                                          int startIndex, int count, double tolerance_m);

  // Chooses where the planned route is entered: 0 at its first waypoint (as planned), 1 at its
  // last waypoint (the route flown backwards). Other values: std::out_of_range. The choice
  // holds for every later replan and, when a route has been planned, rebuilds result()'s
  // route from it at once (the feeder, if any, then leads to the new first point).
  virtual void switchEnterPointByIndex(int index);

  // Writes the route of result() as a GeoJSON FeatureCollection: one Point feature per waypoint
  // (coordinates [x, y] or [x, y, z] when z is a number; properties "seq", the position in the
  // route from 0, and "motionType" and "actionType" where the waypoint has them), then one
  // LineString feature through all waypoints with property "altitudeFrame". The file is written
  // beside `path` and renamed into place, replacing an old one. std::runtime_error naming the
  // path when it cannot be written.
  virtual void saveRouteJSONFile(const CPLString& path);

  qel::PropertyMap& properties();
  const qel::PropertyMap& properties() const;

  // Length in metres from a vertex to the tangent points of a turn of `radius_m` whose legs meet
  // at `includedAngle_deg`: radius_m / tan(includedAngle_deg / 2). 180 (straight on) gives 0
  // exactly, 0 gives +infinity, a NaN argument gives NaN; angles outside [0, 180] get the
  // formula's value.
  static double AcutePreTurnTangent(double includedAngle_deg, double radius_m);

  // The follow operation applied to a finished route; &Planner::doFollowTerrain in a new
  // planner. Set it to any of the five follow operations (calls dispatch virtually).
  FollowRoutine followRoutine;

 protected:
  // The host's plain route: one waypoint per vertex of the target line, with that vertex's x,
  // y and w and z the target's "relativeHeight" (0 when it has none); the target is only read.
  virtual std::vector<Waypoint> planNormalRoute(Target& target, ProgressFunc progress);

  // From `from` (a point and the direction it is flown towards: first -> second) to `to` (the
  // first two points of the route): a straight connection of two waypoints, first at
  // `from.second`, then at `to.first`.
  virtual std::vector<Waypoint> planFeederRoute(const CoordinatePair& from,
                                                const CoordinatePair& to);

  // Joins the end of one stripe (current = its last-but-one and last point) to the start of
  // the next (next = its first and second point) when the stripes are too close to turn
  // between: returns an overshoot point beyond the current stripe's end along its last leg and
  // a lead-in point before the next stripe's start along its first leg, each one orbit radius
  // plus margin_m out, so that the turn can be flown between them. With withTurnPoints three
  // points of the half circle over the chord overshoot -> lead-in, bulging on beyond the
  // current stripe's end, follow those two in flight order (none when the two coincide).
  // Always at least two waypoints. The orbit radius is result()'s performer's vehicle's
  // orbitRadius; missing, NaN or negative counts as 0, as does a non-finite margin_m. A leg of
  // no length has the bearing 0 (north). Heights: the overshoot has current.second's z, the
  // lead-in next.first's z, arc points go linearly between them.
  virtual std::vector<Waypoint> planCornerRoute(const CoordinatePair& current,
                                                const CoordinatePair& next, bool withTurnPoints,
                                                double margin_m);

  // Waypoints along `line` at `height_m`, vertices [startIndex, startIndex + count): reversed
  // when `reverse`, closed by repeating the first waypoint when `closed` (and count > 0).
  // std::out_of_range when the range is not inside the line.
  virtual std::vector<Waypoint> planFollowRoute(const Geometry& line, double height_m,
                                                int startIndex, int count, bool reverse,
                                                bool closed);

  // The target of the replan in progress (an empty target outside replan).
  const Target& currentTarget() const;

 private:
  // Rebuilds result()'s route from the last planned waypoints (replan steps 4 and 5).
  void storePlannedRoute();

  std::shared_ptr<PlannerPrivate> d_;
};

}  // namespace kv::wen::msn
