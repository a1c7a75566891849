#include "RouteTypes.h"

namespace ribbon::cli {

const char* kindName(WaypointKind kind) {
  switch (kind) {
    case WaypointKind::preturn:
      return "preturn";
    case WaypointKind::repeat:
      return "repeat";
    case WaypointKind::action:
      return "action";
    case WaypointKind::waypoint:
      return "waypoint";
    case WaypointKind::feeder:
      return "feeder";
  }
  return "waypoint";
}

const char* frameName(AltitudeFrame frame) {
  switch (frame) {
    case AltitudeFrame::relative:
      return "relative";
    case AltitudeFrame::absolute:
      return "absolute";
    case AltitudeFrame::terrain:
      return "terrain";
  }
  return "relative";
}

}  // namespace ribbon::cli
