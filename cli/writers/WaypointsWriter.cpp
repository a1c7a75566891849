/*
 * Lays out the home position and the mission items through one line function, home being wrapped
 * as an item itself. Text goes straight into the sink, whose finish() is left to the caller.
 */
#include "writers/WaypointsWriter.h"

#include "mission/MissionItems.h"

#include <cmath>

namespace ribbon::cli {
namespace {

void writeLine(TextSink& out, std::size_t index, bool current, const MissionItem& item) {
  out.integer(static_cast<long long>(index));
  out.put(current ? "\t1\t" : "\t0\t");
  out.integer(item.frame);
  out.put('\t');
  out.integer(item.command);
  for (double param : item.params) {
    out.put('\t');
    // "NaN" (the autopilot chooses) is the spelling every reader of the format parses.
    if (std::isnan(param)) {
      // number() would spell this "nan".
      out.put("NaN");
    } else {
      out.number(param);
    }
  }
  out.put(item.autoContinue ? "\t1\n" : "\t0\n");
}

}  // namespace

void writeWaypoints(const PlannedRoute& route, const std::vector<MissionItem>& items,
                    TextSink& sink) {
  sink.put("QGC WPL 110\n");
  MissionItem home;
  home.command = mavlink::navWaypoint;
  home.frame = mavlink::frameGlobal;
  // x is longitude and y latitude, but the line wants latitude first: x 8.5, y 40 becomes 40, 8.5.
  home.params = {0.0, 0.0, 0.0, 0.0, route.home.y, route.home.x, route.home.z};
  writeLine(sink, 0, true, home);
  std::size_t index = 1;
  for (const MissionItem& item : items) writeLine(sink, index++, false, item);
}

}  // namespace ribbon::cli
