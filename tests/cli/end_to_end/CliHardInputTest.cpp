// ribbon-plan end to end on input at the edges of what it accepts: settings read from a pipe,
// and target lines at the antimeridian and near a pole, whose stripes the builder makes beyond
// +-180 degrees of longitude.
#include "CliTestSupport.h"

#include <gdal_priv.h>
#include <gtest/gtest.h>
#include <ogrsf_frmts.h>

#include <algorithm>
#include <cmath>
#include <sstream>
#include <string>
#include <vector>

namespace ribbon::cli::test {
namespace {

using nlohmann::json;

// Each row runs through a shell, because a pipe hands out its bytes only once: a tool that opened
// or read the settings a second time would find nothing left, and the row would fail. Exit status
// 0 shows that the settings parsed, and a route with points shows that they were used.
TEST(RibbonPlanSettingsFromAPipe, AreReadOnceAndPlanned) {
  const std::string coast = example("sardinia-west-coast.geojson").string();
  const std::string radar = example("radar-aircraft.json").string();
  struct Row {
    const char* name;
    std::string command;  // run by /bin/sh in the folder
  };
  // RIBBON_PLAN_EXE is a string literal that joins the literals beside it, and single quotes keep
  // paths with spaces whole. In the last row the cat runs in the background, because opening a
  // named pipe for writing blocks until a reader opens it; in the foreground the shell would never
  // reach the tool.
  const std::vector<Row> rows = {
      {"-s - from a pipe",
       "cat '" + radar + "' | '" RIBBON_PLAN_EXE "' '" + coast + "' -s - -o route.geojson"},
      {"-s /dev/stdin from a pipe", "cat '" + radar + "' | '" RIBBON_PLAN_EXE "' '" + coast +
                                        "' -s /dev/stdin -o route.geojson"},
      {"-s a named pipe", "mkfifo s.json && (cat '" + radar +
                              "' > s.json &) && '" RIBBON_PLAN_EXE "' '" + coast +
                              "' -s s.json -o route.geojson"},
  };
  for (const Row& row : rows) {
    ScratchFolder folder;
    const ToolResult run = runTool("/bin/sh", {"-c", row.command}, folder.path());
    // A shell pipeline ends with the status of its last command, so this is the tool's status and
    // not that of cat.
    EXPECT_EQ(run.status, 0) << row.name << "\n" << run.err;
    EXPECT_GT(pointCount(readJson(folder / "route.geojson")), 0) << row.name;
  }
}

// Every longitude of a GeoJSON geometry or coordinate list.
void collectLongitudes(const json& coordinates, std::vector<double>& longitudes) {
  // Must come first: the next test indexes element 0, which an empty list does not have.
  if (coordinates.empty()) return;
  // A list that begins with a number is a single position, and its first number is the longitude;
  // latitude and height are passed over. From [[179.5, 10], [180, 10.2]] the function collects
  // 179.5 and 180.
  if (coordinates[0].is_number()) {
    longitudes.push_back(coordinates[0].get<double>());
    return;
  }
  // Recursing through the nesting lets one function serve points, lines, polygons and their
  // multi-part forms.
  for (const json& inner : coordinates) collectLongitudes(inner, longitudes);
}

// Puts the coordinates into the JSON text as they are, so the caller passes a complete array. The
// closing part ends the geometry, the feature, the list of features and the collection, in that
// order.
std::string lineCollection(const std::string& coordinates) {
  return R"({"type": "FeatureCollection", "features": [{"type": "Feature", "properties": {},
    "geometry": {"type": "LineString", "coordinates": )" +
         coordinates + "}}]}";
}

// The name does more than label failures: the test of cut lines and swaths picks its rows by the
// word "antimeridian" in it, so rewording a name can drop a row from that test.
struct EdgeLine {
  const char* name;
  std::string coordinates;
};

// The list is built on the first call and lives until the program ends, so the returned reference
// stays valid. In the last two rows the line lies 0.01 degrees from a pole, about 1.1 km, where a
// small step sideways changes the longitude by many degrees.
const std::vector<EdgeLine>& edgeLines() {
  static const std::vector<EdgeLine> rows = {
      {"ending on the antimeridian", "[[179.5, 10], [180, 10.2]]"},
      {"crossing the antimeridian westwards", "[[179.8, -20], [-179.8, -20.1]]"},
      {"starting on the antimeridian's west side", "[[-180, 5], [-179.6, 5.1]]"},
      {"at 89.99 degrees north", "[[0, 89.99], [90, 89.99]]"},
      {"at 89.99 degrees south", "[[-45, -89.99], [45, -89.99]]"},
  };
  return rows;
}

// One run writes five formats, and the longitudes from all of them go into one list that is
// checked at the end. Each format stores the longitude in its own place, so each has its own way
// of reading it.
TEST(RibbonPlanLongitudes, EveryWrittenLongitudeLiesWithinPlusMinus180) {
  for (const EdgeLine& row : edgeLines()) {
    ScratchFolder folder;
    writeText(folder / "line.geojson", lineCollection(row.coordinates));
    const ToolResult run = runRibbonPlan(
        {"line.geojson", "-s", example("radar-aircraft.json").string(), "-o", "route.geojson", "-o",
         "route.plan", "-o", "route.waypoints", "-o", "route.kml", "-o", "route.gpx"},
        folder.path());
    ASSERT_EQ(run.status, 0) << row.name << "\n" << run.err;

    std::vector<double> longitudes;
    const json route = readJson(folder / "route.geojson");
    for (const json& feature : route["features"]) {
      collectLongitudes(feature["geometry"]["coordinates"], longitudes);
      // The target point is a property and not part of the geometry, so the call above does not
      // reach it.
      if (feature["properties"].contains("targetPoint")) {
        longitudes.push_back(feature["properties"]["targetPoint"][0].get<double>());
      }
    }
    const json plan = readJson(folder / "route.plan");
    // The plan file puts latitude before longitude, the reverse of GeoJSON, hence index 1.
    longitudes.push_back(plan["mission"]["plannedHomePosition"][1].get<double>());
    for (const json& item : plan["mission"]["items"]) {
      // Index 5 holds the longitude of items with a position. Other items may hold null there,
      // which the check skips, or a plain number such as 0, which passes the range check
      // harmlessly.
      if (item["params"][5].is_number()) longitudes.push_back(item["params"][5].get<double>());
    }
    std::istringstream waypoints(readText(folder / "route.waypoints"));
    std::string line;
    std::getline(waypoints, line);  // the format line
    while (std::getline(waypoints, line)) {
      std::istringstream fields(line);
      std::string field;
      // Reads ten tab-separated fields over one another, so that the tenth, column 9 counted from
      // 0, is left: the longitude, after the latitude in column 8.
      for (int column = 0; column <= 9; ++column) std::getline(fields, field, '\t');
      longitudes.push_back(std::stod(field));
    }
    for (const char* file : {"route.kml", "route.gpx"}) {
      const ToolResult info =
          runTool(RIBBON_OGRINFO, {"-ro", "-al", "-q", "-geom=YES", file}, folder.path());
      ASSERT_EQ(info.status, 0) << row.name << ": " << file;
      std::istringstream text(info.out);
      std::string word;
      const std::size_t before = longitudes.size();
      // Points print as "POINT (lon lat ...)": the number after the parenthesis.
      while (text >> word) {
        // Splitting at blanks turns "POINT (179.5 10)" into "POINT", "(179.5" and "10)", so the
        // longitude is the word that opens the parenthesis. The cast is needed because isdigit is
        // undefined for negative character values.
        if (word.size() > 1 && word[0] == '(' &&
            std::isdigit(static_cast<unsigned char>(word[1])) != 0) {
          longitudes.push_back(std::stod(word.substr(1)));
        } else if (word.size() > 2 && word[0] == '(' && word[1] == '-') {
          longitudes.push_back(std::stod(word.substr(1)));
        }
      }
      // Compared with the count before this file: numbers gathered from the earlier outputs would
      // otherwise hide a file from which none was read.
      ASSERT_GT(longitudes.size(), before) << row.name << ": no coordinates read from " << file;
    }
    ASSERT_GT(longitudes.size(), 10U) << row.name;
    for (const double longitude : longitudes) {
      EXPECT_TRUE(std::isfinite(longitude) && std::abs(longitude) <= 180.0)
          << row.name << ": longitude " << longitude;
    }
  }
}

// Each single geometry of `geometry`: itself, or the members of a collection.
std::vector<const OGRGeometry*> partsOf(const OGRGeometry& geometry) {
  // GDAL's multi-part geometries derive from its collection class, so this cast catches them too.
  // The returned pointers are borrowed and hold only as long as the geometry passed in.
  const auto* collection = dynamic_cast<const OGRGeometryCollection*>(&geometry);
  if (collection == nullptr) return {&geometry};
  std::vector<const OGRGeometry*> parts;
  for (const OGRGeometry* part : *collection) parts.push_back(part);
  return parts;
}

TEST(RibbonPlanLongitudes, GeoJsonLinesAndSwathsAreCutAtTheAntimeridian) {
  // GDAL opens a file only with registered drivers, so this must precede the first Open.
  GDALAllRegister();
  for (const EdgeLine& row : edgeLines()) {
    // The polar rows are left out because their target lines alone span 90 degrees of longitude,
    // far over the width limit below.
    if (std::string(row.name).find("antimeridian") == std::string::npos) continue;
    ScratchFolder folder;
    writeText(folder / "line.geojson", lineCollection(row.coordinates));
    const ToolResult run = runRibbonPlan(
        {"line.geojson", "-s", example("radar-aircraft.json").string(), "-o", "route.geojson"},
        folder.path());
    ASSERT_EQ(run.status, 0) << row.name << "\n" << run.err;
    const GDALDatasetUniquePtr dataset(
        GDALDataset::Open((folder / "route.geojson").c_str(), GDAL_OF_VECTOR | GDAL_OF_READONLY));
    ASSERT_NE(dataset, nullptr) << row.name;
    int polygons = 0;
    for (const auto& feature : *dataset->GetLayer(0)) {
      const OGRGeometry* geometry = feature->GetGeometryRef();
      ASSERT_NE(geometry, nullptr) << row.name;
      for (const OGRGeometry* part : partsOf(*geometry)) {
        // Each piece is measured alone. A swath cut into 179.8 to 180 and -180 to -179.8 has
        // pieces 0.2 degrees wide, while one envelope around both would be 360 degrees wide.
        OGREnvelope extent;
        part->getEnvelope(&extent);
        EXPECT_GE(extent.MinX, -180.0) << row.name;
        EXPECT_LE(extent.MaxX, 180.0) << row.name;
        // The route spans some 20 km: a piece as wide as the world wraps the wrong way.
        EXPECT_LT(extent.MaxX - extent.MinX, 2.0) << row.name << ": " << part->getGeometryName();
        if (const auto* polygon = dynamic_cast<const OGRPolygon*>(part)) {
          ++polygons;
          EXPECT_FALSE(polygon->getExteriorRing()->isClockwise())
              << row.name << ": a swath against the right-hand rule";
        }
      }
    }
    // Without a polygon the check of the ring direction would never have run, and the test would
    // pass without having tested it.
    EXPECT_GT(polygons, 0) << row.name << ": the radar's swaths";
  }
}

// The width and height of the SVG's drawn target line, in pixels.
std::pair<double, double> drawnTargetSize(const std::string& svg) {
  // The search for the points starts at the class attribute, so the class has to stand before the
  // points in the element. The caller makes sure that the class is present. The 8 is the length of
  // the text points=" that is skipped.
  const std::size_t polyline = svg.find("class=\"target\"");
  const std::size_t points = svg.find("points=\"", polyline);
  const std::size_t end = svg.find('"', points + 8);
  std::istringstream text(svg.substr(points + 8, end - points - 8));
  double minX = INFINITY, maxX = -INFINITY, minY = INFINITY, maxY = -INFINITY;
  std::string pair;
  // The points are pairs "x,y" separated by blanks, so each word splits at its comma.
  while (text >> pair) {
    const std::size_t comma = pair.find(',');
    const double x = std::stod(pair.substr(0, comma));
    const double y = std::stod(pair.substr(comma + 1));
    minX = std::min(minX, x);
    maxX = std::max(maxX, x);
    minY = std::min(minY, y);
    maxY = std::max(maxY, y);
  }
  return {maxX - minX, maxY - minY};
}

TEST(RibbonPlanLongitudes, TheSvgDrawsAnAntimeridianRouteTheShortWayRound) {
  // The same line across the antimeridian and moved to the prime meridian must look the same.
  const std::vector<std::pair<std::string, std::string>> rows = {
      {"[[179.8, -20], [-179.8, -20.1]]", "[[-0.2, -20], [0.2, -20.1]]"},
      {"[[179.5, 10], [180, 10.2]]", "[[-0.5, 10], [0, 10.2]]"},
  };
  for (const auto& [across, moved] : rows) {
    // Index 0 holds the size of the line across the antimeridian, index 1 that of the same line
    // moved by 180 degrees at unchanged latitudes, which serves as the reference.
    std::pair<double, double> sizes[2];
    for (int k = 0; k < 2; ++k) {
      ScratchFolder folder;
      writeText(folder / "line.geojson", lineCollection(k == 0 ? across : moved));
      const ToolResult run = runRibbonPlan(
          {"line.geojson", "-s", example("radar-aircraft.json").string(), "-o", "route.svg"},
          folder.path());
      ASSERT_EQ(run.status, 0) << across << "\n" << run.err;
      const std::string svg = readText(folder / "route.svg");
      ASSERT_NE(svg.find("class=\"target\""), std::string::npos) << across;
      sizes[k] = drawnTargetSize(svg);
    }
    EXPECT_NEAR(sizes[0].first, sizes[1].first, 0.02 * sizes[1].first + 2.0) << across;
    EXPECT_NEAR(sizes[0].second, sizes[1].second, 0.02 * sizes[1].second + 2.0) << across;
  }
}

}  // namespace
}  // namespace ribbon::cli::test
