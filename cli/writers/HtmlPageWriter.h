// HtmlPageWriter: the planned route as one self-contained HTML page that works offline: Leaflet
// (from Debian's libjs-leaflet, its licence notice kept) and the page's script inlined, no
// network needed. The map shows switchable layers: the target line, each stripe in its colour,
// the connections between stripes, the swaths, pre-turn loop and corner-route points, the other
// waypoints, aim lines, home and start, the feeder leg, the boundaries of a split mission's
// parts, the stretches where the payload is triggered and the coverage gaps; under them a
// hillshade of plan.elevationModel when there is one, and a graticule. A click on a waypoint
// shows its attributes (seq, kind, stripe, altitude and frame, target point). Beside the map:
// the summary, the altitude profile (ProfileSvg.h) and the coverage gaps, each a link that
// zooms the map to it. Longitudes are drawn the short way round from the route's start, so a
// route across the antimeridian stays in one piece.
#pragma once

#include "route/PlannedRoute.h"
#include "route/RouteSummary.h"

#include <string>

namespace ribbon::cli {

// `summary` is the route's (summarize(route)). PlanningError when the elevation model cannot be
// read for the hillshade and the profile.
std::string htmlPageText(const PlannedRoute& route, const RouteSummary& summary,
                         const std::string& title);

}  // namespace ribbon::cli
