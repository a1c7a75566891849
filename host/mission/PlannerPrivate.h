// The private part shared by copies of one Planner (see Planner.h). Internal to the mission
// library.
#pragma once

#include "kv/wen/msn/Planner.h"

#include <vector>

namespace kv::wen::msn {

struct PlannerPrivate {
  Plan result;
  qel::PropertyMap properties;

  // The caller's target while a replan runs on this planner, else null.
  const Target* activeTarget = nullptr;
  // What currentTarget() gives outside a replan.
  Target idleTarget;

  // The last replan's normal route as planned, kept so that the entry point can be switched
  // afterwards; the stored route is rebuilt from it.
  bool hasPlannedRoute = false;
  std::vector<Waypoint> plannedWaypoints;
  CPLString plannedAltitudeFrame;
  bool plannedWithFeeder = false;
  int enterPointIndex = 0;
};

}  // namespace kv::wen::msn
