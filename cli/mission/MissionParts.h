// MissionParts: a mission cut into parts that each fit a vehicle's mission item limit. The first
// part begins as the whole mission does (take-off unless airborne, then the speed); each part
// after the first is uploaded in the air: it restates the speed, begins at the last waypoint of
// the one before, with the region of interest and the payload trigger in force there restated.
// Each part but the last releases what is in force at its end and loiters at its last waypoint
// until the next is uploaded; the last ends as the whole mission does. Flying the parts one after
// another flies the whole mission.
#pragma once

#include "mission/MissionItems.h"
#include "route/MissionItem.h"
#include "route/PlannedRoute.h"

#include <optional>
#include <string>
#include <vector>

namespace ribbon::cli {

// InputError when the mission cannot end as `shape` asks for the vehicle: a fixed wing lands on
// an approach planned for its runway, which a mission of the route does not hold.
void checkMissionShape(const MissionShape& shape, VehicleType type);

// The end named "rtl", "loiter", "land" or "none"; nullopt for another name.
std::optional<MissionEnd> missionEndNamed(const std::string& name);
const char* missionEndName(MissionEnd end);  // "rtl", "loiter", "land", "none"

// Builds the route's mission, shaped as `shape` asks, into route.mission: its parts (several only
// when `split` and the mission does not fit `maxMissionItems`), the items it holds with and
// without merging points of one place, `maxMissionItems` itself and how far each part starts from
// home. When `written` (a mission file is written), warnings name a count over `maxMissionItems`
// and, on PX4, parts that start more than 10 km from home. Unless `written`, the parts are left
// empty: only their number and the figures are kept.
void prepareMission(PlannedRoute& route, const MissionShape& shape, int maxMissionItems, bool split,
                    bool written);

// The whole mission of `body` (missionBody(route)): start, body, release and end. A body passed
// as a temporary gives its items' storage to the mission instead of being copied.
std::vector<MissionItem> wholeMission(const PlannedRoute& route, const MissionShape& shape,
                                      const MissionBody& body);
std::vector<MissionItem> wholeMission(const PlannedRoute& route, const MissionShape& shape,
                                      MissionBody&& body);

// The mission items a vehicle holds for `items`: ArduPilot keeps the home position as item 0.
int heldItemCount(std::size_t itemCount, Firmware firmware);

// The mission of `body` (missionBody(route)) in parts of at most `maxMissionItems` held items
// each; one part, the whole mission, when it fits. PlanningError when even a part of one waypoint
// does not fit.
std::vector<std::vector<MissionItem>> splitMission(const PlannedRoute& route,
                                                   const MissionShape& shape,
                                                   const MissionBody& body, int maxMissionItems);

}  // namespace ribbon::cli
