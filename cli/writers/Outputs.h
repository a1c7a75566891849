// Outputs: the files (or stdout) a run writes, each format chosen by the extension of its -o
// path (the table of formats in Outputs.cpp); "-" writes GeoJSON to stdout. Every file is
// written atomically: all of a route's files are first written to temporary files beside them
// and only renamed into place when every one of them is complete, so a failure leaves no
// half-written file and no existing file touched.
#pragma once

#include "base/PhaseTimes.h"
#include "route/PlannedRoute.h"
#include "route/RouteSummary.h"
#include "writers/AtomicFile.h"

#include <cpl_port.h>

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace ribbon::cli {

enum class OutputFormat {
  geoJson,
  kml,
  gpx,
  geoPackage,
  qgcPlan,
  waypoints,
  svg,
  html,
  profileSvg
};

struct OutputTarget {
  std::filesystem::path path;  // empty for stdout
  OutputFormat format = OutputFormat::geoJson;
  bool prettyJson = false;  // GeoJSON and .plan indented, a line per value; else compact
  bool toStdout() const { return path.empty(); }
};

// The extensions of the output formats, in their table's order: ".geojson, .json, ... or
// .profile.svg".
std::string outputExtensionList();

// The outputs named on the command line. InputError naming the path for an unknown extension
// or a path checkOutputPath refuses.
std::vector<OutputTarget> parseOutputs(const std::vector<std::string>& arguments);

// InputError naming `label` when `file` cannot be written as an output: F, the folder it goes in,
// does not exist ("the folder F does not exist") or is a file ("F is not a folder"), or `file`
// is a folder, or a device, pipe or socket (which a written file would replace).
void checkOutputPath(const std::string& label, const std::filesystem::path& file);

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

// InputError naming the outputs when one writes a file another writes too with other content:
// a file in two formats (through a link), or an output named as a part of another's mission
// split with `split`.
void refuseOutputsOverOutputs(const std::vector<OutputTarget>& outputs, bool split);

// InputError naming --summary-json when the summary file `summary` is one of `inputs`, or a file
// one of `outputs` writes: the output itself, a part of its mission with `split`, and for --all
// (`isLineFeature` given, as for refuseFeatureOutputsOverInputs) its file for a line feature or a
// part of that. Links are followed, and the files need not exist yet.
void refuseSummaryOverFiles(const std::filesystem::path& summary,
                            const std::vector<OutputTarget>& outputs, bool split,
                            const std::vector<InputFile>& inputs,
                            const std::function<bool(GIntBig)>& isLineFeature);

// PlanningError, as writing would give it, when an output cannot be written: no file can be
// created in its folder, or the file it replaces is write-protected (AtomicFile). What is
// replaced is known only for a file written whole: not for the parts of a mission with
// `split`, nor for the files of each feature with `perFeature` (--all); for those only the
// folder is checked. For a run to check before it plans.
void checkOutputsWritable(const std::vector<OutputTarget>& outputs, bool split, bool perFeature);

// Removes the temporary files that killed runs left in the folders the outputs go to.
void removeAbandonedTemporaries(const std::vector<OutputTarget>& outputs);

// "route.geojson" -> "route.17.geojson": the feature id before the extension.
std::filesystem::path pathForFeature(const std::filesystem::path& path, GIntBig featureId);

// "route.plan" -> "route.2.plan": the part number (from 1) before the extension.
std::filesystem::path pathForPart(const std::filesystem::path& path, std::size_t part);

// Whether the format is a mission for ground-control software (.plan, .waypoints).
bool isMission(OutputFormat format);

// The files writeOutputs writes for `route`, in the order it writes them.
std::vector<std::filesystem::path> outputFiles(const PlannedRoute& route,
                                               const std::vector<OutputTarget>& outputs,
                                               std::optional<GIntBig> featureId);

// Writes `route` to every output, with `summary` (summarize(route)) where an output shows the
// route's figures; its mission must be prepared (prepareMission). A mission in
// several parts goes to one file per part (pathForPart); with `featureId`, file names get it
// before their extension. `companion`, a file already written but not committed (the summary
// for programs), is put in place with the route's files, after them.
// GeoJSON for stdout is printed after the files are in place. PlanningError when any output
// cannot be written (the first such output's, in the order given): no file of this route (nor
// the companion) is then put in place. `concurrently`: the outputs are written side by side, a
// thread each. Each output's time goes to `times` as the phase "write NAME" (its file name; "-"
// for stdout).
void writeOutputs(const PlannedRoute& route, const RouteSummary& summary,
                  const std::vector<OutputTarget>& outputs, std::optional<GIntBig> featureId,
                  const std::string& title, AtomicFile* companion, PhaseTimes& times,
                  bool concurrently);

}  // namespace ribbon::cli
