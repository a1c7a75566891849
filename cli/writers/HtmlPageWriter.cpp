/*
 * Builds the whole offline page as one string. The helpers turn the route into a single JSON
 * object, handed to the page's script as window.ROUTE, while the title, summary and profile are
 * written straight into the markup. All longitudes in that object pass through one PagePositions,
 * so the layers line up across the antimeridian. The terrain grid is loaded once and serves both
 * the profile and the hillshade. htmlPageText fixes the order of the parts: error capture,
 * Leaflet, the elements, the data and last the script that uses them.
 */
#include "writers/HtmlPageWriter.h"

#include "coverage/Swaths.h"
#include "mission/MissionItems.h"
#include "writers/ProfileSvg.h"
#include "writers/RouteProfile.h"
#include "writers/RouteStyle.h"
#include "writers/TerrainGrid.h"
#include "writers/page/PageAssets.h"

#include <GeographicLib/Geodesic.hpp>
#include <GeographicLib/GeodesicLine.hpp>
#include <nlohmann/json.hpp>

#include <cpl_string.h>

#include <algorithm>
#include <cmath>
#include <utility>

namespace ribbon::cli {
namespace {

using nlohmann::json;

// Goes into the page twice: raw inside an HTML comment in the head, and escaped in the visible
// footer. The raw use means the text must not contain the characters that end an HTML comment.
constexpr const char* leafletNotice = R"(Leaflet, a JavaScript library for interactive maps,
from Debian's libjs-leaflet. Copyright (c) 2010-2019 Vladimir Agafonkin,
(c) 2010-2011 CloudMade. All rights reserved.

Redistribution and use in source and binary forms, with or without modification, are permitted
provided that the following conditions are met:

 1. Redistributions of source code must retain the above copyright notice, this list of
    conditions and the following disclaimer.

 2. Redistributions in binary form must reproduce the above copyright notice, this list of
    conditions and the following disclaimer in the documentation and/or other materials provided
    with the distribution.

THIS SOFTWARE IS PROVIDED BY THE COPYRIGHT HOLDERS AND CONTRIBUTORS "AS IS" AND ANY EXPRESS OR
IMPLIED WARRANTIES, INCLUDING, BUT NOT LIMITED TO, THE IMPLIED WARRANTIES OF MERCHANTABILITY AND
FITNESS FOR A PARTICULAR PURPOSE ARE DISCLAIMED. IN NO EVENT SHALL THE COPYRIGHT HOLDER OR
CONTRIBUTORS BE LIABLE FOR ANY DIRECT, INDIRECT, INCIDENTAL, SPECIAL, EXEMPLARY, OR CONSEQUENTIAL
DAMAGES (INCLUDING, BUT NOT LIMITED TO, PROCUREMENT OF SUBSTITUTE GOODS OR SERVICES; LOSS OF USE,
DATA, OR PROFITS; OR BUSINESS INTERRUPTION) HOWEVER CAUSED AND ON ANY THEORY OF LIABILITY, WHETHER
IN CONTRACT, STRICT LIABILITY, OR TORT (INCLUDING NEGLIGENCE OR OTHERWISE) ARISING IN ANY WAY OUT
OF THE USE OF THIS SOFTWARE, EVEN IF ADVISED OF THE POSSIBILITY OF SUCH DAMAGE.)";

// Collects what the page's first script sees go wrong, for the page's self-test.
constexpr const char* errorCapture = R"(window.ribbonErrors = [];
window.addEventListener('error', function (event) {
  var source = event.target && (event.target.src || event.target.href);
  window.ribbonErrors.push(String(event.message || source || 'error'));
}, true);
(function () {
  var original = console.error;
  console.error = function () {
    window.ribbonErrors.push(Array.prototype.join.call(arguments, ' '));
    original.apply(console, arguments);
  };
})();)";

std::string base64(const void* bytes, std::size_t size) {
  // CPLBase64Encode takes an int length and returns a string that the caller owns, so it is copied
  // into a std::string and released with CPLFree.
  char* text = CPLBase64Encode(static_cast<int>(size), static_cast<const GByte*>(bytes));
  std::string out(text);
  CPLFree(text);
  return out;
}

// Leaflet's style with the images it names inlined as data: URIs.
std::string leafletStyle() {
  std::string style(page::leafletStyle());
  for (const page::StyleImage& image : page::leafletStyleImages()) {
    const std::string reference = "url(" + std::string(image.name) + ")";
    const std::string inlined =
        "url(data:image/png;base64," + base64(image.png.data(), image.png.size()) + ")";
    // The style may name one image several times. Each search resumes behind the text just
    // inserted, so the long base64 data is not scanned again.
    for (std::size_t at = style.find(reference); at != std::string::npos;
         at = style.find(reference, at + inlined.size())) {
      style.replace(at, reference.size(), inlined);
    }
  }
  return style;
}

// Positions as the page draws them: longitudes within 180 degrees of the route's start.
class PagePositions {
 public:
  explicit PagePositions(double centreLongitude_deg) : centre_deg_(centreLongitude_deg) {}
  double longitude(double longitude_deg) const {
    // std::remainder gives the signed difference nearest to zero, between -180 and 180. With a
    // centre of 179, longitude -179 differs by -358, which becomes 2, so it is drawn at 181 rather
    // than on the far side of the map. Results may therefore lie outside -180 to 180.
    return centre_deg_ + std::remainder(longitude_deg - centre_deg_, 360.0);
  }
  json at(double longitude_deg, double latitude_deg) const {
    return json::array({longitude(longitude_deg), latitude_deg});
  }

 private:
  double centre_deg_;
};

json waypointsJson(const PlannedRoute& route, const PagePositions& positions) {
  // Heights that are not finite become JSON null, so their keys are present in each item whether
  // or not the route has them.
  const auto number = [](double value) { return std::isfinite(value) ? json(value) : json(); };
  json points = json::array();
  for (std::size_t i = 0; i < route.waypoints.size(); ++i) {
    const RouteWaypoint& point = route.waypoints[i];
    json item = {{"seq", i},
                 {"kind", kindName(point.kind)},
                 {"stripe", point.stripe},
                 {"lon", positions.longitude(point.longitude_deg)},
                 {"lat", point.latitude_deg},
                 {"altitude", number(point.altitude_m)},
                 {"height", number(point.height_m)},
                 {"terrain", number(point.terrainHeight_m)},
                 {"actionType", point.actionType ? json(*point.actionType) : json()}};
    // The target key exists only for aimed points, and its third number only when the target has a
    // height.
    if (point.isAimed()) {
      json target = positions.at(point.targetPoint->x, point.targetPoint->y);
      if (std::isfinite(point.targetPoint->z)) target.push_back(point.targetPoint->z);
      item["target"] = target;
    }
    points.push_back(item);
  }
  return points;
}

// The stretch of the geodesic polyline `line` from `from_m` to `to_m` along it.
json stretchOf(const std::vector<Coordinate>& line, double from_m, double to_m,
               const PagePositions& positions) {
  const GeographicLib::Geodesic& wgs84 = GeographicLib::Geodesic::WGS84();
  json out = json::array();
  double along_m = 0.0;
  // along_m is the distance from the line's start to the start of leg i; the loop ends once a leg
  // starts beyond to_m.
  for (std::size_t i = 0; i + 1 < line.size() && along_m <= to_m; ++i) {
    const GeographicLib::GeodesicLine leg =
        wgs84.InverseLine(line[i].y, line[i].x, line[i + 1].y, line[i + 1].x);
    const double length_m = leg.Distance();
    // The stretch is clipped to the leg in the leg's own metres. On two legs of 100 m, a stretch
    // from 50 to 150 gives 50 to 100 on the first and 0 to 50 on the second. The shared vertex is
    // then written twice, which leaves the drawn line unchanged.
    const double start_m = std::max(from_m - along_m, 0.0);
    const double end_m = std::min(to_m - along_m, length_m);
    if (end_m >= start_m && start_m <= length_m) {
      for (double s_m : {start_m, end_m}) {
        double latitude = 0.0;
        double longitude = 0.0;
        leg.Position(s_m, latitude, longitude);
        out.push_back(positions.at(longitude, latitude));
      }
    }
    along_m += length_m;
  }
  return out;
}

json gapsJson(const PlannedRoute& route, const PagePositions& positions) {
  json gaps = json::array();
  // No coverage result and a result without gaps both give an empty array; the separate coverage
  // flag in routeJson tells them apart.
  if (!route.coverage) return gaps;
  for (const CoverageGap& gap : route.coverage->gaps) {
    gaps.push_back({{"label", formatGaps({gap})},
                    {"positions", stretchOf(route.targetLine, gap.from_m, gap.to_m, positions)}});
  }
  return gaps;
}

// The stretches of the route between a trigger start and its stop, through the mission's
// waypoints, as the mission commands them.
json triggerJson(const PlannedRoute& route, const PagePositions& positions) {
  json segments = json::array();
  if (route.payload.trigger == PayloadTrigger::none) return segments;
  std::optional<json> lastWaypoint;
  std::optional<json> segment;  // while the trigger runs
  // Walks the items in order, because a segment takes its positions from the waypoints around the
  // trigger commands: it opens at the last waypoint before the start, takes in those that follow
  // and is finished by the stop.
  for (const MissionItem& item : missionBody(route).items) {
    if (item.isWaypoint()) {
      // MAVLink counts these as params 5 and 6, latitude then longitude; the array is 0-based and
      // positions.at wants longitude first.
      lastWaypoint = positions.at(item.params[5], item.params[4]);
      if (segment) segment->push_back(*lastWaypoint);
      continue;
    }
    // doSetCamTriggDist both starts and stops: its first param is the trigger distance, and a
    // distance of 0 or less turns the trigger off.
    const bool starts = item.command == mavlink::imageStartCapture ||
                        (item.command == mavlink::doSetCamTriggDist && item.params[0] > 0.0);
    const bool stops = item.command == mavlink::imageStopCapture ||
                       (item.command == mavlink::doSetCamTriggDist && item.params[0] <= 0.0);
    // A start before the first waypoint has no place on the map and opens no segment.
    if (starts && lastWaypoint) segment = json::array({*lastWaypoint});
    if (stops && segment) {
      segments.push_back(*segment);
      segment.reset();
    }
  }
  return segments;
}

// Where each part of a split mission after the first starts.
json partsJson(const PlannedRoute& route, const PagePositions& positions) {
  json parts = json::array();
  for (std::size_t part = 1; part < route.mission.parts.size(); ++part) {
    for (const MissionItem& item : route.mission.parts[part]) {
      if (!item.isWaypoint()) continue;
      // Parts are numbered from 1 on the page, so index 1 is labelled 2. Only the part's first
      // waypoint is wanted; items ahead of it that are not waypoints are passed over.
      parts.push_back(
          {{"part", part + 1}, {"position", positions.at(item.params[5], item.params[4])}});
      break;
    }
  }
  return parts;
}

// One entry per straight run of a stripe, with a ring per leg.
json swathsJson(const PlannedRoute& route, const PagePositions& positions) {
  json swaths = json::array();
  for (const SwathRun& run : swathRuns(route.swaths)) {
    json rings = json::array();
    for (std::size_t k = run.first; k < run.last; ++k) {
      json ring = json::array();
      for (const Coordinate& corner : swathRing(route.swaths[k]))
        ring.push_back(positions.at(corner.x, corner.y));
      rings.push_back(std::move(ring));
    }
    // A negative stripe number is raised to 0, so the page does not receive a negative index.
    swaths.push_back({{"stripe", std::max(run.stripe, 0)}, {"rings", std::move(rings)}});
  }
  return swaths;
}

// Null without a terrain grid. Otherwise the image is embedded as a data URI, with its south-west
// and north-east corners as [latitude, longitude], the order Leaflet uses for bounds.
json hillshadeJson(const TerrainGrid* terrain, const PagePositions& positions) {
  if (terrain == nullptr) return nullptr;
  const std::string png = terrain->hillshadePng();
  const GeoBounds& bounds = terrain->bounds();
  // Only the west edge is wrapped; the east edge is the west one plus the grid's width. Wrapped by
  // itself it could land 360 degrees away: with a centre of 0 and edges at 179.5 and 180.5, it
  // would become -179.5, west of the west edge.
  const double west = positions.longitude(bounds.west_deg);
  return {
      {"image", "data:image/png;base64," + base64(png.data(), png.size())},
      {"bounds",
       json::array({json::array({bounds.south_deg, west}),
                    json::array({bounds.north_deg, west + bounds.east_deg - bounds.west_deg})})}};
}

// Gathers all the data the page's script is given. The route must have at least one waypoint, as
// the first one sets the longitude centre shared by all layers.
json routeJson(const PlannedRoute& route, const TerrainGrid* terrain) {
  const PagePositions positions(route.waypoints.front().longitude_deg);
  json target = json::array();
  for (const Coordinate& vertex : route.targetLine)
    target.push_back(positions.at(vertex.x, vertex.y));
  json stripes = json::array();
  for (int stripe = 0; stripe < stripeColourCount; ++stripe)
    stripes.push_back(stripeColour(stripe));
  return {{"frame", frameName(route.frame)},
          {"coverage", route.coverage.has_value()},
          {"stripeCount", route.stripeCount},
          {"waypoints", waypointsJson(route, positions)},
          {"target", target},
          {"swaths", swathsJson(route, positions)},
          {"home", positions.at(route.home.x, route.home.y)},
          {"gaps", gapsJson(route, positions)},
          {"trigger", triggerJson(route, positions)},
          {"parts", partsJson(route, positions)},
          {"hillshade", hillshadeJson(terrain, positions)},
          {"colours",
           {{"stripes", stripes},
            {"target", colour::target},
            {"transition", colour::transition},
            {"preturn", colour::preturn},
            {"aim", colour::aim},
            {"feeder", colour::feeder},
            {"home", colour::home},
            {"part", colour::part},
            {"trigger", colour::trigger},
            {"gap", colour::gap}}}};
}

// JSON text safe inside a <script> element: every "<" (which JSON holds only in strings) as
// \u003c, so that no "</script" or "<!--" in a name ends or changes the element.
std::string scriptSafe(const std::string& jsonText) {
  std::string out;
  out.reserve(jsonText.size());
  for (char c : jsonText) {
    if (c == '<') {
      out += "\\u003c";
    } else {
      out += c;
    }
  }
  return out;
}

}  // namespace

// Two kinds of escaping are at work: xmlEscaped for text placed in markup, and scriptSafe for the
// JSON inside a script element, where XML entities are not decoded.
std::string htmlPageText(const PlannedRoute& route, const RouteSummary& summary,
                         const std::string& title) {
  const std::optional<TerrainGrid> terrain = terrainUnder(route);
  // Points into terrain, which must stay alive until routeJson has run; null when there is no
  // grid.
  const TerrainGrid* ground = terrain ? &*terrain : nullptr;
  const RouteProfile profile = routeProfile(route, ground);
  std::string page;
  page += "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n";
  page += "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n";
  page += "<title>" + xmlEscaped(title) + "</title>\n";
  page += "<!--\n" + std::string(leafletNotice) + "\n-->\n";
  // Comes before Leaflet so that errors raised while the library loads are recorded too.
  page += "<script>\n" + std::string(errorCapture) + "\n</script>\n";
  page += "<style>\n" + leafletStyle() + "\n</style>\n";
  page += "<style>\n" + std::string(page::pageStyle()) + "\n</style>\n";
  page += "<script>\n" + std::string(page::leafletScript()) + "\n</script>\n";
  page += "</head>\n<body>\n<div id=\"map\"></div>\n<aside id=\"panel\">\n";
  page += "<h1>" + xmlEscaped(title) + "</h1>\n";
  page += "<pre id=\"summary\">" + xmlEscaped(formatSummary(summary, title)) + "</pre>\n";
  page += "<section id=\"profile\">\n<h2>Altitude profile</h2>\n";
  // The viewBox and the size given to profileSvgElements are the same 400 by 230 and have to
  // change together, or the drawing no longer fits its frame.
  page += "<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 400 230\">\n" +
          profileSvgElements(profile, 400.0, 230.0) + "</svg>\n</section>\n";
  page += "<section id=\"gaps\">\n<h2>Coverage gaps</h2>\n<ol id=\"gap-list\"></ol>\n";
  if (!route.coverage) page += "<p>The payload's beam is not known: no coverage.</p>\n";
  page += "</section>\n<footer>Map drawn with Leaflet (BSD-2-clause licence):\n<pre>" +
          xmlEscaped(leafletNotice) + "</pre></footer>\n</aside>\n";
  // window.ROUTE is set before the page's script, which comes last so that the map and panel
  // elements exist by the time it runs.
  page +=
      "<script>\nwindow.ROUTE = " + scriptSafe(routeJson(route, ground).dump()) + ";\n</script>\n";
  page += "<script>\n" + std::string(page::pageScript()) + "\n</script>\n</body>\n</html>\n";
  return page;
}

}  // namespace ribbon::cli
