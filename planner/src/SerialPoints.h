// The points of a serial route (RibbonPlanner::planSerialRoute) handed out one by one as they
// are made, so that a caller that finishes each point (the stripe traversal) does so while the
// point is still in the cache, instead of walking a whole stripe's points a second time.
#pragma once

#include <kv/wen/msn/Planner.h>

#include <functional>
#include <vector>

namespace ribbon::planner {

// Makes the points flown along `vertices`, in flight order, exactly as planSerialRoute lists
// them, and hands each to `take` as soon as it is made. Nothing is made when radius_m,
// entryOffset_m or minTurnAngle_deg is not finite. Failures are not trapped: what the planning
// or `take` throws leaves the call.
void makeSerialPoints(kv::wen::msn::Planner& planner,
                      const std::vector<kv::wen::msn::Coordinate>& vertices, double radius_m,
                      double entryOffset_m, double minTurnAngle_deg,
                      const std::function<void(kv::wen::msn::Waypoint&)>& take);

}  // namespace ribbon::planner
