// What the end-to-end tests read results back with: GDAL's own ogrinfo, nlohmann-json and
// GDAL's XML parser; never the tool's writers.
#pragma once

#include "ToolRun.h"

#include <nlohmann/json.hpp>

#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace ribbon::cli::test {

std::filesystem::path examplesFolder();
std::filesystem::path example(const std::string& name);

// Layer name -> feature count, from `ogrinfo -ro -al -so FILE`; empty when ogrinfo fails.
std::map<std::string, int> ogrFeatureCounts(const std::filesystem::path& file);

nlohmann::json readJson(const std::filesystem::path& file);

// Elements of the SVG (parsed with CPLParseXMLString) whose class attribute is `cssClass`;
// -1 when the text is not well-formed XML.
int countSvgClass(const std::string& svgText, const std::string& cssClass);

// Number of Point features of each "kind" in a GeoJSON route, and the point count.
std::map<std::string, int> kindCounts(const nlohmann::json& route);
int pointCount(const nlohmann::json& route);
// The route's Point features (its waypoints), in order.
std::vector<nlohmann::json> routePoints(const nlohmann::json& route);
// For each route point (routePoints), the mission waypoint it is flown as: points within 1 cm
// (geodesic distance and altitude) of the first of their run are one place, one waypoint.
std::vector<std::size_t> missionPlaces(const std::vector<nlohmann::json>& points);
// ribbon-plan's arguments for the radar example over the coast, then `extra`.
std::vector<std::string> coastArguments(const std::vector<std::string>& extra = {});

// Ground height in metres at a position east and north of the elevation model's south-west
// corner, in kilometres.
using GroundHeight = std::function<double(double east_km, double north_km)>;
// A plane rising 10 m per km eastwards from 20 m.
double tiltedGround(double east_km, double north_km);

// Writes a GeoTIFF elevation model in WGS84 over the drone example's road (8.63-8.69 E,
// 39.90-39.94 N, 200 x 200 cells) with heights from `ground`.
void writeElevationModel(const std::filesystem::path& path, const GroundHeight& ground);

// The elements of the SVG whose class attribute is `cssClass`, each as its attributes; empty
// when the text is not well-formed XML.
std::vector<std::map<std::string, std::string>> svgElements(const std::string& svgText,
                                                            const std::string& cssClass);

// A tmpfs mounted on `folder` (made if need be) with mount's `options` ("size=256k", "ro") for
// the life of the object; mounting needs root, so mounted() tells whether it was.
class MountedTmpfs {
 public:
  MountedTmpfs(const std::filesystem::path& folder, const std::string& options);
  MountedTmpfs(const MountedTmpfs&) = delete;
  MountedTmpfs& operator=(const MountedTmpfs&) = delete;
  ~MountedTmpfs();
  bool mounted() const { return mounted_; }
  const std::string& reason() const { return reason_; }  // mount's complaint when not mounted

 private:
  std::filesystem::path folder_;
  bool mounted_ = false;
  std::string reason_;
};

// The value on the summary line that begins with `label` ("waypoints:"), or -1.
int summaryNumber(const std::string& summary, const std::string& label);

}  // namespace ribbon::cli::test
