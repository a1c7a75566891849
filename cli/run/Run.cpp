/*
 * Carries out one run in two stages: the checks that can refuse it, then the planning. Options and
 * settings are held against each other first, then the target is opened and the paths to be
 * written are compared with the inputs and with one another. After that the plug-in is loaded,
 * leftover temporaries are removed and the summary's temporary file is created. Control ends in
 * planAllFeatures or planOneFeature, whose result is the exit status.
 */
#include "run/Run.h"

#include "base/CliError.h"
#include "input/Settings.h"
#include "input/TargetReader.h"
#include "mission/MissionParts.h"
#include "plugin/PluginLoader.h"
#include "run/AllFeatures.h"
#include "run/FeatureRun.h"
#include "writers/AtomicFile.h"
#include "writers/Outputs.h"

#include "kv/wen/msn/PlannerDriver.h"

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace ribbon::cli {
namespace {

// The library --plugin names, else the one where the program's build tree or installation puts it.
std::filesystem::path pluginPath(const RunOptions& options) {
  if (!options.plugin.empty()) return options.plugin;
  return defaultPluginPath({RIBBON_PLUGIN_INSTALL_FOLDER, RIBBON_PLUGIN_BUILD_FOLDER});
}

// The files a run reads, which its outputs must leave alone.
std::vector<InputFile> inputFiles(const RunOptions& options, const Settings& settings) {
  std::vector<InputFile> inputs = {{options.target, "the target file"},
                                   {options.settings, "the settings file"},
                                   {pluginPath(options), "the plug-in library"}};
  // The elevation model is an optional setting; without it the list holds just the first three
  // files.
  if (const Settings::Value* model = settings.find("plan.elevationModel")) {
    inputs.push_back({std::get<std::string>(*model), "the elevation model"});
  }
  return inputs;
}

}  // namespace

int runPlanning(const RunOptions& options, PhaseTimes& times) {
  PhaseClock readClock(times, "read");
  const Settings settings = Settings::load(options.settings, options.overrides);
  std::vector<OutputTarget> outputs = parseOutputs(options.outputs);
  for (OutputTarget& output : outputs) output.prettyJson = options.pretty;
  const bool toStdout = writesStdout(outputs);
  // Refused in a dry run too, since this test does not look at dryRun.
  if (options.all && toStdout) {
    throw InputError("-o -: --all writes one route per feature and needs file names");
  }
  if (outputs.empty() && !options.dryRun) {
    throw InputError("no output: give -o OUT (repeatable), or --dry-run to plan without writing");
  }
  // Two documents on one stream could not be told apart. A dry run is let through because the
  // summary is then all that stdout gets.
  if (options.summaryJson == "-" && toStdout && !options.dryRun) {
    throw InputError("--summary-json -: stdout already carries the GeoJSON of -o -");
  }
  // "-" means stdout, so it skips the path checks below and gets no AtomicFile.
  const bool summaryToFile = !options.summaryJson.empty() && options.summaryJson != "-";
  if (summaryToFile) checkOutputPath("--summary-json " + options.summaryJson, options.summaryJson);
  if (options.minCoverage_percent && !settings.footprint()) {
    throw InputError(
        "--min-coverage: needs payload.fov, payload.frameYRotation and payload.frameXRotation to "
        "know what the payload images");
  }
  if ((options.feeder || options.start == "nearest") && !settings.homePosition()) {
    throw InputError(std::string(options.feeder ? "--feeder" : "--start nearest") +
                     ": needs plan.homePosition, the take-off point");
  }
  checkMissionShape(missionShape(options), settings.vehicleType());
  // A dry run writes only the summary, which may then go where an output would have.
  const std::vector<OutputTarget> written = options.dryRun ? std::vector<OutputTarget>() : outputs;
  std::vector<InputFile> inputs = inputFiles(options, settings);
  TargetSelection selection;
  if (options.haveLayer) selection.layer = options.layer;
  if (options.haveFeature) selection.featureId = options.featureId;
  // Exactly one of `reader` and `line` is filled, depending on --all. The lambda below holds
  // `reader` by reference, so `reader` has to stay in this scope for as long as isLineFeature is
  // used; without --all isLineFeature stays empty.
  std::optional<LineFeatureReader> reader;
  std::optional<TargetLine> line;
  std::function<bool(GIntBig)> isLineFeature;
  if (options.all) {
    reader.emplace(options.target, selection.layer);
    isLineFeature = [&](GIntBig featureId) { return reader->isLineFeature(featureId); };
  } else {
    line = readTargetLine(options.target, selection);
  }
  refuseOutputsOverOutputs(written, options.split);
  if (summaryToFile) {
    // This comes before the summary joins `inputs`; the other way round, the summary would be
    // compared with itself.
    refuseSummaryOverFiles(options.summaryJson, written, options.split, inputs, isLineFeature);
    // A feature's file that is a link to the summary would be replaced by it.
    inputs.push_back({options.summaryJson, "the --summary-json file"});
  }
  if (options.all) {
    refuseFeatureOutputsOverInputs(written, isLineFeature, inputs);
  } else {
    refuseOutputsOverInputs(written, inputs);
  }
  kv::wen::msn::PlannerDriver& driver = loadPlannerDriver(pluginPath(options), "Ribbon");
  // Removal waits until the path checks above have passed. In a dry run `written` is empty, so no
  // output folder is handed over for cleaning.
  removeAbandonedTemporaries(written);
  if (summaryToFile) AtomicFile::removeAbandonedTemporariesBeside(options.summaryJson);
  // Whatever cannot be written is found before the planning, not after it.
  checkOutputsWritable(written, options.split, options.all);
  std::optional<AtomicFile> summaryFile;
  // Constructing the AtomicFile already creates its temporary file, so a summary path that cannot
  // be written ends the run here. If planning throws later, the destructor removes that temporary.
  if (summaryToFile) summaryFile.emplace(options.summaryJson);
  // Null both when no summary was asked for and when it goes to stdout.
  AtomicFile* const summary = summaryFile ? &*summaryFile : nullptr;
  readClock.finish();
  if (options.all)
    return planAllFeatures(options, settings, outputs, driver, *reader, summary, times);
  return planOneFeature(options, settings, outputs, driver, *line, summary, times);
}

}  // namespace ribbon::cli
