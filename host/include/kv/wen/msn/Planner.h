// Planner: the host's planner base class and planning frame. A handle: copies share the private
// part (result plan, property map, target of the replan in progress) and copy followRoutine.
//
// replan(target, withFeeder, progress) is the frame: it calls the virtual planNormalRoute and
// stores the returned waypoints as the route of result(). When withFeeder is true and the plan
// has a "homePosition", the route is prefixed by planFeederRoute from home to the route start.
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

  Planner();  // a new private part; followRoutine selects doFollowTerrain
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
  virtual Route doFollowLine(const Route& route, double relativeHeight_m, int startIndex,
                             int count, double tolerance_m);
  virtual Route doRotorFollowLine(const Route& route, double relativeHeight_m, int startIndex,
                                  int count, double tolerance_m);
  virtual Route doMonitoringFollowTerrain(const Route& route, double relativeHeight_m,
                                          int startIndex, int count, double tolerance_m);

  // Chooses where the planned route is entered: 0 at its first waypoint (as planned), 1 at its
  // last waypoint (the route flown backwards). Other values: std::out_of_range.
  virtual void switchEnterPointByIndex(int index);

  // Writes the planned route as a GeoJSON FeatureCollection; std::runtime_error naming the path
  // when it cannot be written.
  virtual void saveRouteJSONFile(const CPLString& path);

  qel::PropertyMap& properties();
  const qel::PropertyMap& properties() const;

  // Length in metres from a vertex to the tangent points of a turn of `radius_m` whose legs meet
  // at `includedAngle_deg` (180 straight on gives 0; 0 gives +infinity).
  static double AcutePreTurnTangent(double includedAngle_deg, double radius_m);

  FollowRoutine followRoutine;

 protected:
  // The host's plain route: one waypoint per vertex of the target line.
  virtual std::vector<Waypoint> planNormalRoute(Target& target, ProgressFunc progress);

  // From `from` (a point and the direction it is flown towards: first -> second) to `to` (the
  // first two points of the route): a straight connection, first the point `from.second`, then
  // `to.first`.
  virtual std::vector<Waypoint> planFeederRoute(const CoordinatePair& from,
                                                const CoordinatePair& to);

  // Joins the end of one stripe (current = its last-but-one and last point) to the start of
  // the next (next = its first and second point) when the stripes are too close to turn
  // between: returns an overshoot point beyond the current stripe's end along its last leg and
  // a lead-in point before the next stripe's start along its first leg, each one orbit radius
  // plus margin_m out, so that the turn can be flown between them. With withTurnPoints the arc
  // points of the turn follow those two.
  virtual std::vector<Waypoint> planCornerRoute(const CoordinatePair& current,
                                                const CoordinatePair& next, bool withTurnPoints,
                                                double margin_m);

  // Waypoints along `line` at `height_m`, vertices [startIndex, startIndex + count): reversed
  // when `reverse`, closed back to the first vertex when `closed`.
  virtual std::vector<Waypoint> planFollowRoute(const Geometry& line, double height_m,
                                                int startIndex, int count, bool reverse,
                                                bool closed);

  // The target of the replan in progress (an empty target outside replan).
  const Target& currentTarget() const;

 private:
  std::shared_ptr<PlannerPrivate> d_;
};

}  // namespace kv::wen::msn
