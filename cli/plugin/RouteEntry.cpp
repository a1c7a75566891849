#include "plugin/RouteEntry.h"

#include "kv/wen/msn/Mission.h"
#include "kv/wen/msn/Planner.h"
#include "kv/wen/msn/Target.h"

#include "base/Geodesy.h"

#include <exception>
#include <utility>
#include <vector>

namespace ribbon::cli {
namespace {

using kv::wen::msn::Waypoint;

// A host planner whose route generation is the route planned before.
class PlannedRouteReplay : public kv::wen::msn::Planner {
 public:
  explicit PlannedRouteReplay(std::vector<Waypoint> waypoints) : waypoints_(std::move(waypoints)) {}

 protected:
  std::vector<Waypoint> planNormalRoute(kv::wen::msn::Target& /*target*/,
                                        kv::wen::msn::ProgressFunc /*progress*/) override {
    return waypoints_;
  }

 private:
  std::vector<Waypoint> waypoints_;
};

// The ground under each feeder point, from the host's own terrain following of that point alone
// over the plan's elevation model: a feeder point then carries its own terrain, not the route
// start's. A point the model does not cover keeps none.
void giveFeederItsTerrain(kv::wen::msn::Planner& planner, kv::wen::msn::Route& entered,
                          int feederPoints) {
  for (int i = 0; i < feederPoints; ++i) {
    Waypoint point = entered.at(i);
    const kv::wen::qel::Coordinate at = point.position();
    try {
      const kv::wen::msn::Route followed = planner.doFollowTerrain(
          kv::wen::msn::Route({Waypoint(at.x, at.y, at.z)}), 0.0, 0, 1, 0.0);
      const auto terrain = followed.at(0).properties().find("terrainHeight");
      if (terrain != followed.at(0).properties().end()) {
        point.properties()["terrainHeight"] = terrain->second;
      }
    } catch (const std::exception&) {
      continue;  // outside the model: the route start's terrain stands in, with a warning
    }
  }
}

int entryPointIndex(const kv::wen::msn::Route& route, const RouteEntry& entry,
                    const std::optional<kv::wen::qel::Coordinate>& home) {
  switch (entry.start) {
    case RouteStart::first:
      return 0;
    case RouteStart::last:
      return 1;
    case RouteStart::nearest:
      if (!home || route.count() == 0) return 0;
      return geodesy::exactDistance_m(*home, route.at(route.count() - 1).position()) <
                     geodesy::exactDistance_m(*home, route.at(0).position())
                 ? 1
                 : 0;
  }
  return 0;
}

}  // namespace

EnteredRoute enterRoute(kv::wen::msn::Plan& plan, kv::wen::msn::Target& target,
                        const RouteEntry& entry,
                        const std::optional<kv::wen::qel::Coordinate>& home) {
  kv::wen::msn::Route planned = plan.route();
  const int index = entryPointIndex(planned, entry, home);
  if (index == 0 && !entry.feeder) return {};
  const std::vector<Waypoint> waypoints = planned.waypoints();
  const kv::wen::qel::Property frame = planned.altitudeFrame();

  PlannedRouteReplay replay(waypoints);
  replay.result() = plan;  // shares the plan: the entered route is stored into it
  replay.switchEnterPointByIndex(index);
  replay.replan(target, entry.feeder, {});

  kv::wen::msn::Route entered = plan.route();
  entered.altitudeFrame() = frame;  // the feeder's first point carries no frame of its own
  const int feederPoints = entered.count() - static_cast<int>(waypoints.size());
  if (frame.getAsString() == "terrain") giveFeederItsTerrain(replay, entered, feederPoints);
  return {feederPoints, index == 1};
}

}  // namespace ribbon::cli
