/*
 * Takes one feature from its line to written files and printed summary. planOneFeature plans the
 * route, then runs prepareRoute on the calling thread while an ImagingRun measures the coverage
 * beside it. Both must end before adoptImaging changes the route, and finishRoute comes last
 * because its coverage check reads what was adopted. The checks throw before an output is written,
 * and a failed planning or imaging is returned as an exit status instead.
 */
#include "run/FeatureRun.h"

#include "base/CliError.h"
#include "base/Platform.h"
#include "input/PlanChecks.h"
#include "mission/MissionParts.h"
#include "mission/PlanLimits.h"
#include "plugin/ConsoleCapture.h"
#include "run/FeaturePlan.h"
#include "run/ImagingRun.h"
#include "writers/SummaryJson.h"

#include <algorithm>
#include <cstddef>
#include <cstdio>
#include <exception>
#include <filesystem>
#include <optional>
#include <sstream>
#include <string>
#include <utility>

namespace ribbon::cli {
namespace {

bool writesMission(const std::vector<OutputTarget>& outputs) {
  return std::any_of(outputs.begin(), outputs.end(),
                     [](const OutputTarget& output) { return isMission(output.format); });
}

// PlanningError listing the gaps when the route images less of its target line than asked.
void checkCoverage(const PlannedRoute& route, std::optional<double> minimum_percent) {
  // A coverage that could not be measured cannot meet a minimum, so it fails here; without a
  // minimum it stays a warning.
  if (minimum_percent && !route.coverageUnmeasured.empty()) {
    throw PlanningError("--min-coverage: " + route.coverageUnmeasured + "; nothing written");
  }
  if (!minimum_percent || !route.coverage) return;
  const LineCoverage& coverage = *route.coverage;
  // The share is a fraction and the option a percentage: 0.943 becomes 94.3, which fails a minimum
  // of 95, while a share exactly at the minimum passes.
  if (coverage.coveredShare() * 100.0 >= *minimum_percent) return;
  std::ostringstream text;
  text << "the route images " << formatShare(coverage.coveredShare())
       << " of the target line, less than --min-coverage " << *minimum_percent << "%; "
       << coverage.gaps.size() << " gaps: " << formatGaps(coverage.gaps) << "; nothing written";
  throw PlanningError(text.str());
}

}  // namespace

bool writesStdout(const std::vector<OutputTarget>& outputs) {
  return std::any_of(outputs.begin(), outputs.end(),
                     [](const OutputTarget& output) { return output.toStdout(); });
}

RouteSummary prepareRoute(const RunOptions& options, const Settings& settings,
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

RouteReport finishRoute(const RunOptions& options, const Settings& settings,
                        const std::vector<OutputTarget>& outputs, PlannedRoute& route,
                        RouteSummary summary, std::optional<GIntBig> featureId,
                        AtomicFile* summaryFile, PhaseTimes& times, bool concurrently) {
  // Held in an optional so that the phase can be ended before the function returns.
  std::optional<PhaseClock> summaryClock(std::in_place, times, "summary");
  const std::string title = summaryTitle(options, route);
  addPreparedFigures(summary, route);
  // Both checks come before the summary file and the outputs are touched, which is what lets their
  // errors leave nothing written.
  checkFlightTime(settings, summary);
  checkCoverage(route, options.minCoverage_percent);
  // A dry run lists no files in the summary, as it creates none.
  const std::vector<std::filesystem::path> files = options.dryRun
                                                       ? std::vector<std::filesystem::path>()
                                                       : outputFiles(route, outputs, featureId);
  RouteReport report{formatSummary(summary, title), routeSummaryJson(route, summary, files)};
  // Filled before the outputs but not committed here: writeOutputs receives the file along with
  // them, and a dry run, having no outputs, commits it below.
  if (summaryFile != nullptr) summaryFile->write(summaryJsonText(options, {report.json}, {}));
  // Ends the summary phase now, because writeOutputs adds to the same `times` and its work would
  // otherwise be counted twice.
  summaryClock.reset();
  if (!options.dryRun) {
    writeOutputs(route, summary, outputs, featureId, title, summaryFile, times, concurrently);
  } else if (summaryFile != nullptr) {
    summaryFile->commit();
  }
  return report;
}

int planOneFeature(const RunOptions& options, const Settings& settings,
                   const std::vector<OutputTarget>& outputs, kv::wen::msn::PlannerDriver& driver,
                   const TargetLine& line, AtomicFile* summaryFile, PhaseTimes& times) {
  checkPlanSize(settings, line);
  FeatureResult result;
  const RouteEntry entry = routeEntry(options);
  {
    // Lives just as long as the planning, which catches the plug-in's console output through it.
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
    // An exception from the preparation is held back until the imaging has been waited for. If
    // both fail, the imaging's failure is the one reported, and the preparation's is dropped.
    std::exception_ptr preparing;
    try {
      figures = prepareRoute(options, settings, outputs, route, times);
    } catch (...) {
      preparing = std::current_exception();
    }
    if (imaging) {
      // Waits for the thread, so from here on the route has no other reader and can be changed.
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
  // Standard output carries one thing at a time: when the JSON summary or a GeoJSON output goes
  // there, the readable text moves to stderr so that the data stays parseable.
  const bool stdoutTaken = options.summaryJson == "-" || (!options.dryRun && writesStdout(outputs));
  std::fputs(report.text.c_str(), stdoutTaken ? stderr : stdout);
  printSummaryJson(options, {report.json}, std::nullopt);
  return 0;
}

}  // namespace ribbon::cli
