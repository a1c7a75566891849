// SvgWriter: a picture of the planned route for a person, in a local equirectangular
// projection about the centre of the drawing (north up). It shows, under everything else, the
// swaths when the payload's beam is known (translucent paths of class "swath" with
// "data-stripe", one per straight run of a stripe with an outline per leg, in the stripe's
// colour), then the target line (class "target"), each stripe in its own colour (one group of
// class "stripe" per stripe, see RouteStripes.h for how stripes are found), the connections
// between stripes (class "transition"), the feeder leg from home (class "feeder"), pre-turn loop
// points (class "preturn") and corner-route points (class "corner"), thin semi-transparent aim
// lines from aimed points to their target points (class "aim"), the start (class "start"), the
// home position when it is elsewhere (class "home"), their labels (classes "start-label",
// "home-label") where they cross the fewest lines, a scale bar in metres or kilometres, a north
// arrow and a legend with the route's figures (and the share of the target line imaged; the
// swaths' colours as "swath-key" bands with "data-stripe"). A route with heights above sea level
// gets its altitude profile (ProfileSvg.h) in a panel under the map. The title is wrapped to the
// legend's width, a long name broken after a '-', '_', '.' or '/'.
#pragma once

#include "route/PlannedRoute.h"
#include "route/RouteSummary.h"

#include <string>

namespace ribbon::cli {

// `summary` is the route's (summarize(route)), for the legend's figures.
std::string svgText(const PlannedRoute& route, const RouteSummary& summary,
                    const std::string& title);

}  // namespace ribbon::cli
