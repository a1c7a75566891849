// Outputs: the files (or stdout) a run writes, each format chosen by the extension of its -o
// path: .geojson/.json, .kml, .gpx, .gpkg, .plan (QGroundControl), .waypoints (QGC WPL 110) and
// .svg; "-" writes GeoJSON to stdout. Every file is written atomically: all of a route's files
// are first written to temporary files beside them and only renamed into place when every one
// of them is complete, so a failure leaves no half-written file and no existing file touched.
#pragma once

#include "PlannedRoute.h"
#include "RouteSummary.h"

#include <cpl_port.h>

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace ribbon::cli {

enum class OutputFormat { geoJson, kml, gpx, geoPackage, qgcPlan, waypoints, svg };

struct OutputTarget {
  std::filesystem::path path;  // empty for stdout
  OutputFormat format = OutputFormat::geoJson;
  bool prettyJson = false;  // GeoJSON and .plan indented, a line per value; else compact
  bool toStdout() const { return path.empty(); }
};

// The outputs named on the command line. InputError naming the path for an unknown extension,
// a folder that does not exist, or a path that is a folder.
std::vector<OutputTarget> parseOutputs(const std::vector<std::string>& arguments);

// InputError "`label`: the folder F does not exist" when F, the folder `file` goes in, does not.
void refuseMissingFolder(const std::string& label, const std::filesystem::path& file);

// A file the run reads, which no output may replace.
struct InputFile {
  std::filesystem::path path;
  std::string role;  // "the target file", "the settings file", ...
};

// InputError naming the output and the input when an output file is the same file as one of
// `inputs`: same device and inode, links followed.
void refuseOutputsOverInputs(const std::vector<OutputTarget>& outputs,
                             const std::vector<InputFile>& inputs);

// The same for --all, whose outputs are named for their features (pathForFeature): refused when
// the file an output would have for a feature id is one of `inputs` and `isLineFeature` says
// that feature is planned. The outputs' folders are listed for such files, so the check needs
// no list of the features; a folder that cannot be listed is an InputError.
void refuseFeatureOutputsOverInputs(const std::vector<OutputTarget>& outputs,
                                    const std::function<bool(GIntBig)>& isLineFeature,
                                    const std::vector<InputFile>& inputs);

// Removes the temporary files that killed runs left in the folders the outputs go to.
void removeAbandonedTemporaries(const std::vector<OutputTarget>& outputs);

// "route.geojson" -> "route.17.geojson": the feature id before the extension.
std::filesystem::path pathForFeature(const std::filesystem::path& path, GIntBig featureId);

// "route.plan" -> "route.2.plan": the part number (from 1) before the extension.
std::filesystem::path pathForPart(const std::filesystem::path& path, std::size_t part);

// Whether the format is a mission for ground-control software (.plan, .waypoints).
bool isMission(OutputFormat format);

// Writes `route` to every output, with `summary` (summarize(route)) where an output shows the
// route's figures; its mission must be prepared (prepareMission). A mission in
// several parts goes to one file per part (pathForPart); with `featureId`, file names get it
// before their extension.
// GeoJSON for stdout is printed after the files are in place. PlanningError when any output
// cannot be written: no file of this route is then put in place. Returns the files written.
std::vector<std::filesystem::path> writeOutputs(const PlannedRoute& route,
                                                const RouteSummary& summary,
                                                const std::vector<OutputTarget>& outputs,
                                                std::optional<GIntBig> featureId,
                                                const std::string& title);

}  // namespace ribbon::cli
