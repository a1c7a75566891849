/*
 * Draws a planned route as one SVG text. svgText first builds a Canvas, which fixes the map's
 * size, scale and offsets from the route's geometry; the draw functions read it and append to one
 * stream, so the order of their calls is the stacking order of the picture. drawnSymbols tests the
 * route with the same conditions as the draw functions, which keeps the legend in step with the
 * map. The legend stands to the right of the map and the altitude profile, if any, below. The
 * route needs at least one waypoint, since the first is taken as the start.
 */
#include "writers/SvgWriter.h"

#include "coverage/Swaths.h"
#include "route/LocalProjection.h"
#include "route/RouteSummary.h"
#include "writers/NumberText.h"
#include "writers/ProfileSvg.h"
#include "writers/RouteStyle.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <sstream>

namespace ribbon::cli {
namespace {

// The map's width varies between these two limits and the legend's column is added to it, so the
// whole picture is 780 to 1160 pixels wide.
constexpr double maxMapWidth_px = 900.0;
constexpr double minMapWidth_px = 520.0;
constexpr double legendWidth_px = 260.0;
constexpr double margin_px = 50.0;
constexpr double profileHeight_px = 240.0;

std::string px(double value) { return fixedText(value, 1); }

// `text` broken at blanks into lines of at most `width` characters; a longer word (a long file
// name) is broken after the last '-', '_', '.' or '/' that keeps a piece within `width`, else
// after `width` characters, so that no line runs off the picture and names break where they
// read well.
std::vector<std::string> wrapped(const std::string& text, std::size_t width) {
  std::vector<std::string> lines;
  std::istringstream words(text);
  std::string word;
  while (words >> word) {
    // The 1 is the blank between the words. Testing for an empty list first keeps back() from
    // being called on it.
    if (!lines.empty() && lines.back().size() + 1 + word.size() <= width) {
      lines.back() += " " + word;
      continue;
    }
    // With a width of 26, "river-bank-north-section.geojson" (32 characters) is cut after the '.',
    // its 25th character, leaving "geojson" for the next line.
    std::size_t from = 0;
    while (word.size() - from > width) {
      // The search runs backwards from the last character that still fits. It may run past `from`
      // into a piece already written; a separator there is refused, because one just before `from`
      // would give a piece of length 0 and the loop would not end.
      const std::size_t separator = word.find_last_of("-_./", from + width - 1);
      const std::size_t piece =
          separator != std::string::npos && separator >= from ? separator + 1 - from : width;
      lines.push_back(word.substr(from, piece));
      from += piece;
    }
    // The loop leaves between 1 and `width` characters, so this line is not empty, and the next
    // word may still join it.
    lines.push_back(word.substr(from));
  }
  return lines;
}

// What the picture draws besides the lines, so that the legend lists only those symbols.
struct DrawnSymbols {
  bool transitions = false;
  bool feeder = false;
  bool cornerPoints = false;
  bool loopPoints = false;
  bool aimLines = false;
  // Set only when home is far enough from the start to be told apart; it decides on the marker as
  // well as the legend entry.
  bool home = false;
};

// The segments from point i to i + 1 from home to the route's first own point.
bool isFeeder(const std::vector<RouteWaypoint>& points, std::size_t i) {
  return points[i].kind == WaypointKind::feeder;
}

// Segments whose ends lie on one stripe belong to it; every other segment, but for the feeder
// leg's, is a transition between stripes.
bool isTransition(const std::vector<RouteWaypoint>& points, std::size_t i) {
  // Reads point i + 1, so the caller must make sure that i is not the last point. The test for a
  // negative stripe comes on its own because two neighbours that are both off the stripes can
  // carry the same negative number and would otherwise pass as one stripe.
  return !isFeeder(points, i) && (points[i].stripe < 0 || points[i].stripe != points[i + 1].stripe);
}

// From geographic positions to picture coordinates.
class Canvas {
 public:
  // Works in two passes: first the extent in metres of everything that gets drawn, then the scale
  // and offsets that fit this extent into the margins. The projection is ready before the body
  // runs, as the extent is measured with it.
  explicit Canvas(const PlannedRoute& route) : projection_(centreOf(route)) {
    // Starting from infinities of the opposite sign lets the first point set all four limits.
    double minX = std::numeric_limits<double>::infinity();
    double maxX = -minX;
    double minY = minX;
    double maxY = -minX;
    const auto extend = [&](double longitude, double latitude) {
      const PlanePoint p = projection_.project(longitude, latitude);
      minX = std::min(minX, p.x);
      maxX = std::max(maxX, p.x);
      minY = std::min(minY, p.y);
      maxY = std::max(maxY, p.y);
    };
    for (const RouteWaypoint& point : route.waypoints) {
      extend(point.longitude_deg, point.latitude_deg);
      // Target points can lie well off the route, and the aim lines have to end inside the map.
      // Only an aimed point's targetPoint is dereferenced.
      if (point.isAimed()) extend(point.targetPoint->x, point.targetPoint->y);
    }
    for (const Coordinate& vertex : route.targetLine) extend(vertex.x, vertex.y);
    for (const Swath& swath : route.swaths) {
      for (const Coordinate& corner : swathOutline(swath)) extend(corner.x, corner.y);
    }
    // Home counts even when it turns out too close to the start to get its own marker.
    extend(route.home.x, route.home.y);
    // At least one metre each way, so that a single point or a line due east does not lead to a
    // division by zero below.
    const double spanX = std::max(maxX - minX, 1.0);
    const double spanY = std::max(maxY - minY, 1.0);
    const double widest = maxMapWidth_px - 2.0 * margin_px;
    // The height follows the drawing's proportions within limits. For 2000 m by 500 m the widest
    // drawing is 800 px, the height 800 * 500 / 2000 + 100 = 300, raised to 520, and the scale
    // min(0.4, 0.84) = 0.4 px per metre. For 500 m by 4000 m the height is cut from 6500 to 1400
    // and the scale becomes min(1.6, 0.325) = 0.325.
    height_px_ = std::clamp(widest * spanY / spanX + 2.0 * margin_px, 520.0, 1400.0);
    scale_ = std::min(widest / spanX, (height_px_ - 2.0 * margin_px) / spanY);
    // A tall drawing gets a narrower map, so that the legend stays beside it.
    mapWidth_px_ = std::clamp(spanX * scale_ + 2.0 * margin_px, minMapWidth_px, maxMapWidth_px);
    const double usableWidth = mapWidth_px_ - 2.0 * margin_px;
    // Puts minX at the left margin and shares the unused width equally between both sides. The
    // next line does the same for the height, but starts from maxY, since the northernmost point
    // belongs at the top.
    offsetX_ = margin_px + (usableWidth - spanX * scale_) / 2.0 - minX * scale_;
    offsetY_ = margin_px + (height_px_ - 2.0 * margin_px - spanY * scale_) / 2.0 + maxY * scale_;
  }

  PlanePoint at(double longitude, double latitude) const {
    const PlanePoint p = projection_.project(longitude, latitude);
    // y is subtracted because picture coordinates grow downwards while the projection's grow
    // northwards.
    return {offsetX_ + p.x * scale_, offsetY_ - p.y * scale_};
  }
  std::string pair(double longitude, double latitude) const {
    const PlanePoint p = at(longitude, latitude);
    return px(p.x) + "," + px(p.y);
  }
  double height_px() const { return height_px_; }
  double mapWidth_px() const { return mapWidth_px_; }
  double pixelsPerMetre() const { return scale_; }

 private:
  // Static, because it runs while projection_ is being initialised, before the other members have
  // their values. Swaths, target points and home are not counted here: they affect only the
  // extent, and the offsets make up for a centre that is not the middle of the drawing.
  static LocalProjection centreOf(const PlannedRoute& route) {
    std::vector<Coordinate> points = route.targetLine;
    for (const RouteWaypoint& point : route.waypoints) {
      Coordinate c;
      c.x = point.longitude_deg;
      c.y = point.latitude_deg;
      points.push_back(c);
    }
    return LocalProjection::around(points);
  }

  // The constructor sets this in its initialiser list and projects with it straight away; the
  // members below are worked out from the result.
  LocalProjection projection_;
  double height_px_ = 0.0;
  double mapWidth_px_ = maxMapWidth_px;
  double scale_ = 1.0;
  double offsetX_ = 0.0;
  double offsetY_ = 0.0;
};

const char* style() {
  return R"(<style>
  .background { fill: #f7f5f0; }
  .panel { fill: #ffffff; stroke: #c8c4ba; }
  .swath { stroke: none; fill-opacity: 0.16; }
  .swath-key { stroke: none; fill-opacity: 0.35; }
  .target { fill: none; stroke: #e08a1e; stroke-width: 5; stroke-opacity: 0.55; stroke-linejoin: round; }
  .stripe polyline { fill: none; stroke-width: 1.8; stroke-linejoin: round; }
  .transition { fill: none; stroke: #555555; stroke-width: 1.4; stroke-dasharray: 5 3; }
  .feeder { fill: none; stroke: #1a9850; stroke-width: 1.6; stroke-dasharray: 2 3; }
  .aim { stroke: #7a7a7a; stroke-width: 0.5; stroke-opacity: 0.2; }
  .action { stroke: none; }
  .preturn { fill: #ffffff; stroke: #c0392b; stroke-width: 1.2; }
  .corner { fill: #ffffff; stroke: #333333; stroke-width: 1.2; }
  .start { fill: #1a9850; stroke: #ffffff; stroke-width: 1.5; }
  .home { fill: #ffffff; stroke: #1a9850; stroke-width: 2; }
  .scale { fill: #333333; stroke: #333333; }
  .north { fill: #333333; }
  text { font-family: 'DejaVu Sans', Helvetica, Arial, sans-serif; fill: #222222; font-size: 13px; }
  text.title { font-size: 14px; font-weight: bold; }
  text.small { font-size: 11px; fill: #555555; }
</style>
)";
}

void drawAims(std::ostringstream& svg, const PlannedRoute& route, const Canvas& canvas) {
  svg << "<g class=\"aims\">\n";
  for (const RouteWaypoint& point : route.waypoints) {
    if (!point.isAimed()) continue;
    const PlanePoint from = canvas.at(point.longitude_deg, point.latitude_deg);
    const PlanePoint to = canvas.at(point.targetPoint->x, point.targetPoint->y);
    svg << "<line class=\"aim\" x1=\"" << px(from.x) << "\" y1=\"" << px(from.y) << "\" x2=\""
        << px(to.x) << "\" y2=\"" << px(to.y) << "\"/>\n";
  }
  svg << "</g>\n";
}

// Translucent bands under the route: the ground each stripe leg images, in its stripe's colour,
// a path per straight run of a stripe with a closed outline per leg; filled nonzero, the legs'
// overlaps are shaded once.
void drawSwaths(std::ostringstream& svg, const PlannedRoute& route, const Canvas& canvas) {
  // Leaves out the group altogether when there are no swaths.
  if (route.swaths.empty()) return;
  svg << "<g class=\"swaths\">\n";
  for (const SwathRun& run : swathRuns(route.swaths)) {
    svg << "<path class=\"swath\" data-stripe=\"" << run.stripe << "\" fill=\""
        << stripeColour(run.stripe) << "\" d=\"";
    for (std::size_t k = run.first; k < run.last; ++k) {
      // Each leg starts again with M and ends with Z, so one path holds several closed rings: "M a
      // L b L c L d Z M ...". As the opacity applies to the path as a whole, ground covered by two
      // legs of a run does not come out darker.
      const char* command = "M";
      for (const Coordinate& corner : swathRing(route.swaths[k])) {
        svg << command << canvas.pair(corner.x, corner.y);
        command = "L";
      }
      svg << 'Z';
    }
    svg << "\"/>\n";
  }
  svg << "</g>\n";
}

void drawTarget(std::ostringstream& svg, const PlannedRoute& route, const Canvas& canvas) {
  svg << "<polyline class=\"target\" points=\"";
  for (const Coordinate& vertex : route.targetLine) svg << canvas.pair(vertex.x, vertex.y) << ' ';
  svg << "\"/>\n";
}

// Draws the connections first and the stripes over them. The list of waypoints is read once for
// the connections and again for every stripe, which gives each stripe one group even where the
// route leaves it and comes back.
void drawRoute(std::ostringstream& svg, const PlannedRoute& route, const Canvas& canvas) {
  const std::vector<RouteWaypoint>& points = route.waypoints;
  svg << "<g class=\"transitions\">\n";
  // Written as i + 1 < size() because size() - 1 would wrap round to a huge number for an empty
  // list.
  for (std::size_t i = 0; i + 1 < points.size(); ++i) {
    if (!isTransition(points, i) && !isFeeder(points, i)) continue;
    svg << "<polyline class=\"" << (isFeeder(points, i) ? "feeder" : "transition") << "\" points=\""
        << canvas.pair(points[i].longitude_deg, points[i].latitude_deg) << ' '
        << canvas.pair(points[i + 1].longitude_deg, points[i + 1].latitude_deg) << "\"/>\n";
  }
  svg << "</g>\n";
  for (int stripe = 0; stripe < route.stripeCount; ++stripe) {
    svg << "<g class=\"stripe\" data-stripe=\"" << stripe << "\" stroke=\"" << stripeColour(stripe)
        << "\" fill=\"" << stripeColour(stripe) << "\">\n";
    std::size_t i = 0;
    // Finds the unbroken runs of this stripe. Stripes 0 0 0 1 1 0 0 give stripe 0 two polylines,
    // points 0 to 2 and points 5 to 6; a single polyline would draw a false line across the gap.
    // The inner loop moves the same index, so the search goes on behind the run.
    while (i < points.size()) {
      if (points[i].stripe != stripe) {
        ++i;
        continue;
      }
      svg << "<polyline points=\"";
      for (; i < points.size() && points[i].stripe == stripe; ++i) {
        svg << canvas.pair(points[i].longitude_deg, points[i].latitude_deg) << ' ';
      }
      svg << "\"/>\n";
    }
    for (const RouteWaypoint& point : points) {
      // The dots come after the stripe's lines so that they lie on top, and take their colour from
      // the group's fill.
      if (point.stripe != stripe || point.kind != WaypointKind::action) continue;
      const PlanePoint p = canvas.at(point.longitude_deg, point.latitude_deg);
      svg << "<circle class=\"action\" cx=\"" << px(p.x) << "\" cy=\"" << px(p.y)
          << "\" r=\"1.6\"/>\n";
    }
    svg << "</g>\n";
  }
}

// The conditions have to match those of drawRoute and drawMarkers, or the legend would list a
// symbol that is not on the map or miss one that is. The list of waypoints must not be empty,
// since front() is taken below.
DrawnSymbols drawnSymbols(const PlannedRoute& route, const Canvas& canvas) {
  DrawnSymbols drawn;
  const std::vector<RouteWaypoint>& points = route.waypoints;
  for (std::size_t i = 0; i < points.size(); ++i) {
    if (i + 1 < points.size() && isTransition(points, i)) drawn.transitions = true;
    if (i + 1 < points.size() && isFeeder(points, i)) drawn.feeder = true;
    // A pre-turn point counts as such whatever its stripe; only the others are tested for being
    // corner points. drawMarkers decides in the same order.
    if (points[i].kind == WaypointKind::preturn) {
      drawn.loopPoints = true;
    } else if (points[i].stripe < 0 && points[i].kind != WaypointKind::feeder) {
      drawn.cornerPoints = true;
    }
    if (points[i].isAimed()) drawn.aimLines = true;
  }
  const PlanePoint start = canvas.at(points.front().longitude_deg, points.front().latitude_deg);
  const PlanePoint home = canvas.at(route.home.x, route.home.y);
  // Measured in pixels, not metres, because what matters is whether the two marks can be told
  // apart: at 0.4 px per metre home must be more than 10 m from the start.
  drawn.home = std::hypot(home.x - start.x, home.y - start.y) > 4.0;
  return drawn;
}

// A box of the picture: x to the right, y down, in pixels.
struct Box {
  double left = 0.0;
  double top = 0.0;
  double right = 0.0;
  double bottom = 0.0;
};

// Whether the segment from `a` to `b` meets `box` (Liang-Barsky clipping).
bool meets(const PlanePoint& a, const PlanePoint& b, const Box& box) {
  double from = 0.0;
  double to = 1.0;
  const double dx = b.x - a.x;
  const double dy = b.y - a.y;
  const auto clip = [&](double denominator, double numerator) {
    // The segment runs parallel to this edge, so it is either on the inner side along its whole
    // length or misses the box; this also avoids dividing by zero.
    if (denominator == 0.0) return numerator >= 0.0;
    const double t = numerator / denominator;
    // With a negative denominator the segment enters across this edge and can only raise `from`;
    // with a positive one it leaves and can only lower `to`.
    if (denominator < 0.0) {
      if (t > to) return false;
      from = std::max(from, t);
    } else {
      if (t < from) return false;
      to = std::min(to, t);
    }
    return true;
  };
  return clip(-dx, a.x - box.left) && clip(dx, box.right - a.x) && clip(-dy, a.y - box.top) &&
         clip(dy, box.bottom - a.y) && from <= to;
}

// Where a label of `characters` characters beside the mark at `mark` (of radius `radius_px`)
// crosses the fewest lines of the route and the target line, inside the map: the position of
// its text (left end of the baseline). The first of the tried places wins a tie.
PlanePoint labelPosition(const PlannedRoute& route, const Canvas& canvas, const PlanePoint& mark,
                         double radius_px, std::size_t characters) {
  constexpr double charWidth_px = 7.5;  // of the 13 px sans-serif text, generously
  constexpr double ascent_px = 11.0;
  constexpr double descent_px = 3.0;
  const double width_px = charWidth_px * static_cast<double>(characters);
  const double gap_px = radius_px + 3.0;
  // In order: upper right, lower right, upper left, lower left, right, left, above, below. An SVG
  // text's y is its baseline, so the places below the mark add the ascent to keep the letters
  // clear of it.
  const std::vector<PlanePoint> places = {
      {mark.x + gap_px, mark.y - gap_px},
      {mark.x + gap_px, mark.y + gap_px + ascent_px},
      {mark.x - gap_px - width_px, mark.y - gap_px},
      {mark.x - gap_px - width_px, mark.y + gap_px + ascent_px},
      {mark.x + gap_px, mark.y + ascent_px / 2.0},
      {mark.x - gap_px - width_px, mark.y + ascent_px / 2.0},
      {mark.x - width_px / 2.0, mark.y - gap_px - descent_px},
      {mark.x - width_px / 2.0, mark.y + gap_px + ascent_px},
  };
  // Both lines are projected once here instead of again for each of the eight places.
  std::vector<PlanePoint> route_px;
  for (const RouteWaypoint& point : route.waypoints) {
    route_px.push_back(canvas.at(point.longitude_deg, point.latitude_deg));
  }
  std::vector<PlanePoint> target_px;
  for (const Coordinate& vertex : route.targetLine)
    target_px.push_back(canvas.at(vertex.x, vertex.y));
  const auto crossings = [&](const Box& box) {
    int count = 0;
    for (const std::vector<PlanePoint>* line : {&route_px, &target_px}) {
      for (std::size_t i = 0; i + 1 < line->size(); ++i) {
        if (meets((*line)[i], (*line)[i + 1], box)) ++count;
      }
    }
    const bool inside = box.left >= 0.0 && box.top >= 0.0 && box.right <= canvas.mapWidth_px() &&
                        box.bottom <= canvas.height_px();
    // A large penalty instead of a refusal: a place outside the map loses to any place inside, but
    // if all are outside the one with the fewest crossings is still found.
    return inside ? count : count + 1000000;
  };
  PlanePoint best = places.front();
  int fewest = std::numeric_limits<int>::max();
  for (const PlanePoint& place : places) {
    const int count =
        crossings({place.x, place.y - ascent_px, place.x + width_px, place.y + descent_px});
    // Strictly fewer, so that an equal count later in the list does not replace an earlier place.
    if (count < fewest) {
      fewest = count;
      best = place;
    }
  }
  return best;
}

// The start is drawn last and so lies over the home mark and the points where they overlap.
void drawMarkers(std::ostringstream& svg, const PlannedRoute& route, const Canvas& canvas,
                 const DrawnSymbols& drawn) {
  svg << "<g class=\"markers\">\n";
  for (const RouteWaypoint& point : route.waypoints) {
    const PlanePoint p = canvas.at(point.longitude_deg, point.latitude_deg);
    if (point.kind == WaypointKind::preturn) {
      svg << "<circle class=\"preturn\" cx=\"" << px(p.x) << "\" cy=\"" << px(p.y)
          << "\" r=\"2.6\"/>\n";
    } else if (point.stripe < 0 && point.kind != WaypointKind::feeder) {
      // Half of the 5.6 pixel side is taken off, as a rect is placed by its corner and not by its
      // centre.
      svg << "<rect class=\"corner\" x=\"" << px(p.x - 2.8) << "\" y=\"" << px(p.y - 2.8)
          << "\" width=\"5.6\" height=\"5.6\"/>\n";
    }
  }
  const RouteWaypoint& first = route.waypoints.front();
  const PlanePoint start = canvas.at(first.longitude_deg, first.latitude_deg);
  const PlanePoint home = canvas.at(route.home.x, route.home.y);
  if (drawn.home) {
    // 6.0 is the radius of the circle drawn below and 4 the length of "home"; for the start they
    // are 7.0 and 5. They have to change together with the circle and the text.
    const PlanePoint label = labelPosition(route, canvas, home, 6.0, 4);
    svg << "<circle class=\"home\" cx=\"" << px(home.x) << "\" cy=\"" << px(home.y)
        << "\" r=\"6\"/>\n<text class=\"home-label\" x=\"" << px(label.x) << "\" y=\""
        << px(label.y) << "\">home</text>\n";
  }
  const PlanePoint label = labelPosition(route, canvas, start, 7.0, 5);
  svg << "<circle class=\"start\" cx=\"" << px(start.x) << "\" cy=\"" << px(start.y)
      << "\" r=\"7\"/>\n<text class=\"start-label\" x=\"" << px(label.x) << "\" y=\"" << px(label.y)
      << "\">start</text>\n";
  svg << "</g>\n";
}

// A bar of a round length (1, 2 or 5 times a power of ten metres) at the foot of the legend,
// at most 150 pixels long.
void drawScaleBar(std::ostringstream& svg, const Canvas& canvas) {
  // The length in metres that 150 pixels stand for. At 0.4 px per metre this is 375 m, the power
  // of ten is 100, the step 2 fits and 5 does not, so the bar stands for 200 m and is 80 pixels
  // long.
  const double wanted_m = 150.0 / canvas.pixelsPerMetre();
  const double power = std::pow(10.0, std::floor(std::log10(wanted_m)));
  double length_m = power;
  // The steps rise, so the last one that fits wins. The step of 10 matters only if rounding in the
  // logarithm has put the power one decade too low.
  for (double step : {2.0, 5.0, 10.0}) {
    if (step * power <= wanted_m) length_m = step * power;
  }
  const double length_px = length_m * canvas.pixelsPerMetre();
  const double x = canvas.mapWidth_px() + 15.0;
  const double y = canvas.height_px() - 40.0;
  svg << "<g class=\"scale\">\n<rect x=\"" << px(x) << "\" y=\"" << px(y) << "\" width=\""
      << px(length_px) << "\" height=\"4\"/>\n"
      << "<rect x=\"" << px(x) << "\" y=\"" << px(y - 5) << "\" width=\"1.5\" height=\"14\"/>\n"
      << "<rect x=\"" << px(x + length_px - 1.5) << "\" y=\"" << px(y - 5)
      << "\" width=\"1.5\" height=\"14\"/>\n"
      << "<text x=\"" << px(x + length_px + 8) << "\" y=\"" << px(y + 6) << "\">"
      << formatDistance(length_m) << "</text>\n</g>\n";
}

// Above the scale bar: north is up in the projection.
void drawNorthArrow(std::ostringstream& svg, const Canvas& canvas) {
  const double x = canvas.mapWidth_px() + legendWidth_px - 45.0;
  // The letter's baseline ends up 62 pixels above the foot of the map, clear of the scale bar,
  // whose end marks begin 45 pixels above it.
  const double y = canvas.height_px() - 110.0;
  svg << "<g class=\"north\">\n<path d=\"M " << px(x) << ' ' << px(y) << " L " << px(x + 9) << ' '
      << px(y + 30) << " L " << px(x) << ' ' << px(y + 23) << " L " << px(x - 9) << ' '
      << px(y + 30) << " Z\"/>\n<text x=\"" << px(x - 5) << "\" y=\"" << px(y + 48)
      << "\">N</text>\n</g>\n";
}

// Writes the entries from top to bottom with `y` as a cursor: each title line, entry and figure is
// put at `y` and then moves it down by its own line height.
void drawLegend(std::ostringstream& svg, const PlannedRoute& route, const RouteSummary& summary,
                const Canvas& canvas, const DrawnSymbols& drawn, const std::string& title) {
  const double x = canvas.mapWidth_px() + 10.0;
  double y = 30.0;
  svg << "<g class=\"legend\">\n<rect class=\"panel\" x=\"" << px(x - 5) << "\" y=\"10\" width=\""
      << px(legendWidth_px - 15) << "\" height=\"" << px(canvas.height_px() - 20)
      << "\" rx=\"6\"/>\n";
  for (const std::string& line : wrapped(title, 26)) {
    svg << "<text class=\"title\" x=\"" << px(x + 5) << "\" y=\"" << px(y) << "\">"
        << xmlEscaped(line) << "</text>\n";
    y += 20.0;
  }
  y += 8.0;
  // Moves the cursor after writing. The symbols read `y` while they are being built, so each one
  // must be built directly before its entry; a symbol prepared earlier would land on another line.
  const auto entry = [&](const std::string& symbol, const std::string& label) {
    svg << symbol << "<text x=\"" << px(x + 45) << "\" y=\"" << px(y + 4) << "\">"
        << xmlEscaped(label) << "</text>\n";
    y += 22.0;
  };
  const auto swatch = [&](const std::string& cssClass, const std::string& stroke) {
    return "<line class=\"" + cssClass + "\" x1=\"" + px(x + 5) + "\" y1=\"" + px(y) + "\" x2=\"" +
           px(x + 35) + "\" y2=\"" + px(y) + "\"" + stroke + "/>";
  };
  entry(swatch("target", ""), "target line");
  // Keeps the list short: with 12 stripes, seven entries are followed by "... 12 stripes in all".
  // Seven is also below the number of colours, so no colour appears twice.
  const int shown = std::min(route.stripeCount, 7);
  if (!route.swaths.empty()) {
    // One band in the colour of each stripe's swaths, side by side.
    std::string bands;
    // At least one band, so that swaths on a route with a stripe count of 0 do not cause a
    // division by zero. The bands share 30 pixels, the length of the line symbols: three stripes
    // get 10 each.
    const int keys = std::max(shown, 1);
    const double width_px = 30.0 / keys;
    for (int stripe = 0; stripe < keys; ++stripe) {
      bands += "<rect class=\"swath-key\" data-stripe=\"" + std::to_string(stripe) + "\" x=\"" +
               px(x + 5 + stripe * width_px) + "\" y=\"" + px(y - 6) + "\" width=\"" +
               px(width_px) + "\" height=\"12\" fill=\"" + stripeColour(stripe) + "\"/>";
    }
    entry(bands, "swath (ground imaged)");
  }
  for (int stripe = 0; stripe < shown; ++stripe) {
    // The colour differs per stripe, so it is passed as attributes instead of a class. The text
    // starts with a blank because it is put straight after the y2 attribute.
    entry(swatch("", " stroke=\"" + std::string(stripeColour(stripe)) + "\" stroke-width=\"2\""),
          "stripe " + std::to_string(stripe + 1));
  }
  if (route.stripeCount > shown) {
    entry("", "... " + std::to_string(route.stripeCount) + " stripes in all");
  }
  if (drawn.transitions) entry(swatch("transition", ""), "between stripes");
  if (drawn.feeder) entry(swatch("feeder", ""), "feeder leg from home");
  if (drawn.cornerPoints) {
    entry("<rect class=\"corner\" x=\"" + px(x + 17) + "\" y=\"" + px(y - 3) +
              "\" width=\"6\" height=\"6\"/>",
          "corner-route point");
  }
  if (drawn.loopPoints) {
    entry("<circle class=\"preturn\" cx=\"" + px(x + 20) + "\" cy=\"" + px(y) + "\" r=\"3\"/>",
          "pre-turn loop point");
  }
  if (drawn.aimLines) {
    // The opacity has to be an inline style, since a plain attribute would lose to the 0.2 of the
    // .aim rule, at which a single line is hardly visible.
    entry("<line class=\"aim\" style=\"stroke-opacity:0.8\" x1=\"" + px(x + 5) + "\" y1=\"" +
              px(y) + "\" x2=\"" + px(x + 35) + "\" y2=\"" + px(y) + "\"/>",
          "aim line (to target point)");
  }
  entry("<circle class=\"start\" cx=\"" + px(x + 20) + "\" cy=\"" + px(y) + "\" r=\"6\"/>",
        "start");
  if (drawn.home) {
    entry("<circle class=\"home\" cx=\"" + px(x + 20) + "\" cy=\"" + px(y) + "\" r=\"5\"/>",
          "home (take-off)");
  }
  y += 10.0;
  std::vector<std::string> figures = {
      std::to_string(summary.stripes) + " stripes, " + std::to_string(summary.waypoints) +
          " waypoints",
      std::to_string(summary.preturnLoops) + " pre-turn loops, " +
          std::to_string(summary.cornerRoutes) + " corner routes",
      std::to_string(summary.aimedPoints) + " aimed points",
      "length " + formatDistance(summary.length_m) + ", " + formatDuration(summary.flightTime_s),
      std::string("altitude frame: ") + frameName(summary.frame),
  };
  // Coverage is optional, so the last line of figures appears only when it was worked out.
  if (summary.coverage) {
    figures.push_back("imaged " + formatShare(summary.coverage->coveredShare()) +
                      " of the target line, " + std::to_string(summary.coverage->gaps.size()) +
                      " gaps");
  }
  for (const std::string& line : figures) {
    svg << "<text class=\"small\" x=\"" << px(x + 5) << "\" y=\"" << px(y) << "\">"
        << xmlEscaped(line) << "</text>\n";
    y += 18.0;
  }
  svg << "</g>\n";
}

}  // namespace

// Puts the picture together; `route` must have at least one waypoint. The title appears twice, as
// the document's <title> and wrapped at the head of the legend, and is escaped in both places.
std::string svgText(const PlannedRoute& route, const RouteSummary& summary,
                    const std::string& title) {
  const Canvas canvas(route);
  const double width = canvas.mapWidth_px() + legendWidth_px;
  // A route with heights gets its altitude profile in a panel under the map.
  const bool withProfile = routeHasHeights(route);
  // The 10 extra pixels remain free below the profile, which starts right at the foot of the map.
  const double height = canvas.height_px() + (withProfile ? profileHeight_px + 10.0 : 0.0);
  std::ostringstream svg;
  svg << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
      << "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" << px(width) << "\" height=\""
      << px(height) << "\" viewBox=\"0 0 " << px(width) << ' ' << px(height) << "\">\n"
      << "<title>" << xmlEscaped(title) << "</title>\n"
      << style() << "<rect class=\"background\" x=\"0\" y=\"0\" width=\"" << px(width)
      << "\" height=\"" << px(height) << "\"/>\n";
  if (withProfile) {
    // The profile is drawn in coordinates of its own from (0, 0) and moved into place by the
    // group. Taking 20 off the width leaves 10 pixels on each side.
    svg << "<g transform=\"translate(10," << px(canvas.height_px()) << ")\">\n"
        << profileSvgElements(routeProfileOver(route), width - 20.0, profileHeight_px) << "</g>\n";
  }
  // SVG paints in document order, so the swaths lie lowest, then the aim lines, the target line,
  // the route and the markers. Changing the order of the calls would hide thin lines under wide
  // ones.
  drawSwaths(svg, route, canvas);
  drawAims(svg, route, canvas);
  drawTarget(svg, route, canvas);
  drawRoute(svg, route, canvas);
  const DrawnSymbols drawn = drawnSymbols(route, canvas);
  drawMarkers(svg, route, canvas, drawn);
  drawLegend(svg, route, summary, canvas, drawn, title);
  drawScaleBar(svg, canvas);
  drawNorthArrow(svg, canvas);
  svg << "</svg>\n";
  return svg.str();
}

}  // namespace ribbon::cli
