/*
 * Turns the tool's output files and summary text into counts, maps and JSON that tests can
 * compare, and builds inputs for its runs: argument lists, an elevation raster and a mounted
 * tmpfs. Outside programs are started through runTool. The route helpers work on parsed GeoJSON,
 * whose Point features are the waypoints, and the SVG helpers share one walk over GDAL's XML tree.
 */
#include "CliTestSupport.h"

#include <cpl_minixml.h>
#include <gdal_priv.h>
#include <gtest/gtest.h>
#include <ogr_spatialref.h>
#include <GeographicLib/Geodesic.hpp>

#include <cmath>
#include <functional>
#include <sstream>

namespace ribbon::cli::test {

std::filesystem::path examplesFolder() { return RIBBON_EXAMPLES_DIR; }

std::filesystem::path example(const std::string& name) { return examplesFolder() / name; }

std::map<std::string, int> ogrFeatureCounts(const std::filesystem::path& file) {
  const ToolResult result =
      runTool(RIBBON_OGRINFO, {"-ro", "-al", "-so", file.string()}, file.parent_path());
  std::map<std::string, int> counts;
  if (result.status != 0) return counts;
  std::istringstream lines(result.out);
  std::string line;
  std::string layer;
  while (std::getline(lines, line)) {
    // ogrinfo prints a layer's name before its count, so a count belongs to the last name seen.
    // The offsets 12 and 15 are the lengths of the two prefixes.
    if (line.rfind("Layer name: ", 0) == 0) layer = line.substr(12);
    if (line.rfind("Feature Count: ", 0) == 0) counts[layer] = std::stoi(line.substr(15));
  }
  return counts;
}

nlohmann::json readJson(const std::filesystem::path& file) {
  return nlohmann::json::parse(readText(file));
}

int countSvgClass(const std::string& svgText, const std::string& cssClass) {
  // This parse only tells malformed text (-1) from a sound document without a match (0), since
  // svgElements returns an empty list for both.
  CPLXMLNode* root = CPLParseXMLString(svgText.c_str());
  if (root == nullptr) return -1;
  CPLDestroyXMLNode(root);
  return static_cast<int>(svgElements(svgText, cssClass).size());
}

double tiltedGround(double east_km, double /*north_km*/) { return 20.0 + 10.0 * east_km; }

// The ASSERT macros return from this function alone, so a caller carries on after a failure unless
// it checks for one.
void writeElevationModel(const std::filesystem::path& path, const GroundHeight& ground) {
  GDALAllRegister();
  GDALDriver* gtiff = GetGDALDriverManager()->GetDriverByName("GTiff");
  ASSERT_NE(gtiff, nullptr);
  const int size = 200;
  const double width_deg = 0.06;
  const double height_deg = 0.04;
  GDALDataset* dem = gtiff->Create(path.string().c_str(), size, size, 1, GDT_Float32, nullptr);
  ASSERT_NE(dem, nullptr);
  // The origin is the north-west corner and row 0 the northern edge; each cell steps 0.0003
  // degrees east and 0.0002 degrees south.
  double transform[6] = {8.63, width_deg / size, 0.0, 39.94, 0.0, -height_deg / size};
  dem->SetGeoTransform(transform);
  OGRSpatialReference wgs84;
  wgs84.SetWellKnownGeogCS("WGS84");
  dem->SetSpatialRef(&wgs84);
  std::vector<float> heights(static_cast<std::size_t>(size) * size);
  for (int row = 0; row < size; ++row) {
    for (int column = 0; column < size; ++column) {
      // A degree is taken as 85.3 km of longitude at this latitude and 111 km of latitude. Column
      // 100 lies 100 * 0.0003 * 85.3 = 2.56 km east, where tiltedGround gives 45.6 m.
      const double east_km = column * (width_deg / size) * 85.3;
      const double north_km = (size - row) * (height_deg / size) * 111.0;
      heights[static_cast<std::size_t>(row) * size + column] =
          static_cast<float>(ground(east_km, north_km));
    }
  }
  ASSERT_EQ(dem->GetRasterBand(1)->RasterIO(GF_Write, 0, 0, size, size, heights.data(), size, size,
                                            GDT_Float32, 0, 0, nullptr),
            CE_None);
  // Closing flushes the raster to disk; before this the file may be incomplete.
  GDALClose(dem);
}

std::vector<std::map<std::string, std::string>> svgElements(const std::string& svgText,
                                                            const std::string& cssClass) {
  std::vector<std::map<std::string, std::string>> found;
  CPLXMLNode* root = CPLParseXMLString(svgText.c_str());
  if (root == nullptr) return found;
  // A std::function, because the lambda has to call itself by name. The loop follows siblings and
  // the recursion goes to children, so matches come in document order.
  std::function<void(const CPLXMLNode*)> visit = [&](const CPLXMLNode* node) {
    for (; node != nullptr; node = node->psNext) {
      if (node->eType != CXT_Element) continue;
      const char* value = CPLGetXMLValue(node, "class", nullptr);
      if (value != nullptr && cssClass == value) {
        std::map<std::string, std::string> attributes;
        for (const CPLXMLNode* child = node->psChild; child != nullptr; child = child->psNext) {
          if (child->eType == CXT_Attribute && child->psChild != nullptr) {
            attributes[child->pszValue] = child->psChild->pszValue;
          }
        }
        found.push_back(attributes);
      }
      visit(node->psChild);
    }
  };
  // The first node may be the XML declaration with the svg element as its sibling, which the
  // sibling loop reaches.
  visit(root);
  CPLDestroyXMLNode(root);
  return found;
}

std::map<std::string, int> kindCounts(const nlohmann::json& route) {
  std::map<std::string, int> counts;
  for (const auto& feature : route.at("features")) {
    if (feature.at("geometry").at("type") == "Point") {
      ++counts[feature.at("properties").at("kind").get<std::string>()];
    }
  }
  return counts;
}

std::vector<nlohmann::json> routePoints(const nlohmann::json& route) {
  std::vector<nlohmann::json> points;
  for (const auto& feature : route.at("features")) {
    if (feature.at("geometry").at("type") == "Point") points.push_back(feature);
  }
  return points;
}

std::vector<std::size_t> missionPlaces(const std::vector<nlohmann::json>& points) {
  std::vector<std::size_t> places;
  const nlohmann::json* anchor = nullptr;
  for (const nlohmann::json& point : points) {
    const nlohmann::json& at = point.at("geometry").at("coordinates");
    bool samePlace = false;
    if (anchor != nullptr) {
      const nlohmann::json& from = anchor->at("geometry").at("coordinates");
      double apart_m = 0.0;
      // GeoJSON stores longitude first, while Inverse takes latitude first.
      GeographicLib::Geodesic::WGS84().Inverse(from[1].get<double>(), from[0].get<double>(),
                                               at[1].get<double>(), at[0].get<double>(), apart_m);
      const double rise_m = point.at("properties").at("altitude").get<double>() -
                            anchor->at("properties").at("altitude").get<double>();
      samePlace = std::hypot(apart_m, rise_m) < 0.01;
    }
    // Distance is measured from the first point of the run, not the previous one, so small steps
    // cannot chain: points at 0, 6 and 12 mm give places 0, 0 and 1.
    if (!samePlace) anchor = &point;
    places.push_back(samePlace ? places.back() : (places.empty() ? 0 : places.back() + 1));
  }
  return places;
}

int pointCount(const nlohmann::json& route) { return static_cast<int>(routePoints(route).size()); }

std::vector<std::string> coastArguments(const std::vector<std::string>& extra) {
  std::vector<std::string> arguments = {example("sardinia-west-coast.geojson").string(), "-s",
                                        example("radar-aircraft.json").string()};
  arguments.insert(arguments.end(), extra.begin(), extra.end());
  return arguments;
}

MountedTmpfs::MountedTmpfs(const std::filesystem::path& folder, const std::string& options)
    : folder_(folder) {
  std::filesystem::create_directories(folder_);
  const ToolResult run =
      runTool("mount", {"-t", "tmpfs", "-o", options, "tmpfs", folder_.string()}, ".");
  // A failed mount does not throw, so the caller has to test mounted() before relying on the
  // mount's options.
  mounted_ = run.status == 0;
  reason_ = run.err;
}

MountedTmpfs::~MountedTmpfs() {
  // Run from outside the mount, as a tmpfs that is a process's working folder is busy and cannot
  // be unmounted.
  if (mounted_) runTool("umount", {folder_.string()}, ".");
}

int summaryNumber(const std::string& summary, const std::string& label) {
  std::istringstream lines(summary);
  std::string line;
  while (std::getline(lines, line)) {
    const std::size_t at = line.find(label);
    // The label must be the first thing after the indent: "  waypoints: 12" gives 12 for
    // "waypoints:", while "mission waypoints: 12" is passed over.
    if (at != std::string::npos && line.find_first_not_of(' ') == at) {
      return std::stoi(line.substr(at + label.size()));
    }
  }
  return -1;
}

}  // namespace ribbon::cli::test
