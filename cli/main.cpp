// ribbon-plan: plans a ribbon route over a target line read from a vector file, through the
// ribbon plug-in loaded at run time as the host loads it, and writes the route for
// ground-control software. Exit status: 0 planned, 1 planning (or writing) failed, 2 bad input.
// Here the command line is parsed and the run (run/Run.h) started; its errors become the status.
#include "base/CliError.h"
#include "base/DiagnosticsCapture.h"
#include "base/PhaseTimes.h"
#include "base/Platform.h"
#include "input/SettingsSchema.h"
#include "run/Run.h"
#include "run/RunOptions.h"
#include "writers/Outputs.h"

#include <cpl_error.h>
#include <gdal.h>
#include <CLI/CLI.hpp>

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cstdio>
#include <exception>
#include <functional>
#include <iostream>
#include <string>
#include <vector>

namespace ribbon::cli {
namespace {

// The check of a number option, which CLI::Range cannot be: NaN passes its comparisons.
CLI::Validator numberWithin(const std::string& name, const std::string& range,
                            const std::function<bool(double)>& accepts) {
  // Captures `range` and `accepts` by value, because the validator is kept by the option and runs
  // during parsing, long after this call's arguments are gone.
  return CLI::Validator(
      [range, accepts](const std::string& text) {
        double value = 0.0;
        // The whole text has to be one number: for "50%" the parse stops at the percent sign,
        // `end` falls short of the text's end and the value is refused, while "1e2" reads as 100.
        // from_chars also reads "nan" and "inf" without an error, so `accepts` has to turn those
        // down.
        const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
        if (error != std::errc() || end != text.data() + text.size() || !accepts(value)) {
          return "must be " + range + ", got " + text;
        }
        // An empty string tells CLI11 that the value passed; any other text is the error shown to
        // the user.
        return std::string();
      },
      name);
}

// `name` must be the qualified name of a setting in the schema: the search result is dereferenced
// with no test for the end.
const SettingSpec& settingSpec(const std::string& name) {
  const std::vector<SettingSpec>& schema = settingsSchema();
  return *std::find_if(schema.begin(), schema.end(),
                       [&](const SettingSpec& spec) { return qualifiedName(spec) == name; });
}

// A global because GDAL's handler is a plain function that can capture nothing. main sets it
// before installing the handler.
bool verboseGdal = false;

// Messages that reach GDAL's process-wide handler (no capture on their thread): shown with -v.
void CPL_STDCALL processWideHandler(CPLErr errorClass, CPLErrorNum /*number*/, const char* text) {
  if (verboseGdal && text != nullptr) {
    std::fprintf(stderr, "%s%s\n", errorClass == CE_Debug ? "" : "GDAL: ", text);
  }
}

// The phases' times, then the whole run's since `started`.
void printTimings(const RunOptions& options, const PhaseTimes& times,
                  std::chrono::steady_clock::time_point started) {
  // The steady clock keeps the elapsed time right even if the system's clock is adjusted during
  // the run.
  const PhaseTime total{
      "total", std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count(),
      platform::processCpu_s()};
  // With --all the features are planned in parallel, so a summed phase may exceed the total: two
  // features planned side by side for 3 s each add 6 s to their phase but about 3 s to the run.
  // The title warns of that.
  const std::string title =
      options.all ? "timings, each phase summed over the features:" : "timings:";
  // Goes to stderr because stdout may be carrying the GeoJSON route or the JSON summary.
  std::fputs(formatPhaseTimes(times, total, title).c_str(), stderr);
}

void printError(const std::string& message) {
  std::fprintf(stderr, "ribbon-plan: %s\n", message.c_str());
}

}  // namespace
}  // namespace ribbon::cli

int main(int argc, char** argv) {
  using namespace ribbon::cli;
  // Taken before anything else, so that the total also covers command-line parsing and GDAL's
  // driver registration.
  const auto started = std::chrono::steady_clock::now();
  // The options below are bound to these fields by reference and filled in by app.parse, so this
  // object has to outlive the parse.
  RunOptions options;
  CLI::App app{
      "Plans a ribbon route (parallel stripes flown one after another) over a target line and "
      "writes it for ground-control software.\nExit status: 0 planned, 1 planning failed, 2 bad "
      "input or usage.",
      "ribbon-plan"};
  app.set_version_flag("--version", std::string("ribbon-plan ") + RIBBON_VERSION);
  // Triggered as soon as the flag is met, ahead of the check for required options, so it works
  // without TARGET or --settings. Throwing CLI::Success ends the parse and reaches the ParseError
  // handler below, which returns 0.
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
  // Not marked required, since a dry run needs no output.
  app.add_option("-o,--output", options.outputs,
                 "Output file; the format follows the extension (" + outputExtensionList() +
                     "), or - for GeoJSON on stdout. Repeatable; needed unless --dry-run");
  // The option pointers are kept because their count() tells, after parsing, whether the user gave
  // the option at all.
  CLI::Option* layer = app.add_option("--layer", options.layer, "Layer name or 0-based index");
  CLI::Option* feature =
      app.add_option("--feature", options.featureId, "Feature id (FID) of the target line");
  CLI::Option* all = app.add_flag("--all", options.all,
                                  "Plan every line feature of the layer, in parallel; each route "
                                  "goes to its own files (route.geojson -> route.<id>.geojson)");
  // Giving both is a parse error, hence status 2.
  all->excludes(feature);
  app.add_option("--set", options.overrides,
                 "Override a setting: section.key=value (value as JSON, else as a string). "
                 "Repeatable");
  app.add_flag("--pretty", options.pretty,
               "Write GeoJSON and .plan indented, a line per value (default: compact)");
  app.add_flag("-v,--verbose", options.verbose,
               "Show the plug-in's diagnostic lines and console trace on stderr");
  // The environment variable is used only when the option is absent from the command line.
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
  // The test is written as what is accepted: NaN fails both comparisons and is refused, while 0
  // and 100 themselves pass.
  app.add_option("--min-coverage", options.minCoverage_percent,
                 "Fail (status 1, nothing written) when the payload's swaths image less than "
                 "PERCENT of the target line's length; the gaps are listed")
      ->check(numberWithin("PERCENT", "a number from 0 to 100",
                           [](double value) { return value >= 0.0 && value <= 100.0; }));
  app.add_flag("--timings", options.timings,
               "Print on stderr where the time went: wall-clock and CPU seconds of each phase "
               "(read, plan, route, stripes, coverage, mission, summary, each writer)");
  // Only gives the option a number to bind to; the planner gets the value as an override, added
  // after parsing.
  double simplify_m = 0.0;
  // The check below holds this by reference and takes both its wording and its test from the
  // setting's own entry, so option and setting share one range.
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
    // app.exit prints the message or the help and returns CLI11's own code. Zero (help, version,
    // settings list) is kept; any other, such as 106 for a missing required option, becomes the
    // single bad-input status.
    return app.exit(error) == 0 ? 0 : static_cast<int>(ExitStatus::badInput);
  }
  // An empty name would look the same as an option not given, so only the count can tell the two
  // apart.
  if (summaryJson->count() > 0 && options.summaryJson.empty()) {
    std::fputs("ribbon-plan: --summary-json: needs a file name, or - for stdout\n", stderr);
    return static_cast<int>(ExitStatus::badInput);
  }
  if (simplify->count() > 0) {
    // Passes on the text as typed, already checked, rather than the parsed double, so no digits
    // change: `--simplify 2.5` becomes `target.simplify=2.5`. It is appended after every --set
    // override.
    options.overrides.push_back("target.simplify=" + simplify->results().front());
  }
  options.haveLayer = layer->count() > 0;
  options.haveFeature = feature->count() > 0;

  GDALAllRegister();
  // Set before the handler is installed, so the first message it receives already follows the
  // user's choice.
  verboseGdal = options.verbose;
  CPLSetErrorHandler(processWideHandler);
  try {
    DiagnosticsCapture mainThread;
    PhaseTimes times;
    // A failure can come back as a status as well as an exception. With a returned status the
    // timings and diagnostic lines are still printed; an exception skips both and goes straight to
    // the handlers below.
    const int status = runPlanning(options, times);
    if (options.timings) printTimings(options, times, started);
    if (options.verbose) {
      for (const DiagnosticLine& line : mainThread.lines()) {
        std::fprintf(stderr, "%s\n", line.text.c_str());
      }
    }
    return status;
  } catch (const InputError& error) {
    // The specific handlers stand before the one for std::exception, which would otherwise catch
    // whatever derives from it and lose the bad-input status.
    printError(error.what());
    return static_cast<int>(ExitStatus::badInput);
  } catch (const PlanningError& error) {
    printError(error.what());
    return static_cast<int>(ExitStatus::planningFailed);
  } catch (const std::exception& error) {
    // Any other standard exception, such as running out of memory, counts as a failed run and not
    // as bad input.
    printError(error.what());
    return static_cast<int>(ExitStatus::planningFailed);
  }
}
