/*
 * Turns the command line's texts for start and end into the values the planning takes.
 */
#include "run/RunOptions.h"

#include "mission/MissionParts.h"

namespace ribbon::cli {

RouteEntry routeEntry(const RunOptions& options) {
  RouteEntry entry;
  // "first" matches neither test and keeps the default of RouteEntry.
  if (options.start == "last") entry.start = RouteStart::last;
  if (options.start == "nearest") entry.start = RouteStart::nearest;
  entry.feeder = options.feeder;
  return entry;
}

MissionShape missionShape(const RunOptions& options) {
  // A text that names no mission end falls back to returnToLaunch.
  return {options.airborne, missionEndNamed(options.end).value_or(MissionEnd::returnToLaunch)};
}

}  // namespace ribbon::cli
