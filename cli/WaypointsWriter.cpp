/*
 * Writes the mission as tab-separated text, one line for each item after a header and a home line.
 */
#include "WaypointsWriter.h"

#include "MissionItems.h"
#include "NumberText.h"

#include <cmath>
#include <sstream>

namespace ribbon::cli {
namespace {

void writeLine(std::ostringstream& out, std::size_t index, bool current, const MissionItem& item) {
  out << index << '\t' << (current ? 1 : 0) << '\t' << item.frame << '\t' << item.command;
  // The format holds plain numbers, so a NaN such as a waypoint's yaw is written as 0.
  for (double param : item.params) out << '\t' << shortestText(std::isfinite(param) ? param : 0.0);
  out << '\t' << (item.autoContinue ? 1 : 0) << '\n';
}

}  // namespace

std::string waypointsText(const PlannedRoute& route) {
  return waypointsText(route, buildMissionItems(route));
}

std::string waypointsText(const PlannedRoute& route, const std::vector<MissionItem>& items) {
  std::ostringstream out;
  out << "QGC WPL 110\n";
  MissionItem home;
  home.command = mavlink::navWaypoint;
  home.frame = mavlink::frameGlobal;
  home.params = {0.0, 0.0, 0.0, 0.0, route.home.y, route.home.x, route.home.z};
  // Home takes index 0 and is the only line marked current; the mission items therefore count from
  // 1.
  writeLine(out, 0, true, home);
  std::size_t index = 1;
  for (const MissionItem& item : items) writeLine(out, index++, false, item);
  return out.str();
}

}  // namespace ribbon::cli
