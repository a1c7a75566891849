/*
 * Assembles the mission of a planned route and cuts it when it exceeds a vehicle's item limit.
 * prepareMission drives the work: it takes the body from missionBody, has wholeMission put start,
 * release and end around it, and calls splitMission when a split is wanted and the count is too
 * high; parts, figures and warnings all go into the route. splitMission cuts between groups, never
 * inside one. Both builders replay the body through InForce to learn which region of interest or
 * trigger is still active at a given point.
 */
#include "mission/MissionParts.h"

#include "base/CliError.h"
#include "base/Geodesy.h"
#include "base/MessageNumber.h"

#include <algorithm>
#include <optional>
#include <string>
#include <utility>

namespace ribbon::cli {
namespace {

// DO_SET_ROI both sets and releases, told apart by its first parameter, so this test and
// releasesInterest are never both true for one item.
bool setsInterest(const MissionItem& item) {
  return item.command == mavlink::doSetRoiLocation ||
         (item.command == mavlink::doSetRoi && item.params[0] != 0.0);
}
bool releasesInterest(const MissionItem& item) {
  return item.command == mavlink::doSetRoiNone ||
         (item.command == mavlink::doSetRoi && item.params[0] == 0.0);
}
bool startsTrigger(const MissionItem& item) {
  return item.command == mavlink::imageStartCapture ||
         (item.command == mavlink::doSetCamTriggDist && item.params[0] > 0.0);
}
bool stopsTrigger(const MissionItem& item) {
  return item.command == mavlink::imageStopCapture ||
         (item.command == mavlink::doSetCamTriggDist && item.params[0] <= 0.0);
}

// What is in force after an item: the last region of interest and trigger set and not released.
struct InForce {
  // Whole items are kept rather than flags, so that splitMission can restate them unchanged in the
  // next part.
  std::optional<MissionItem> interest;
  std::optional<MissionItem> trigger;

  // Needs the items in flight order: a later setting replaces an earlier one, and unrelated items
  // leave the state as it is.
  void after(const MissionItem& item) {
    if (setsInterest(item)) interest = item;
    if (releasesInterest(item)) interest.reset();
    if (startsTrigger(item)) trigger = item;
    if (stopsTrigger(item)) trigger.reset();
  }
  // Also the number of items needed to release everything in force, which splitMission reserves at
  // a part's end.
  std::size_t size() const { return (interest ? 1 : 0) + (trigger ? 1 : 0); }
};

// A waypoint and the items that follow it up to the next waypoint: the unit a part holds whole.
struct Group {
  std::size_t begin = 0;
  std::size_t end = 0;
  InForce after;  // in force once the group is flown
};

// Opens a group at each waypoint, with `end` one past its last item, so that copying the groups in
// turn yields the whole body. Waypoint, interest, trigger start, waypoint gives [0, 3) and [3, 4);
// the second still has both in force, because the state runs on across groups.
std::vector<Group> groupsOf(const std::vector<MissionItem>& items) {
  std::vector<Group> groups;
  InForce state;
  for (std::size_t i = 0; i < items.size(); ++i) {
    if (items[i].isWaypoint() || groups.empty()) groups.push_back({i, i, state});
    state.after(items[i]);
    groups.back().end = i + 1;
    groups.back().after = state;
  }
  return groups;
}

// Latitude goes before longitude: home holds them as y and x, the item as params 4 and 5, which
// MAVLink counts as 5 and 6.
double fromHome_m(const PlannedRoute& route, const MissionItem& item) {
  return geodesy::exactDistance_m(route.home.y, route.home.x, item.params[4], item.params[5]);
}

}  // namespace

// The copy is a temporary and so selects the overload below; passing `body` itself would call this
// function again without end.
std::vector<MissionItem> wholeMission(const PlannedRoute& route, const MissionShape& shape,
                                      const MissionBody& body) {
  return wholeMission(route, shape, MissionBody(body));
}

std::vector<MissionItem> wholeMission(const PlannedRoute& route, const MissionShape& shape,
                                      MissionBody&& body) {
  // Everything that reads the body comes before its items are moved out: what is in force, and the
  // end, which is built from the last waypoint and stays empty without one.
  InForce state;
  for (const MissionItem& item : body.items) state.after(item);
  const auto last = std::find_if(body.items.rbegin(), body.items.rend(),
                                 [](const MissionItem& item) { return item.isWaypoint(); });
  const std::vector<MissionItem> end =
      last == body.items.rend() ? std::vector<MissionItem>() : missionEnd(route, shape.end, *last);
  const std::vector<MissionItem> start = missionStart(route, shape.airborne);
  std::vector<MissionItem> items = std::move(body.items);
  items.insert(items.begin(), start.begin(), start.end());
  if (state.interest) items.push_back(releaseOfInterest(route));
  items.insert(items.end(), end.begin(), end.end());
  return items;
}

void checkMissionShape(const MissionShape& shape, VehicleType type) {
  if (shape.end == MissionEnd::land && type == VehicleType::fixedWing) {
    throw InputError(
        "--end land: a fixed wing lands on an approach planned for its runway, which the route "
        "does not give; end with rtl (the autopilot's own return and landing) or loiter");
  }
}

const char* missionEndName(MissionEnd end) {
  switch (end) {
    case MissionEnd::returnToLaunch:
      return "rtl";
    case MissionEnd::loiter:
      return "loiter";
    case MissionEnd::land:
      return "land";
    case MissionEnd::none:
      return "none";
  }
  return "none";
}

// Compares with missionEndName, so the two remain inverses. The match is exact: "RTL" gives
// nullopt.
std::optional<MissionEnd> missionEndNamed(const std::string& name) {
  for (MissionEnd end :
       {MissionEnd::returnToLaunch, MissionEnd::loiter, MissionEnd::land, MissionEnd::none}) {
    if (name == missionEndName(end)) return end;
  }
  return std::nullopt;
}

void prepareMission(PlannedRoute& route, const MissionShape& shape, int maxMissionItems, bool split,
                    bool written) {
  MissionBody body = missionBody(route);
  // Taken before the body may be moved from. With 130 unmerged and 120 actual items this is 10; a
  // whole mission of 124 items then counts 125 held on ArduPilot, and 135 unmerged.
  const std::size_t mergedItems = body.unmergedItems - body.items.size();
  PreparedMission& mission = route.mission;
  mission.shape = shape;
  mission.parts.clear();
  // Splitting needs the body again; otherwise the whole mission takes over its items.
  mission.parts.push_back(split ? wholeMission(route, shape, body)
                                : wholeMission(route, shape, std::move(body)));
  // Counted on the whole mission, the only part so far, and left alone by a split: it tells what
  // the mission needs, not what a part holds.
  mission.heldItems = heldItemCount(mission.parts.front().size(), route.vehicle.firmware);
  mission.unmergedHeldItems =
      heldItemCount(mission.parts.front().size() + mergedItems, route.vehicle.firmware);
  mission.maxMissionItems = maxMissionItems;
  if (split && mission.heldItems > maxMissionItems)
    mission.parts = splitMission(route, shape, body, maxMissionItems);
  // Measured before the parts may be emptied below. A part without a positioned item counts as 0 m
  // and so draws no distance warning.
  mission.partStartsFromHome_m.clear();
  for (const std::vector<MissionItem>& part : mission.parts) {
    const auto first = std::find_if(part.begin(), part.end(),
                                    [](const MissionItem& item) { return item.hasPosition(); });
    mission.partStartsFromHome_m.push_back(first != part.end() ? fromHome_m(route, *first) : 0.0);
  }
  if (!written) {
    // Only the figures are reported: the parts keep no items.
    for (std::vector<MissionItem>& part : mission.parts) std::vector<MissionItem>().swap(part);
    return;
  }
  if (mission.heldItems > maxMissionItems) {
    std::string warning = "the mission needs " + std::to_string(mission.heldItems) +
                          " items, more than the vehicle's limit of " +
                          std::to_string(maxMissionItems) + " (vehicle.maxMissionItems)";
    warning += split ? ": written in " + std::to_string(mission.parts.size()) + " parts"
                     : "; --split writes it in parts that fit";
    route.warnings.push_back(warning);
  }
  if (route.vehicle.firmware != Firmware::px4) return;
  for (std::size_t k = 0; k < mission.partStartsFromHome_m.size(); ++k) {
    const double distance_m = mission.partStartsFromHome_m[k];
    if (distance_m <= px4FirstWaypointLimit_m) continue;
    const std::string which = mission.parts.size() > 1
                                  ? "part " + std::to_string(k + 1) + " of the mission"
                                  : "the mission";
    route.warnings.push_back(which + " starts " + messageNumber(distance_m / 1000.0, 3) +
                             " km from home, beyond the 10 km PX4 accepts between home and a "
                             "mission's first waypoint (MIS_DIST_1WP)");
  }
}

int heldItemCount(std::size_t itemCount, Firmware firmware) {
  return static_cast<int>(itemCount) + (firmware == Firmware::ardupilot ? 1 : 0);
}

std::vector<std::vector<MissionItem>> splitMission(const PlannedRoute& route,
                                                   const MissionShape& shape,
                                                   const MissionBody& body, int maxMissionItems) {
  const Firmware firmware = route.vehicle.firmware;
  std::vector<MissionItem> whole = wholeMission(route, shape, body);
  if (heldItemCount(whole.size(), firmware) <= maxMissionItems) return {std::move(whole)};
  // The items a part may hold itself: a limit of 100 leaves 99 on ArduPilot. The floor of 0 keeps
  // a negative difference from wrapping to a huge unsigned number.
  const std::size_t room =
      static_cast<std::size_t>(std::max(maxMissionItems - heldItemCount(0, firmware), 0));
  const std::vector<MissionItem>& items = body.items;
  const std::vector<Group> groups = groupsOf(items);
  // Only the count is used, so a blank item serves as the last waypoint; missionEnd must give
  // equally many items for every waypoint.
  const std::size_t endItems = missionEnd(route, shape.end, MissionItem{}).size();
  std::vector<std::vector<MissionItem>> parts;
  std::size_t next = 0;  // the first group not yet flown
  while (next < groups.size()) {
    std::vector<MissionItem> part;
    if (parts.empty()) {
      part = missionStart(route, shape.airborne);
    } else {
      const Group& joint = groups[next - 1];  // the last group of the part before
      part.push_back(cruiseSpeed(route));
      part.push_back(items[joint.begin]);
      if (joint.after.interest) part.push_back(*joint.after.interest);
      if (joint.after.trigger) part.push_back(*joint.after.trigger);
    }
    const std::size_t first = next;
    // `used` leaves out the closing items, since they depend on where the part ends. With room for
    // 10, 2 start items and groups of a waypoint plus its interest, closing takes a release and a
    // loiter: 2+2+2, 4+2+2 and 6+2+2 fit, 8+2+2 does not, so the part takes three groups and ends
    // with 10 items.
    std::size_t used = part.size();
    while (next < groups.size()) {
      const Group& group = groups[next];
      // What ends the part should it end here: releases, then the loiter or the mission's end.
      const std::size_t closing = group.after.size() + (next + 1 < groups.size() ? 1 : endItems);
      if (used + (group.end - group.begin) + closing > room) break;
      used += group.end - group.begin;
      ++next;
    }
    // A part flies at least one waypoint beyond where it starts.
    if (next == first) {
      // Without this the outer loop would never end, as `next` would stay where it is.
      throw PlanningError("the mission cannot be split into parts of " +
                          std::to_string(maxMissionItems) +
                          " items (vehicle.maxMissionItems): one waypoint needs more");
    }
    for (std::size_t g = first; g < next; ++g) {
      part.insert(part.end(), items.begin() + static_cast<std::ptrdiff_t>(groups[g].begin),
                  items.begin() + static_cast<std::ptrdiff_t>(groups[g].end));
    }
    const Group& last = groups[next - 1];
    // From here on exactly the items counted in `closing` are added, so the part stays within
    // `room`.
    if (last.after.interest) part.push_back(releaseOfInterest(route));
    if (last.after.trigger) part.push_back(triggerStop(route));
    if (next < groups.size()) {
      part.push_back(loiterAt(route, items[last.begin]));
    } else {
      const std::vector<MissionItem> end = missionEnd(route, shape.end, items[last.begin]);
      part.insert(part.end(), end.begin(), end.end());
    }
    parts.push_back(std::move(part));
  }
  return parts;
}

}  // namespace ribbon::cli
