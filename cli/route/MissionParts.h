// MissionParts: a mission cut into parts that each fit a vehicle's mission item limit. Each part
// after the first starts at the last waypoint of the one before, with the region of interest and
// the payload trigger in force there restated; a part that ends with either in force ends by
// releasing it. Flying the parts one after another flies the whole mission.
#pragma once

#include "MissionItem.h"
#include "PlannedRoute.h"

#include <vector>

namespace ribbon::cli {

// Builds the route's mission into route.mission: its parts (several only when `split` and the
// mission does not fit `maxItems`), the items it holds and the limit. When it does not fit and
// `written` (a mission file is written), a warning names the count and the limit. Unless
// `written`, the parts are left empty: only their number and the counts are kept.
void prepareMission(PlannedRoute& route, int maxItems, bool split, bool written);

// The mission items a vehicle holds for `items`: ArduPilot keeps the home position as item 0.
int heldItemCount(std::size_t itemCount, Firmware firmware);

// `items` (from buildMissionItems(route)) in parts of at most `maxItems` held items each; one
// part when they fit. PlanningError when even a part of one waypoint does not fit.
std::vector<std::vector<MissionItem>> splitMission(const PlannedRoute& route,
                                                   const std::vector<MissionItem>& items,
                                                   int maxItems);

}  // namespace ribbon::cli
