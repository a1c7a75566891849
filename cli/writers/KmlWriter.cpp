/*
 * Streams the route as a KML document to a TextSink: shared styles and schemas first, then folders
 * for the waypoints, the whole route, its stripes, the target line and the swaths. Placemarks
 * refer to styles and schemas by "#id", so the ids written in styles and writeKml must match those
 * used in the folder functions. Whether the route has heights is decided once, for all its points
 * together, and passed down, so that points and lines are drawn in the same way. The target line
 * and swaths are clamped to the ground in any case.
 */
#include "writers/KmlWriter.h"

#include "coverage/Swaths.h"
#include "writers/RouteStyle.h"

#include <algorithm>
#include <cmath>
#include <string_view>

namespace ribbon::cli {
namespace {

// KML colours are aabbggrr; `rgb` is "#rrggbb".
std::string kmlColour(const char* rgb, const char* alpha = "ff") {
  // Skips the "#" and takes the pairs in reverse: "#1f77b4" with alpha "40" becomes "40b4771f".
  const std::string_view hex(rgb + 1, 6);
  std::string colour = alpha;
  colour.append(hex.substr(4, 2)).append(hex.substr(2, 2)).append(hex.substr(0, 2));
  return colour;
}

void lineStyle(TextSink& out, const std::string& id, const std::string& colour, double width) {
  out.put("<Style id=\"" + id + "\"><LineStyle><color>" + colour + "</color><width>");
  out.number(width);
  out.put("</width></LineStyle></Style>\n");
}

// A pin in `colour`, or no pin at all (an icon of scale 0) when `colour` is null.
void pinStyle(TextSink& out, const char* id, const char* colour) {
  out.put("<Style id=\"");
  out.put(id);
  out.put("\"><IconStyle>");
  if (colour != nullptr) {
    out.put("<color>" + kmlColour(colour) + "</color><scale>0.7</scale>");
  } else {
    out.put("<scale>0</scale>");
  }
  // A label scale of 0 hides the name beside the point on the map; the name itself stays in the
  // placemark.
  out.put("</IconStyle><LabelStyle><scale>0</scale></LabelStyle></Style>\n");
}

// A translucent fill without an outline.
void fillStyle(TextSink& out, const std::string& id, const std::string& colour) {
  out.put("<Style id=\"" + id + "\"><LineStyle><width>0</width></LineStyle><PolyStyle><color>" +
          colour + "</color><outline>0</outline></PolyStyle></Style>\n");
}

// Writes a line and a fill style for each palette entry. The folders pick one by stripe number
// modulo stripeColourCount, so with a palette of 8, stripe 9 would use "stripe1". The fills have
// alpha 40 in hex, about a quarter opaque, so the map shows through the swaths.
void styles(TextSink& out) {
  for (int stripe = 0; stripe < stripeColourCount; ++stripe) {
    lineStyle(out, "stripe" + std::to_string(stripe), kmlColour(stripeColour(stripe)), 3.0);
    fillStyle(out, "swath" + std::to_string(stripe), kmlColour(stripeColour(stripe), "40"));
  }
  lineStyle(out, "route", kmlColour(colour::transition), 1.5);
  lineStyle(out, "target", kmlColour(colour::target, "8c"), 5.0);
  pinStyle(out, "aimed", colour::aim);
  pinStyle(out, "preturn", colour::preturn);
  pinStyle(out, "nopin", nullptr);
}

struct Field {
  const char* name;
  const char* type;
};

// The id serves as both name and id; SchemaData elements find the schema through "#" and this id.
// The field names have to match those that simpleData writes.
void schema(TextSink& out, const char* id, std::initializer_list<Field> fields) {
  out.put("<Schema name=\"");
  out.put(id);
  out.put("\" id=\"");
  out.put(id);
  out.put("\">\n");
  for (const Field& field : fields) {
    out.put("<SimpleField name=\"");
    out.put(field.name);
    out.put("\" type=\"");
    out.put(field.type);
    out.put("\"/>\n");
  }
  out.put("</Schema>\n");
}

// Writes the text as it stands, without XML escaping, so callers must pass text free of markup
// characters.
void simpleData(TextSink& out, const char* name, std::string_view text) {
  out.put("<SimpleData name=\"");
  out.put(name);
  out.put("\">");
  out.put(text);
  out.put("</SimpleData>");
}

// Callers cast their int and size_t values to long long: without the cast, the call would be
// ambiguous between this overload and the one for double.
void simpleData(TextSink& out, const char* name, long long value) {
  out.put("<SimpleData name=\"");
  out.put(name);
  out.put("\">");
  out.integer(value);
  out.put("</SimpleData>");
}

void simpleData(TextSink& out, const char* name, double value) {
  // A number that is not finite gets no element at all, so the field is missing from that
  // placemark rather than zero or "nan".
  if (!std::isfinite(value)) return;
  out.put("<SimpleData name=\"");
  out.put(name);
  out.put("\">");
  out.number(value);
  out.put("</SimpleData>");
}

// Writes one KML tuple, longitude then latitude, with the height added only when it is finite. The
// caller adds the white space that separates tuples.
void position(TextSink& out, double longitude_deg, double latitude_deg, double height_m) {
  out.number(longitude_deg);
  out.put(',');
  out.number(latitude_deg);
  if (std::isfinite(height_m)) {
    out.put(',');
    out.number(height_m);
  }
}

// The point's height above sea level, as globe viewers place it: the planned height of a route
// fitted to heights, else the take-off point's height plus the height flown above it.
double heightAboveSea_m(const PlannedRoute& route, const RouteWaypoint& point) {
  // With the take-off point at 120 m and a point flown 50 m above it, the result is 170 m. It is
  // not finite when a height it needs is not, which is what routeHasAltitudes tests.
  return route.frame == AltitudeFrame::relative ? route.home.z + point.altitude_m : point.height_m;
}

// Every point has a height above sea level to be drawn at; else the route lies on the ground.
bool routeHasAltitudes(const PlannedRoute& route) {
  // All or nothing: a single point without a height puts the whole route on the ground, since a
  // line has one altitudeMode for all its points.
  return std::all_of(
      route.waypoints.begin(), route.waypoints.end(),
      [&](const RouteWaypoint& point) { return std::isfinite(heightAboveSea_m(route, point)); });
}

// What the document says about its heights.
std::string heightsNote(const PlannedRoute& route) {
  if (route.frame != AltitudeFrame::relative) {
    return "Route heights are above sea level, as planned (altitudeMode absolute).";
  }
  // Other frames have returned above, so from here on the heights are relative to the take-off
  // point.
  if (route.homeHeightKnown) {
    return "Route heights are above sea level (altitudeMode absolute): the take-off point's height "
           "from plan.homePosition plus the height flown above it.";
  }
  return "The take-off point's height above sea level is not known (plan.homePosition gives "
         "none): route heights are the heights flown above the take-off point, drawn as if it "
         "lay at sea level (altitudeMode absolute). Give its height in plan.homePosition to see "
         "the route where it flies.";
}

void waypointPlacemark(TextSink& out, const PlannedRoute& route, std::size_t seq, bool altitudes) {
  const RouteWaypoint& point = route.waypoints[seq];
  out.put("<Placemark><name>WP");
  out.integer(static_cast<long long>(seq));
  out.put("</name><styleUrl>#");
  // An aimed point takes the aimed pin even if it is also a pre-turn point; points that are
  // neither get the icon of scale 0.
  out.put(point.isAimed() ? "aimed" : point.kind == WaypointKind::preturn ? "preturn" : "nopin");
  out.put("</styleUrl><ExtendedData><SchemaData schemaUrl=\"#waypoints\">");
  simpleData(out, "seq", static_cast<long long>(seq));
  simpleData(out, "kind", kindName(point.kind));
  if (point.actionType) simpleData(out, "actionType", static_cast<long long>(*point.actionType));
  simpleData(out, "motionType", static_cast<long long>(point.motionType));
  simpleData(out, "stripe", static_cast<long long>(point.stripe));
  simpleData(out, "altitude", point.altitude_m);
  simpleData(out, "terrainHeight", point.terrainHeight_m);
  if (point.isAimed()) {
    simpleData(out, "targetPointIndex", static_cast<long long>(point.targetPointIndex));
    simpleData(out, "targetLongitude", point.targetPoint->x);
    simpleData(out, "targetLatitude", point.targetPoint->y);
    simpleData(out, "targetHeight", point.targetPoint->z);
  }
  out.put("</SchemaData></ExtendedData><Point>");
  // Without this element KML falls back to clampToGround, which suits coordinates written without
  // a height.
  if (altitudes) out.put("<altitudeMode>absolute</altitudeMode>");
  out.put("<coordinates>");
  position(out, point.longitude_deg, point.latitude_deg,
           altitudes ? heightAboveSea_m(route, point) : noValue);
  out.put("</coordinates></Point></Placemark>\n");
}

// Opens a Placemark and leaves it open. The calls belong in the order lineStart, ExtendedData,
// lineGeometryStart, the points, lineEnd, which closes both the LineString and the Placemark. Name
// and style are not escaped.
void lineStart(TextSink& out, const std::string& name, const std::string& style) {
  out.put("<Placemark><name>" + name + "</name><styleUrl>#" + style + "</styleUrl>");
}

// tessellate makes a line clamped to the ground follow the terrain between its points; it has no
// effect in absolute mode.
void lineGeometryStart(TextSink& out, const char* mode) {
  out.put("<LineString><tessellate>1</tessellate><altitudeMode>");
  out.put(mode);
  out.put("</altitudeMode><coordinates>\n");
}

void lineEnd(TextSink& out) { out.put("</coordinates></LineString></Placemark>\n"); }

// The range is half-open: the point at index "to" is not written, so routeFolder passes the full
// size and stripesFolder the index after its run.
void routePoints(TextSink& out, const PlannedRoute& route, std::size_t from, std::size_t to,
                 bool altitudes) {
  for (std::size_t i = from; i < to; ++i) {
    const RouteWaypoint& point = route.waypoints[i];
    position(out, point.longitude_deg, point.latitude_deg,
             altitudes ? heightAboveSea_m(route, point) : noValue);
    out.put('\n');
  }
}

void routeFolder(TextSink& out, const PlannedRoute& route, bool altitudes) {
  out.put("<Folder><name>route</name>\n");
  lineStart(out, "route", "route");
  out.put("<ExtendedData><SchemaData schemaUrl=\"#lines\">");
  simpleData(out, "role", "route");
  simpleData(out, "altitudeFrame", frameName(route.frame));
  out.put("</SchemaData></ExtendedData>");
  lineGeometryStart(out, altitudes ? "absolute" : "clampToGround");
  routePoints(out, route, 0, route.waypoints.size(), altitudes);
  lineEnd(out);
  out.put("</Folder>\n");
}

// Each stripe's run of points, with the loops flown on it; a stripe flown in several runs gets
// a line per run.
void stripesFolder(TextSink& out, const PlannedRoute& route, bool altitudes) {
  out.put("<Folder><name>stripes</name>\n");
  const std::vector<RouteWaypoint>& points = route.waypoints;
  // Cuts the points into runs of equal stripe number. Stripes 0, 0, 0, -1, 1, 1 give the runs [0,
  // 3), [3, 4) and [4, 6). Only runs of stripe 0 or more with at least two points become lines, so
  // the -1 between stripes and a lone point are passed over.
  for (std::size_t from = 0; from < points.size();) {
    const int stripe = points[from].stripe;
    std::size_t to = from + 1;
    while (to < points.size() && points[to].stripe == stripe) ++to;
    if (stripe >= 0 && to - from >= 2) {
      lineStart(out, "stripe " + std::to_string(stripe),
                "stripe" + std::to_string(stripe % stripeColourCount));
      out.put("<ExtendedData><SchemaData schemaUrl=\"#stripes\">");
      simpleData(out, "stripe", static_cast<long long>(stripe));
      out.put("</SchemaData></ExtendedData>");
      lineGeometryStart(out, altitudes ? "absolute" : "clampToGround");
      routePoints(out, route, from, to, altitudes);
      lineEnd(out);
    }
    from = to;
  }
  out.put("</Folder>\n");
}

void targetFolder(TextSink& out, const PlannedRoute& route) {
  // Heights of the target line are still written into the coordinates, though viewers ignore them
  // in clampToGround mode.
  const bool heights = targetHasHeights(route);
  out.put("<Folder><name>target</name>\n");
  lineStart(out, "target", "target");
  out.put("<ExtendedData><SchemaData schemaUrl=\"#lines\">");
  simpleData(out, "role", "target");
  out.put("</SchemaData></ExtendedData>");
  lineGeometryStart(out, "clampToGround");
  for (const Coordinate& vertex : route.targetLine) {
    position(out, vertex.x, vertex.y, heights ? vertex.z : noValue);
    out.put('\n');
  }
  lineEnd(out);
  out.put("</Folder>\n");
}

// A placemark per straight run of a stripe, a polygon per leg on the ground, in its stripe's
// colour; no folder when the payload's beam is not known.
void swathsFolder(TextSink& out, const PlannedRoute& route) {
  if (route.swaths.empty()) return;
  out.put("<Folder><name>swaths</name>\n");
  for (const SwathRun& run : swathRuns(route.swaths)) {
    out.put("<Placemark><name>swath</name><styleUrl>#swath" +
            std::to_string(run.stripe % stripeColourCount) + "</styleUrl>");
    out.put("<ExtendedData><SchemaData schemaUrl=\"#swaths\">");
    simpleData(out, "role", "swath");
    simpleData(out, "stripe", static_cast<long long>(run.stripe));
    out.put("</SchemaData></ExtendedData><MultiGeometry>");
    // Each leg of the run, up to but not including last, is a polygon of its own; the
    // MultiGeometry keeps them in a single placemark with one set of data.
    for (std::size_t k = run.first; k < run.last; ++k) {
      out.put("<Polygon><tessellate>1</tessellate><altitudeMode>clampToGround</altitudeMode>");
      out.put("<outerBoundaryIs><LinearRing><coordinates>");
      for (const Coordinate& corner : swathRing(route.swaths[k])) {
        position(out, corner.x, corner.y, noValue);
        out.put(' ');
      }
      out.put("</coordinates></LinearRing></outerBoundaryIs></Polygon>");
    }
    out.put("</MultiGeometry></Placemark>\n");
  }
  out.put("</Folder>\n");
}

}  // namespace

void writeKml(const PlannedRoute& route, const std::string& title, TextSink& sink) {
  sink.put("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n");
  sink.put("<kml xmlns=\"http://www.opengis.net/kml/2.2\">\n<Document>\n<name>");
  sink.put(xmlEscaped(title));
  sink.put("</name>\n<description>");
  sink.put(xmlEscaped(heightsNote(route)));
  sink.put("</description>\n");
  // Styles and schemas come before the folders, as KML expects shared elements ahead of the
  // features in a Document.
  styles(sink);
  schema(sink, "waypoints",
         {{"seq", "int"},
          {"kind", "string"},
          {"actionType", "int"},
          {"motionType", "int"},
          {"stripe", "int"},
          {"altitude", "double"},
          {"terrainHeight", "double"},
          {"targetPointIndex", "int"},
          {"targetLongitude", "double"},
          {"targetLatitude", "double"},
          {"targetHeight", "double"}});
  schema(sink, "lines", {{"role", "string"}, {"altitudeFrame", "string"}});
  schema(sink, "stripes", {{"stripe", "int"}});
  schema(sink, "swaths", {{"role", "string"}, {"stripe", "int"}});

  // Asked once for the whole document: it may walk all the waypoints, and the waypoints, route and
  // stripes folders must agree on the answer.
  const bool altitudes = routeHasAltitudes(route);
  sink.put("<Folder><name>waypoints</name>\n");
  for (std::size_t i = 0; i < route.waypoints.size(); ++i) {
    waypointPlacemark(sink, route, i, altitudes);
  }
  sink.put("</Folder>\n");
  routeFolder(sink, route, altitudes);
  stripesFolder(sink, route, altitudes);
  targetFolder(sink, route);
  swathsFolder(sink, route);
  sink.put("</Document>\n</kml>\n");
}

}  // namespace ribbon::cli
