// PlanFuzzer: libFuzzer's entry into ribbon-plan's whole path: the settings with their --set
// overrides, a target file, the plug-in's planning and every writer. Bad input may only end as
// the tool's InputError, and a planned route must hold the route invariants (at least one
// waypoint; finite coordinates; longitudes within [-180, 180] and latitudes within [-90, 90]);
// anything else aborts, for libFuzzer to report.
//
// One input is text (see the seed corpus):
//   the settings JSON
//   --set section.key=value      (any number of these lines, each one override)
//   --start first|last|nearest   (optional lines: the route entry, the feeder, the split,
//                                 the take-off and the mission's end)
//   --feeder
//   --split
//   --airborne
//   --end rtl|loiter|land|none
//   --target.EXT                 (EXT geojson, gpx or kml)
//   the target file's content
#include "base/CliError.h"
#include "input/PlanChecks.h"
#include "input/Settings.h"
#include "input/TargetReader.h"
#include "mission/MissionParts.h"
#include "mission/PlanLimits.h"
#include "plugin/ConsoleCapture.h"
#include "plugin/PluginLoader.h"
#include "route/RouteSummary.h"
#include "run/FeaturePlan.h"
#include "writers/Outputs.h"

#include <cpl_conv.h>
#include <cpl_error.h>
#include <cpl_vsi.h>
#include <gdal_priv.h>
#include <ogr_spatialref.h>
#include <unistd.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace {

using namespace ribbon::cli;

// Stripes times target vertices beyond this are skipped: the run is to try many inputs, and
// the size limits themselves are checked before it.
constexpr double kMostStripeVertices = 2000.0;

[[noreturn]] void violated(const std::string& what) {
  std::fprintf(stderr, "route invariant violated: %s\n", what.c_str());
  std::abort();
}

// What every input shares: GDAL, the plug-in, and a scratch folder with a small elevation
// model ("dem.tif", what relative elevationModel paths in the corpus name) for the outputs.
class Environment {
 public:
  Environment()
      : folder_(std::filesystem::temp_directory_path() /
                ("ribbon-fuzz-" + std::to_string(static_cast<long>(::getpid())))) {
    GDALAllRegister();
    CPLSetErrorHandler(CPLQuietErrorHandler);
    std::filesystem::create_directories(folder_);
    writeElevationModel(folder_ / "dem.tif");
    driver_ = &loadPlannerDriver(RIBBON_FUZZ_PLUGIN, "Ribbon");
    for (const char* extension : {"geojson", "gpx", "gpkg", "plan", "waypoints", "svg", "kml"}) {
      outputs_.push_back(output(extension));
    }
  }
  ~Environment() {
    std::error_code ignored;
    std::filesystem::remove_all(folder_, ignored);
  }

  const std::filesystem::path& folder() const { return folder_; }
  kv::wen::msn::PlannerDriver& driver() const { return *driver_; }
  const std::vector<OutputTarget>& outputs() const { return outputs_; }

 private:
  // 40 x 40 pixels of 0.01 degree over Sardinia's west coast, heights rising eastwards.
  static void writeElevationModel(const std::filesystem::path& path) {
    GDALDriver* gtiff = GetGDALDriverManager()->GetDriverByName("GTiff");
    GDALDataset* dem = gtiff->Create(path.string().c_str(), 40, 40, 1, GDT_Float32, nullptr);
    double geoTransform[6] = {8.2, 0.01, 0.0, 40.1, 0.0, -0.01};
    dem->SetGeoTransform(geoTransform);
    OGRSpatialReference wgs84;
    wgs84.SetWellKnownGeogCS("WGS84");
    dem->SetSpatialRef(&wgs84);
    std::vector<float> heights(40 * 40);
    for (int i = 0; i < 40 * 40; ++i) heights[static_cast<std::size_t>(i)] = 5.0F * (i % 40);
    CPLErr written = dem->GetRasterBand(1)->RasterIO(GF_Write, 0, 0, 40, 40, heights.data(), 40, 40,
                                                     GDT_Float32, 0, 0, nullptr);
    GDALClose(dem);
    if (written != CE_None) violated("cannot make the fuzzing elevation model");
  }

  std::filesystem::path folder_;
  kv::wen::msn::PlannerDriver* driver_ = nullptr;
  OutputTarget output(const char* extension) const {
    return parseOutputs({(folder_ / (std::string("route.") + extension)).string()}).front();
  }

  std::vector<OutputTarget> outputs_;
};

struct FuzzInput {
  std::string settings;
  std::vector<std::string> overrides;
  RouteEntry entry;
  bool split = false;
  MissionShape shape;
  std::string extension;
  std::string target;
};

std::optional<FuzzInput> splitInput(std::string_view data) {
  constexpr std::string_view targetMarker = "\n--target.";
  const std::size_t targetAt = data.find(targetMarker);
  if (targetAt == std::string_view::npos) return std::nullopt;
  FuzzInput input;
  std::string_view rest = data.substr(targetAt + targetMarker.size());
  const std::size_t endOfLine = rest.find('\n');
  if (endOfLine == std::string_view::npos) return std::nullopt;
  input.extension = std::string(rest.substr(0, endOfLine));
  if (input.extension != "geojson" && input.extension != "gpx" && input.extension != "kml") {
    return std::nullopt;
  }
  input.target = std::string(rest.substr(endOfLine + 1));

  std::string_view head = data.substr(0, targetAt);
  const std::size_t optionsAt = head.find("\n--");
  input.settings = std::string(head.substr(0, optionsAt));
  if (optionsAt == std::string_view::npos) return input;
  std::string_view options = head.substr(optionsAt + 1);
  while (!options.empty()) {
    const std::size_t end = options.find('\n');
    const std::string_view line = options.substr(0, end);
    options = end == std::string_view::npos ? std::string_view() : options.substr(end + 1);
    if (line.rfind("--set ", 0) == 0) {
      input.overrides.emplace_back(line.substr(6));
    } else if (line == "--start last") {
      input.entry.start = RouteStart::last;
    } else if (line == "--start nearest") {
      input.entry.start = RouteStart::nearest;
    } else if (line == "--feeder") {
      input.entry.feeder = true;
    } else if (line == "--split") {
      input.split = true;
    } else if (line == "--airborne") {
      input.shape.airborne = true;
    } else if (line.rfind("--end ", 0) == 0) {
      input.shape.end = missionEndNamed(std::string(line.substr(6))).value_or(input.shape.end);
    }
  }
  return input;
}

bool isPosition(double longitude_deg, double latitude_deg) {
  return std::isfinite(longitude_deg) && std::isfinite(latitude_deg) &&
         std::abs(longitude_deg) <= 180.0 && std::abs(latitude_deg) <= 90.0;
}

void checkRoute(const PlannedRoute& route) {
  if (route.waypoints.empty()) violated("a planned route without waypoints");
  for (std::size_t i = 0; i < route.waypoints.size(); ++i) {
    const RouteWaypoint& point = route.waypoints[i];
    const std::string where = "waypoint " + std::to_string(i);
    if (!isPosition(point.longitude_deg, point.latitude_deg)) {
      violated(where + " at longitude " + std::to_string(point.longitude_deg) + ", latitude " +
               std::to_string(point.latitude_deg));
    }
    if (!std::isfinite(point.altitude_m)) violated(where + " has no finite altitude");
    if (point.targetPoint && !isPosition(point.targetPoint->x, point.targetPoint->y)) {
      violated(where + " aims at longitude " + std::to_string(point.targetPoint->x));
    }
  }
  for (const auto& vertex : route.targetLine) {
    if (!isPosition(vertex.x, vertex.y)) violated("a target vertex out of range");
  }
}

// The elevation model must be the environment's: inputs are not to read the machine's files.
bool usesOnlyOurFiles(const Settings& settings, const Environment& environment) {
  const Settings::Value* model = settings.find("plan.elevationModel");
  return model == nullptr ||
         std::filesystem::path(std::get<std::string>(*model)) == environment.folder() / "dem.tif";
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const Environment environment;
  const std::optional<FuzzInput> input =
      splitInput(std::string_view(reinterpret_cast<const char*>(data), size));
  if (!input) return -1;  // not worth keeping in the corpus

  Settings settings;
  try {
    settings =
        Settings::parse(input->settings, "fuzz.json", environment.folder(), input->overrides);
  } catch (const InputError&) {
    return 0;
  }
  if (!usesOnlyOurFiles(settings, environment)) return -1;

  const std::string targetPath = "/vsimem/ribbon-fuzz-target." + input->extension;
  VSILFILE* file = VSIFileFromMemBuffer(
      targetPath.c_str(), reinterpret_cast<GByte*>(const_cast<char*>(input->target.data())),
      input->target.size(), FALSE);
  VSIFCloseL(file);
  std::optional<TargetLine> line;
  try {
    line = readTargetLine(targetPath, {});
  } catch (const InputError&) {
  }
  VSIUnlink(targetPath.c_str());
  if (!line) return 0;

  try {
    checkPlanSize(settings, *line);
  } catch (const InputError&) {
    return 0;
  }
  if (settings.plannedStripeCount() * static_cast<double>(line->vertices.size()) >
      kMostStripeVertices) {
    return -1;
  }

  FeatureResult result;
  {
    ConsoleCapture console;
    result = planFeature(environment.driver(), settings, *line, input->entry);
  }
  if (result.status != ExitStatus::planned) return 0;
  PlannedRoute& route = *result.route;
  checkRoute(route);
  RouteSummary figures;
  try {
    checkMissionShape(input->shape, route.vehicle.type);
    prepareMission(route, input->shape, settings.maxMissionItems(), input->split, true);
    figures = summarize(route);
    checkFlightTime(settings, figures);
    static_cast<void>(formatSummary(figures, "fuzzed route"));
  } catch (const InputError&) {
    return 0;
  }
  // A planned, accepted route must go into every format.
  writeOutputs(route, figures, environment.outputs(), std::nullopt, "fuzzed route", nullptr,
               result.times, true);
  return 0;
}
