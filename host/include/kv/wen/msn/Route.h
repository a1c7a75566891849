// Route: an ordered list of waypoints. Its "altitudeFrame" property names the frame of the
// waypoints' z: "relative" (above the take-off point), "absolute" (above mean sea level, from
// heights of the target line) or "terrain" (above mean sea level, fitted to an elevation model;
// every waypoint then carries "terrainHeight", the ground height under it in metres).
//
// A follow operation that outputs waypoints in a frame other than "relative" marks each of
// them with the property "altitudeFrame" (text) as well as setting it on the Route it returns:
// the planning frame (Planner::replan) only sees the waypoint list and takes the route's frame
// from the first waypoint's "altitudeFrame", "relative" when it has none.
#pragma once

#include "kv/wen/msn/Waypoint.h"

#include <vector>

namespace kv::wen::msn {

class KV_MSN_API Route : public Entity {
 public:
  Route();
  // The route shares the given waypoints (handles), in order.
  explicit Route(const std::vector<Waypoint>& waypoints);

  int count() const;
  // Waypoint `index`; std::out_of_range outside [0, count()).
  Waypoint at(int index) const;
  std::vector<Waypoint> waypoints() const;

  qel::Property& altitudeFrame();
};

}  // namespace kv::wen::msn
