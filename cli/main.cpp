// ribbon-plan: plans a ribbon route over a target line read from a vector file, through the
// ribbon plug-in loaded at run time as the host loads it, and writes the route for
// ground-control software. Exit status: 0 planned, 1 planning (or writing) failed, 2 bad input.
#include "AtomicFile.h"
#include "CliError.h"
#include "ConsoleCapture.h"
#include "FeaturePlanner.h"
#include "MissionParts.h"
#include "Outputs.h"
#include "PlanChecks.h"
#include "PlanLimits.h"
#include "Platform.h"
#include "PluginLoader.h"
#include "ProgressBar.h"
#include "RouteSummary.h"
#include "Settings.h"
#include "SettingsSchema.h"
#include "SummaryJson.h"
#include "TargetReader.h"
#include "ThreadErrorOptions.h"

#include "kv/wen/msn/PlannerDriver.h"

#include <cpl_conv.h>
#include <gdal.h>
#include <CLI/CLI.hpp>

#include <algorithm>
#include <charconv>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <deque>
#include <exception>
#include <functional>
#include <iostream>
#include <mutex>
#include <optional>
#include <sstream>
#include <thread>

namespace ribbon::cli {
namespace {

struct Options {
  std::string target;
  std::string settings;
  std::vector<std::string> outputs;
  std::vector<std::string> overrides;
  std::string layer;
  GIntBig featureId = -1;
  bool haveLayer = false;
  bool haveFeature = false;
  bool all = false;
  bool verbose = false;
  bool pretty = false;
  std::string plugin;
  unsigned jobs = 0;
  bool split = false;
  std::string start = "first";
  bool feeder = false;
  bool airborne = false;
  std::string end = "rtl";
  bool dryRun = false;
  std::string summaryJson;                    // a path, "-" for stdout, empty for none
  std::optional<double> minCoverage_percent;  // of the target line's length
  bool timings = false;                       // the phases' times on stderr at the end
};

// The check of a number option, which CLI::Range cannot be: NaN passes its comparisons.
CLI::Validator numberWithin(const std::string& name, const std::string& range,
                            const std::function<bool(double)>& accepts) {
  return CLI::Validator(
      [range, accepts](const std::string& text) {
        double value = 0.0;
        const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
        if (error != std::errc() || end != text.data() + text.size() || !accepts(value)) {
          return "must be " + range + ", got " + text;
        }
        return std::string();
      },
      name);
}

const SettingSpec& settingSpec(const std::string& name) {
  const std::vector<SettingSpec>& schema = settingsSchema();
  return *std::find_if(schema.begin(), schema.end(),
                       [&](const SettingSpec& spec) { return qualifiedName(spec) == name; });
}

RouteEntry routeEntry(const Options& options) {
  RouteEntry entry;
  if (options.start == "last") entry.start = RouteStart::last;
  if (options.start == "nearest") entry.start = RouteStart::nearest;
  entry.feeder = options.feeder;
  return entry;
}

MissionShape missionShape(const Options& options) {
  return {options.airborne, missionEndNamed(options.end).value_or(MissionEnd::returnToLaunch)};
}

bool writesMission(const std::vector<OutputTarget>& outputs) {
  return std::any_of(outputs.begin(), outputs.end(),
                     [](const OutputTarget& output) { return isMission(output.format); });
}

bool writesStdout(const std::vector<OutputTarget>& outputs) {
  return std::any_of(outputs.begin(), outputs.end(),
                     [](const OutputTarget& output) { return output.toStdout(); });
}

bool verboseGdal = false;

// Messages that reach GDAL's process-wide handler (no capture on their thread): shown with -v.
void CPL_STDCALL processWideHandler(CPLErr errorClass, CPLErrorNum /*number*/, const char* text) {
  if (verboseGdal && text != nullptr) {
    std::fprintf(stderr, "%s%s\n", errorClass == CE_Debug ? "" : "GDAL: ", text);
  }
}

// The phases' times, then the whole run's since `started`.
void printTimings(const Options& options, const PhaseTimes& times,
                  std::chrono::steady_clock::time_point started) {
  const PhaseTime total{
      "total", std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count(),
      platform::processCpu_s()};
  const std::string title =
      options.all ? "timings, each phase summed over the features:" : "timings:";
  std::fputs(formatPhaseTimes(times, total, title).c_str(), stderr);
}

void printError(const std::string& message) {
  std::fprintf(stderr, "ribbon-plan: %s\n", message.c_str());
}

// What -v shows of one feature's planning: every diagnostic line, then the console trace.
std::string diagnosticsText(const FeatureResult& result, const std::string& prefix) {
  std::string text;
  for (const DiagnosticLine& line : result.diagnostics) text += prefix + line.text + "\n";
  if (!result.consoleTrace.empty()) text += prefix + result.consoleTrace + "\n";
  return text;
}

// The failure message and the other "[Failure]"/"[Fatal]" lines the plug-in sent.
std::string failureText(const FeatureResult& result, const std::string& where) {
  std::string text = "ribbon-plan: " + where + result.message + "\n";
  bool first = true;
  for (const DiagnosticLine& line : result.diagnostics) {
    if (!line.isFailure()) continue;
    if (!first || result.message.find(line.text) == std::string::npos) {
      text += "  " + line.text + "\n";
    }
    first = false;
  }
  return text;
}

// The route's warnings, one line each, for stderr.
std::string warningText(const PlannedRoute& route, const std::string& where) {
  std::string text;
  for (const std::string& warning : route.warnings) {
    text += "ribbon-plan: " + where + "warning: " + warning + "\n";
  }
  return text;
}

std::string summaryTitle(const Options& options, const PlannedRoute& route) {
  std::string title =
      "ribbon route over " + std::filesystem::path(options.target).filename().string();
  if (options.all) title += ", feature " + std::to_string(route.featureId);
  return title;
}

std::filesystem::path pluginPath(const Options& options) {
  if (!options.plugin.empty()) return options.plugin;
  return defaultPluginPath({RIBBON_PLUGIN_INSTALL_FOLDER, RIBBON_PLUGIN_BUILD_FOLDER});
}

// What a planned route leaves for the run's end: the summary for people and for programs.
struct RouteReport {
  std::string text;
  std::string json;
};

// PlanningError listing the gaps when the route images less of its target line than asked.
void checkCoverage(const PlannedRoute& route, std::optional<double> minimum_percent) {
  if (minimum_percent && !route.coverageUnmeasured.empty()) {
    throw PlanningError("--min-coverage: " + route.coverageUnmeasured + "; nothing written");
  }
  if (!minimum_percent || !route.coverage) return;
  const LineCoverage& coverage = *route.coverage;
  if (coverage.coveredShare() * 100.0 >= *minimum_percent) return;
  std::ostringstream text;
  text << "the route images " << formatShare(coverage.coveredShare())
       << " of the target line, less than --min-coverage " << *minimum_percent << "%; "
       << coverage.gaps.size() << " gaps: " << formatGaps(coverage.gaps) << "; nothing written";
  throw PlanningError(text.str());
}

std::string summaryJsonText(const Options& options, const std::vector<std::string>& routes,
                            std::optional<std::size_t> featureCount) {
  return summaryJson({options.target, options.dryRun, featureCount}, routes);
}

// The route's mission, prepared as the options ask, and the figures of its flight; the phases'
// times go to `times`.
RouteSummary prepareRoute(const Options& options, const Settings& settings,
                          const std::vector<OutputTarget>& outputs, PlannedRoute& route,
                          PhaseTimes& times) {
  {
    const PhaseClock missionClock(times, "mission");
    prepareMission(route, missionShape(options), settings.maxMissionItems(), options.split,
                   writesMission(outputs));
  }
  const PhaseClock summaryClock(times, "summary");
  return flightFigures(route);
}

// Completes the summary of the prepared route from its figures, checks its flight time and
// coverage and writes its outputs (none in a dry run), side by side when `concurrently`; the
// phases' times go to `times`. `summaryFile`, a single route's --summary-json file, is written
// with them, all or nothing.
RouteReport finishRoute(const Options& options, const Settings& settings,
                        const std::vector<OutputTarget>& outputs, PlannedRoute& route,
                        RouteSummary summary, std::optional<GIntBig> featureId,
                        AtomicFile* summaryFile, PhaseTimes& times, bool concurrently) {
  std::optional<PhaseClock> summaryClock(std::in_place, times, "summary");
  const std::string title = summaryTitle(options, route);
  addPreparedFigures(summary, route);
  checkFlightTime(settings, summary);
  checkCoverage(route, options.minCoverage_percent);
  const std::vector<std::filesystem::path> files = options.dryRun
                                                       ? std::vector<std::filesystem::path>()
                                                       : outputFiles(route, outputs, featureId);
  RouteReport report{formatSummary(summary, title), routeSummaryJson(route, summary, files)};
  if (summaryFile != nullptr) summaryFile->write(summaryJsonText(options, {report.json}, {}));
  summaryClock.reset();
  if (!options.dryRun) {
    writeOutputs(route, summary, outputs, featureId, title, summaryFile, times, concurrently);
  } else if (summaryFile != nullptr) {
    summaryFile->commit();
  }
  return report;
}

// The imaging of a planned route measured on a thread of its own, on as many threads as there
// are cores, while the calling thread works on: its "coverage" phase counts the process's CPU
// time while it runs, less the calling thread's own.
class ImagingRun {
 public:
  ImagingRun(const FeatureResult& result, const Settings& settings, const RouteEntry& entry,
             PhaseTimes& times)
      : times_(times),
        started_(std::chrono::steady_clock::now()),
        processCpuStart_s_(platform::processCpu_s()),
        callerCpuStart_s_(platform::threadCpu_s()) {
    // Named now, so that the phase keeps its place before the mission's in the timings.
    times_.add("coverage", 0.0, 0.0);
    thread_ = std::thread([this, &result, &settings, entry] {
      try {
        imaging_ = imageRoute(result, settings, entry, 0);
      } catch (const PlanningError& error) {
        failure_ = error.what();
      }
      wall_s_ = std::chrono::duration<double>(std::chrono::steady_clock::now() - started_).count();
      processCpu_s_ = platform::processCpu_s() - processCpuStart_s_;
    });
  }
  ImagingRun(const ImagingRun&) = delete;
  ImagingRun& operator=(const ImagingRun&) = delete;
  ~ImagingRun() { finish(); }

  // Waits for the imaging: why it failed, if it did.
  std::optional<std::string> finish() {
    if (thread_.joinable()) {
      const double callerCpu_s = platform::threadCpu_s() - callerCpuStart_s_;
      thread_.join();
      times_.add("coverage", wall_s_, std::max(processCpu_s_ - callerCpu_s, 0.0));
    }
    return failure_;
  }
  std::optional<RouteImaging>& imaging() { return imaging_; }

 private:
  PhaseTimes& times_;
  const std::chrono::steady_clock::time_point started_;
  const double processCpuStart_s_;
  const double callerCpuStart_s_;
  std::optional<RouteImaging> imaging_;
  std::optional<std::string> failure_;
  double wall_s_ = 0.0;
  double processCpu_s_ = 0.0;
  std::thread thread_;
};

// The summary for programs on stdout with --summary-json -.
void printSummaryJson(const Options& options, const std::vector<std::string>& routes,
                      std::optional<std::size_t> featureCount) {
  if (options.summaryJson != "-") return;
  const std::string text = summaryJsonText(options, routes, featureCount);
  if (std::fwrite(text.data(), 1, text.size(), stdout) != text.size() || std::fflush(stdout) != 0) {
    throw PlanningError("stdout: cannot write the summary");
  }
}

int planOne(const Options& options, const Settings& settings,
            const std::vector<OutputTarget>& outputs, kv::wen::msn::PlannerDriver& driver,
            const TargetLine& line, AtomicFile* summaryFile, PhaseTimes& times) {
  checkPlanSize(settings, line);
  FeatureResult result;
  const RouteEntry entry = routeEntry(options);
  {
    ConsoleCapture console;
    result = planFeatureRoute(driver, settings, line, entry, options.verbose, 0);
  }
  times.add(result.times);
  if (options.verbose) std::fputs(diagnosticsText(result, "").c_str(), stderr);
  if (result.status != ExitStatus::planned) {
    std::fputs(failureText(result, "").c_str(), stderr);
    return static_cast<int>(result.status);
  }
  PlannedRoute& route = *result.route;
  RouteSummary figures;
  {
    // The coverage only reads the route while the mission and the flight's figures are made
    // beside it; its warning keeps its place before the mission's.
    const std::size_t coverageWarningAt = route.warnings.size();
    std::optional<ImagingRun> imaging;
    if (settings.footprint()) imaging.emplace(result, settings, entry, times);
    std::exception_ptr preparing;
    try {
      figures = prepareRoute(options, settings, outputs, route, times);
    } catch (...) {
      preparing = std::current_exception();
    }
    if (imaging) {
      if (const std::optional<std::string> failure = imaging->finish()) {
        result.status = ExitStatus::planningFailed;
        result.message = *failure;
        std::fputs(failureText(result, "").c_str(), stderr);
        return static_cast<int>(result.status);
      }
    }
    if (preparing) std::rethrow_exception(preparing);
    if (imaging && imaging->imaging()) {
      adoptImaging(route, std::move(*imaging->imaging()), coverageWarningAt);
    }
  }
  if (!options.dryRun) {
    // The coverage's working memory is gone: the writers start from the route alone.
    const PhaseClock routeClock(times, "route");
    platform::releaseFreedMemory();
  }
  const RouteReport report = finishRoute(options, settings, outputs, route, std::move(figures),
                                         std::nullopt, summaryFile, times, true);
  std::fputs(warningText(route, "").c_str(), stderr);
  const bool stdoutTaken = options.summaryJson == "-" || (!options.dryRun && writesStdout(outputs));
  std::fputs(report.text.c_str(), stdoutTaken ? stderr : stdout);
  printSummaryJson(options, {report.json}, std::nullopt);
  return 0;
}

int planAll(const Options& options, const Settings& settings,
            const std::vector<OutputTarget>& outputs, kv::wen::msn::PlannerDriver& driver,
            LineFeatureReader& reader, AtomicFile* summaryFile, PhaseTimes& times) {
  // This thread reads the line features while the workers plan them, so that what GDAL
  // allocates and frees as it parses stays on one thread. One slot per line feature in file
  // order, added as the features are read; deques keep the slots where they are as they grow.
  std::deque<CandidateLine> candidates;
  std::deque<FeatureResult> results;
  std::deque<RouteReport> reports;
  std::size_t taken = 0;
  bool readAll = false;
  std::mutex slotsLock;
  std::condition_variable slotAdded;
  const GIntBig featureCount = reader.featureCount();
  ProgressBar progress(static_cast<int>(featureCount), platform::stderrIsTerminal());
  const auto errorOptions = ThreadErrorOptions::processValues();
  const auto work = [&]() {
    const ThreadErrorOptions ownErrorOptions(errorOptions);
    platform::reserveThreadHeap();
    for (;;) {
      std::unique_lock<std::mutex> slots(slotsLock);
      slotAdded.wait(slots, [&] { return taken < candidates.size() || readAll; });
      if (taken == candidates.size()) return;
      // Taken under the lock, while the reader may be growing the deques; the slots
      // themselves stay where they are.
      const std::size_t i = taken++;
      CandidateLine& candidate = candidates[i];
      FeatureResult& result = results[i];
      RouteReport& report = reports[i];
      slots.unlock();
      const std::string where = "feature " + std::to_string(candidate.featureId) + ": ";
      std::optional<std::string> problem;
      if (!candidate.line) {
        problem = candidate.problem;
      } else {
        try {
          checkPlanSize(settings, *candidate.line);
        } catch (const InputError& error) {
          problem = where + error.what();
        }
      }
      if (problem) {
        result.featureId = candidate.featureId;
        result.status = ExitStatus::badInput;
        progress.print("ribbon-plan: " + *problem + "\n");
        progress.advance();
        continue;
      }
      // The workers already use the cores: each measures its coverage on its own thread.
      result =
          planFeature(driver, settings, *candidate.line, routeEntry(options), options.verbose, 1);
      if (options.verbose) {
        progress.print(
            diagnosticsText(result, "[feature " + std::to_string(result.featureId) + "] "));
      }
      if (result.status == ExitStatus::planned) {
        try {
          // The workers already use the cores: each writes its outputs one after another.
          RouteSummary figures =
              prepareRoute(options, settings, outputs, *result.route, result.times);
          report = finishRoute(options, settings, outputs, *result.route, std::move(figures),
                               result.featureId, nullptr, result.times, false);
          if (!result.route->warnings.empty()) progress.print(warningText(*result.route, where));
        } catch (const InputError& error) {
          result.status = ExitStatus::badInput;
          result.message = error.what();
        } catch (const PlanningError& error) {
          result.status = ExitStatus::planningFailed;
          result.message = error.what();
        }
        result.route.reset();  // written and summarised: memory need not grow with the features
      }
      if (result.status != ExitStatus::planned) progress.print(failureText(result, where));
      candidate.line.reset();
      progress.advance();
    }
  };
  {
    ConsoleCapture console;
    platform::keepFreedMemoryForReuse();
    const unsigned workers = static_cast<unsigned>(
        std::clamp<GIntBig>(options.jobs > 0 ? options.jobs : std::thread::hardware_concurrency(),
                            1, std::max<GIntBig>(1, featureCount)));
    std::vector<std::thread> pool;
    for (unsigned i = 0; i < workers; ++i) pool.emplace_back(work);
    const auto endReading = [&] {
      const std::lock_guard<std::mutex> slots(slotsLock);
      readAll = true;
      progress.setTotal(static_cast<int>(candidates.size()));
      slotAdded.notify_all();
    };
    try {
      const PhaseClock readClock(times, "read");
      while (std::optional<CandidateLine> next = reader.next()) {
        const std::lock_guard<std::mutex> slots(slotsLock);
        candidates.push_back(std::move(*next));
        results.emplace_back();
        reports.emplace_back();
        slotAdded.notify_one();
      }
    } catch (...) {
      endReading();
      for (std::thread& thread : pool) thread.join();
      throw;
    }
    endReading();
    for (std::thread& thread : pool) thread.join();
  }
  int status = 0;
  int planned = 0;
  FILE* const summaryOut = options.summaryJson == "-" ? stderr : stdout;
  std::vector<std::string> plannedJson;
  for (std::size_t i = 0; i < results.size(); ++i) {
    times.add(results[i].times);
    status = std::max(status, static_cast<int>(results[i].status));
    if (results[i].status == ExitStatus::planned) {
      ++planned;
      std::fputs(reports[i].text.c_str(), summaryOut);
      plannedJson.push_back(reports[i].json);
    }
  }
  std::fprintf(summaryOut, "planned %d of %zu line features\n", planned, results.size());
  // Each feature's files are in place as it is planned; the summary of them all comes last.
  if (summaryFile != nullptr) {
    summaryFile->write(summaryJsonText(options, plannedJson, results.size()));
    summaryFile->commit();
  }
  printSummaryJson(options, plannedJson, results.size());
  return status;
}

// The files a run reads, which its outputs must leave alone.
std::vector<InputFile> inputFiles(const Options& options, const Settings& settings) {
  std::vector<InputFile> inputs = {{options.target, "the target file"},
                                   {options.settings, "the settings file"},
                                   {pluginPath(options), "the plug-in library"}};
  if (const Settings::Value* model = settings.find("plan.elevationModel")) {
    inputs.push_back({std::get<std::string>(*model), "the elevation model"});
  }
  return inputs;
}

int run(const Options& options, PhaseTimes& times) {
  PhaseClock readClock(times, "read");
  const Settings settings = Settings::load(options.settings, options.overrides);
  std::vector<OutputTarget> outputs = parseOutputs(options.outputs);
  for (OutputTarget& output : outputs) output.prettyJson = options.pretty;
  const bool toStdout = writesStdout(outputs);
  if (options.all && toStdout) {
    throw InputError("-o -: --all writes one route per feature and needs file names");
  }
  if (outputs.empty() && !options.dryRun) {
    throw InputError("no output: give -o OUT (repeatable), or --dry-run to plan without writing");
  }
  if (options.summaryJson == "-" && toStdout && !options.dryRun) {
    throw InputError("--summary-json -: stdout already carries the GeoJSON of -o -");
  }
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
  removeAbandonedTemporaries(written);
  if (summaryToFile) AtomicFile::removeAbandonedTemporariesBeside(options.summaryJson);
  // Whatever cannot be written is found before the planning, not after it.
  checkOutputsWritable(written, options.split, options.all);
  std::optional<AtomicFile> summaryFile;
  if (summaryToFile) summaryFile.emplace(options.summaryJson);
  AtomicFile* const summary = summaryFile ? &*summaryFile : nullptr;
  readClock.finish();
  if (options.all) return planAll(options, settings, outputs, driver, *reader, summary, times);
  return planOne(options, settings, outputs, driver, *line, summary, times);
}

}  // namespace
}  // namespace ribbon::cli

int main(int argc, char** argv) {
  using namespace ribbon::cli;
  const auto started = std::chrono::steady_clock::now();
  Options options;
  CLI::App app{
      "Plans a ribbon route (parallel stripes flown one after another) over a target line and "
      "writes it for ground-control software.\nExit status: 0 planned, 1 planning failed, 2 bad "
      "input or usage.",
      "ribbon-plan"};
  app.set_version_flag("--version", std::string("ribbon-plan ") + RIBBON_VERSION);
  app.add_flag_callback(
         "--help-settings",
         [] {
           std::cout << settingsHelp();
           throw CLI::Success();
         },
         "Print every settings key with its type, range, unit and use, and exit")
      ->trigger_on_parse();
  app.add_option("TARGET", options.target,
                 "Vector file with the target line (GeoJSON, KML, GPX, GeoPackage, Shapefile, "
                 "... anything GDAL opens)")
      ->required();
  app.add_option("-s,--settings", options.settings, "Settings file (JSON)")->required();
  app.add_option("-o,--output", options.outputs,
                 "Output file; the format follows the extension: .geojson .kml .gpx .gpkg .plan "
                 ".waypoints .svg, or - for GeoJSON on stdout. Repeatable; needed unless "
                 "--dry-run");
  CLI::Option* layer = app.add_option("--layer", options.layer, "Layer name or 0-based index");
  CLI::Option* feature =
      app.add_option("--feature", options.featureId, "Feature id (FID) of the target line");
  CLI::Option* all = app.add_flag("--all", options.all,
                                  "Plan every line feature of the layer, in parallel; each route "
                                  "goes to its own files (route.geojson -> route.<id>.geojson)");
  all->excludes(feature);
  app.add_option("--set", options.overrides,
                 "Override a setting: section.key=value (value as JSON, else as a string). "
                 "Repeatable");
  app.add_flag("--pretty", options.pretty,
               "Write GeoJSON and .plan indented, a line per value (default: compact)");
  app.add_flag("-v,--verbose", options.verbose,
               "Show the plug-in's diagnostic lines and console trace on stderr");
  app.add_option("--plugin", options.plugin, "Path of the ribbon plug-in library")
      ->envname("RIBBON_PLUGIN");
  app.add_option("-j,--jobs", options.jobs, "Planning threads for --all (default: all cores)")
      ->check(CLI::Range(1U, 1024U));
  app.add_flag("--split", options.split,
               "Write a mission over the vehicle's item limit (vehicle.maxMissionItems) in parts "
               "that fit: route.1.plan, route.2.plan, ...");
  app.add_option("--start", options.start,
                 "Enter the route at its first or last waypoint, or at the end nearest the home "
                 "position (default: first)")
      ->check(CLI::IsMember({"first", "last", "nearest"}));
  app.add_flag("--airborne", options.airborne,
               "The mission starts in the air: no take-off item (split parts after the first "
               "never have one)");
  app.add_option("--end", options.end,
                 "How the mission ends: rtl (return to launch), loiter (at the last waypoint), "
                 "land (at home; multirotors) or none (default: rtl)")
      ->check(CLI::IsMember({"rtl", "loiter", "land", "none"}));
  app.add_flag("--dry-run", options.dryRun, "Plan and print the summary, but write no output");
  CLI::Option* summaryJson = app.add_option(
      "--summary-json", options.summaryJson,
      "Write the summary as JSON to FILE, or to stdout with - (the printed summary then "
      "goes to stderr)");
  app.add_flag("--feeder", options.feeder,
               "Fly a feeder leg from the home position (plan.homePosition) to the route's start");
  app.add_option("--min-coverage", options.minCoverage_percent,
                 "Fail (status 1, nothing written) when the payload's swaths image less than "
                 "PERCENT of the target line's length; the gaps are listed")
      ->check(numberWithin("PERCENT", "a number from 0 to 100",
                           [](double value) { return value >= 0.0 && value <= 100.0; }));
  app.add_flag("--timings", options.timings,
               "Print on stderr where the time went: wall-clock and CPU seconds of each phase "
               "(read, plan, route, stripes, coverage, mission, summary, each writer)");
  double simplify_m = 0.0;
  const SettingSpec& simplifySpec = settingSpec("target.simplify");
  CLI::Option* simplify =
      app.add_option("--simplify", simplify_m,
                     "Generalise the target line before planning: a line within METRES of it both "
                     "ways, chosen for the fewest pre-turn loops, then the shortest route (the "
                     "same as --set target.simplify=METRES)")
          ->check(numberWithin("METRES", describeRange(simplifySpec),
                               [&](double value) { return inRange(simplifySpec, value); }));
  try {
    app.parse(argc, argv);
  } catch (const CLI::ParseError& error) {
    return app.exit(error) == 0 ? 0 : static_cast<int>(ExitStatus::badInput);
  }
  if (summaryJson->count() > 0 && options.summaryJson.empty()) {
    std::fputs("ribbon-plan: --summary-json: needs a file name, or - for stdout\n", stderr);
    return static_cast<int>(ExitStatus::badInput);
  }
  if (simplify->count() > 0) {
    options.overrides.push_back("target.simplify=" + simplify->results().front());
  }
  options.haveLayer = layer->count() > 0;
  options.haveFeature = feature->count() > 0;

  GDALAllRegister();
  verboseGdal = options.verbose;
  CPLSetErrorHandler(processWideHandler);
  try {
    DiagnosticsCapture mainThread;
    PhaseTimes times;
    const int status = run(options, times);
    if (options.timings) printTimings(options, times, started);
    if (options.verbose) {
      for (const DiagnosticLine& line : mainThread.lines()) {
        std::fprintf(stderr, "%s\n", line.text.c_str());
      }
    }
    return status;
  } catch (const InputError& error) {
    printError(error.what());
    return static_cast<int>(ExitStatus::badInput);
  } catch (const PlanningError& error) {
    printError(error.what());
    return static_cast<int>(ExitStatus::planningFailed);
  } catch (const std::exception& error) {
    printError(error.what());
    return static_cast<int>(ExitStatus::planningFailed);
  }
}
