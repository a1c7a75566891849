// What the five follow operations share around the fitting itself: the check of their
// arguments and the making of the route they return. Internal to the mission library.
#pragma once

#include <vector>

#include "FollowProfile.h"
#include "kv/wen/msn/Route.h"

namespace kv::wen::msn::follow {

// The names of the altitude frames (see Route.h).
inline constexpr const char* kRelativeFrame = "relative";
inline constexpr const char* kAbsoluteFrame = "absolute";
inline constexpr const char* kTerrainFrame = "terrain";

// Rejects what no follow operation can work with; `operation` names the caller in the message.
// std::out_of_range unless 0 <= startIndex, 0 <= count and startIndex + count <= route.count();
// std::invalid_argument for a relative height that is not finite, a tolerance that is NaN or
// negative (+infinity is allowed), or a waypoint in the range without a finite position.
void checkFollowArguments(const char* operation, const Route& route, double relativeHeight_m,
                          int startIndex, int count, double tolerance_m);

// The route that a follow operation returns: new waypoints throughout (the input's are never
// changed or shared). Waypoints before startIndex and from startIndex + count on are copies of
// the input's. The followed stretch is `points`, fitted to `samples`: a waypoint point is a copy
// of its waypoint at height z_m, any other a new plain waypoint (entity type "ENT_Waypoint",
// default settings) at its sample's position, time tag and height z_m. Every point of the
// stretch carries "altitudeFrame" = altitudeFrame; in the terrain frame also "terrainHeight"
// (its sample's reference height), otherwise "terrainHeight" is removed. The route copies the
// input route's property map, and its altitudeFrame becomes `altitudeFrame` when count > 0.
Route makeFollowedRoute(const Route& route, int startIndex, int count,
                        const std::vector<ProfileSample>& samples,
                        const std::vector<ProfilePoint>& points, const char* altitudeFrame);

}  // namespace kv::wen::msn::follow
