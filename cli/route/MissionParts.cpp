/*
 * Turns a planned route into mission items and, on request, cuts them into parts within the
 * vehicle's item limit. prepareMission is the entry: it has the items built, counts them as the
 * firmware holds them, and leaves the parts, the counts and a possible warning in the route.
 * splitMission gathers the items into groups, notes what is in force after each, and fills one
 * part after another with as many whole groups as fit.
 */
#include "MissionParts.h"

#include "CliError.h"
#include "MissionItems.h"

#include <optional>
#include <string>

namespace ribbon::cli {
namespace {

// DO_SET_ROI both sets and releases, told apart by its first parameter: mode 0 releases, any other
// mode sets.
bool setsInterest(const MissionItem& item) {
  return item.command == mavlink::doSetRoiLocation ||
         (item.command == mavlink::doSetRoi && item.params[0] != 0.0);
}
bool releasesInterest(const MissionItem& item) {
  return item.command == mavlink::doSetRoiNone ||
         (item.command == mavlink::doSetRoi && item.params[0] == 0.0);
}
// The trigger distance command also works both ways: above 0 metres it starts the trigger, at 0 it
// stops it.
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
  std::optional<MissionItem> interest;
  std::optional<MissionItem> trigger;

  // Must see the items in flight order. A newer setting replaces the older one, so at most one of
  // each kind is held.
  void after(const MissionItem& item) {
    if (setsInterest(item)) interest = item;
    if (releasesInterest(item)) interest.reset();
    if (startsTrigger(item)) trigger = item;
    if (stopsTrigger(item)) trigger.reset();
  }
  // From 0 to 2: the number of items it takes to restate this state, and equally to end it.
  std::size_t size() const { return (interest ? 1 : 0) + (trigger ? 1 : 0); }
};

// A waypoint and the items that follow it up to the next waypoint: the unit a part holds whole.
struct Group {
  std::size_t begin = 0;
  std::size_t end = 0;
  InForce after;  // in force once the group is flown
};

// The groups cover the items in order and without gaps. Should the items not begin with a
// waypoint, the first one opens a group all the same, so that none is lost.
std::vector<Group> groupsOf(const std::vector<MissionItem>& items) {
  std::vector<Group> groups;
  InForce state;
  for (std::size_t i = 0; i < items.size(); ++i) {
    if (items[i].isWaypoint() || groups.empty()) groups.push_back({i, i, state});
    state.after(items[i]);
    groups.back().end = i + 1;
    // Renewed with every item, so the group ends up with the state after its last one: a waypoint
    // followed by a trigger stop leaves no trigger in force.
    groups.back().after = state;
  }
  return groups;
}

}  // namespace

void prepareMission(PlannedRoute& route, int maxItems, bool split, bool written) {
  std::vector<MissionItem> items = buildMissionItems(route);
  // Counted here because the items may be moved into the parts below.
  route.mission.heldItems = heldItemCount(items.size(), route.vehicle.firmware);
  route.mission.maxItems = maxItems;
  route.mission.parts.clear();
  if (split) {
    route.mission.parts = splitMission(route, items, maxItems);
  } else {
    route.mission.parts.push_back(std::move(items));
  }
  // Swapping with an empty vector gives the memory back, which clear() need not do, and keeps the
  // number of parts.
  if (!written) {
    // Only the counts are reported: the parts keep no items.
    for (std::vector<MissionItem>& part : route.mission.parts)
      std::vector<MissionItem>().swap(part);
  }
  if (written && route.mission.heldItems > maxItems) {
    std::string warning = "the mission needs " + std::to_string(route.mission.heldItems) +
                          " items, more than the vehicle's limit of " + std::to_string(maxItems) +
                          " (vehicle.maxMissionItems)";
    warning += split ? ": written in " + std::to_string(route.mission.parts.size()) + " parts"
                     : "; --split writes it in parts that fit";
    route.warnings.push_back(warning);
  }
}

// For example, 100 items count as 101 for ArduPilot and as 100 for PX4.
int heldItemCount(std::size_t itemCount, Firmware firmware) {
  return static_cast<int>(itemCount) + (firmware == Firmware::ardupilot ? 1 : 0);
}

// With a limit of 5 and plain waypoints 0 to 7, PX4 gets the parts 0-4 and 4-7. ArduPilot has room
// for 4 items beside home and gets 0-3, 3-6 and 6-7.
std::vector<std::vector<MissionItem>> splitMission(const PlannedRoute& route,
                                                   const std::vector<MissionItem>& items,
                                                   int maxItems) {
  const Firmware firmware = route.vehicle.firmware;
  if (heldItemCount(items.size(), firmware) <= maxItems) return {items};
  const int room = maxItems - heldItemCount(0, firmware);
  const std::vector<Group> groups = groupsOf(items);
  std::vector<std::vector<MissionItem>> parts;
  std::size_t next = 0;  // the first group not yet flown
  while (next < groups.size()) {
    std::vector<MissionItem> part;
    if (!parts.empty()) {
      const Group& joint = groups[next - 1];  // the last group of the part before
      // Only the waypoint itself is repeated, not the items that followed it: what still matters
      // of those is restated from the joint's state.
      part.push_back(items[joint.begin]);
      if (joint.after.interest) part.push_back(*joint.after.interest);
      if (joint.after.trigger) part.push_back(*joint.after.trigger);
    }
    const std::size_t first = next;
    std::size_t used = part.size();
    while (next < groups.size()) {
      const Group& group = groups[next];
      // Room kept for the releases this part would need if it ended after this group. The last
      // group needs none, as nothing is added after the mission's own end.
      const std::size_t closing = next + 1 < groups.size() ? group.after.size() : 0;
      if (static_cast<int>(used + (group.end - group.begin) + closing) > room) break;
      used += group.end - group.begin;
      ++next;
    }
    // A part flies at least one waypoint beyond where it starts.
    if (next == first) {
      throw PlanningError("the mission cannot be split into parts of " + std::to_string(maxItems) +
                          " items (vehicle.maxMissionItems): one waypoint needs more");
    }
    for (std::size_t g = first; g < next; ++g) {
      part.insert(part.end(), items.begin() + static_cast<std::ptrdiff_t>(groups[g].begin),
                  items.begin() + static_cast<std::ptrdiff_t>(groups[g].end));
    }
    // Matches the room reserved as `closing`, so these items cannot push the part over the limit.
    if (next < groups.size()) {
      const InForce& state = groups[next - 1].after;
      if (state.interest) part.push_back(releaseOfInterest(route));
      if (state.trigger) part.push_back(triggerStop(route));
    }
    parts.push_back(std::move(part));
  }
  return parts;
}

}  // namespace ribbon::cli
