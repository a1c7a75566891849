// ProfileSvg: the altitude profile drawn as SVG: the flight height (a polyline, class "flight")
// against the distance flown, over the ground (a filled polygon, class "ground") when there is
// one, the stripes' stretches marked at their ends (class "stripe-boundary", "data-stripe"), the
// least clearance marked where it occurs (a group of class "lowest-clearance" with
// "data-clearance-m" and "data-distance-m"), and two axes with round ticks in km and m.
#pragma once

#include "writers/RouteProfile.h"

#include <string>

namespace ribbon::cli {

// The chart's elements for a `width_px` by `height_px` box at the origin, to be placed inside
// another SVG (the route's picture, the HTML page).
std::string profileSvgElements(const RouteProfile& profile, double width_px, double height_px);

// A whole SVG document of the chart with `title` above it.
std::string profileSvgText(const RouteProfile& profile, const std::string& title);

}  // namespace ribbon::cli
