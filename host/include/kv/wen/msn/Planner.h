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

  // Follow operations, applied to waypoints [startIndex, startIndex + count) of the route (the
  // rest is copied unchanged). See FollowOperations.h for what each one computes.
  virtual Route doFollowTerrain(const Route& route, double relativeHeight_m, int startIndex,
                                int count, double tolerance_m);
  virtual Route doRotorFollowTerrain(const Route& route, double relativeHeight_m, int startIndex,
                                     int count, double tolerance_m);
  virtual Route doFollowLine(const Route& route, double relativeHeight_m, int startIndex, int count,
                             double tolerance_m);
  virtual Route doRotorFollowLine(const Route& route, double relativeHeight_m, int startIndex,
                                  int count, double tolerance_m);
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
