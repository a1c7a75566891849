// Swaths: the ground each stripe leg of a planned route images, by the payload's footprint
// (kv/wen/msn/SensorFootprint.h). A stripe leg joins two consecutive waypoints of one stripe,
// neither a point of a pre-turn loop; legs between stripes, loops and legs of no length image
// nothing. The height above the ground at each end of a leg is target.relativeHeight (above the
// take-off point or the target line), or for a route fitted to an elevation model the height
// above the ground there.
#pragma once

#include "route/SwathCoverage.h"

#include "kv/wen/msn/SensorFootprint.h"
#include "kv/wen/qel/Coordinate.h"

#include <array>
#include <vector>

namespace ribbon::cli {

using kv::wen::qel::Coordinate;
struct PlannedRoute;

// The swath's outline: the band's start edge from the leg's start to its end, then its end edge
// back, each point square to the leg's geodesic at its end (longitude, latitude; not closed).
std::array<Coordinate, 4> swathOutline(const Swath& swath);
// The outline as a closed ring, counter-clockwise: what polygon outputs write.
std::array<Coordinate, 5> swathRing(const Swath& swath);

// The swaths of one straight run of a stripe: consecutive legs, each starting where the one
// before ends, whose directions stay within kStraightRun_deg of the first's. Outputs draw a run
// as one feature, a multipolygon of its legs' rings.
struct SwathRun {
  int stripe = -1;
  std::size_t first = 0;  // index of its first swath
  std::size_t last = 0;   // one past its last
};
constexpr double kStraightRun_deg = 30.0;

// The runs of `swaths` (as routeSwaths gives them), in flight order.
std::vector<SwathRun> swathRuns(const std::vector<Swath>& swaths);

// The swaths of `route`'s stripe legs, in flight order. Cheap: no geodesy until an outline is
// asked for.
std::vector<Swath> routeSwaths(const PlannedRoute& route,
                               const kv::wen::msn::SensorFootprint& footprint,
                               double relativeHeight_m);

}  // namespace ribbon::cli
