// RouteReport: what a run says of its features: the summary of a planned route for people and
// for programs (--summary-json), the plug-in's diagnostics shown with -v, and the texts of a
// failure and of a route's warnings, each ready for stderr, one line each ending in a line end.
#pragma once

#include "route/PlannedRoute.h"
#include "run/FeaturePlan.h"
#include "run/RunOptions.h"

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

namespace ribbon::cli {

// What a planned route leaves for the run's end: the summary for people and for programs.
struct RouteReport {
  std::string text;
  std::string json;
};

// What -v shows of one feature's planning: every diagnostic line, then the console trace, each
// line after `prefix`.
std::string diagnosticsText(const FeatureResult& result, const std::string& prefix);

// The failure message, after `where`, and the other "[Failure]"/"[Fatal]" lines the plug-in sent.
std::string failureText(const FeatureResult& result, const std::string& where);

// The route's warnings, one line each, after `where`.
std::string warningText(const PlannedRoute& route, const std::string& where);

// The printed summary's title: the target file, and with --all the feature.
std::string summaryTitle(const RunOptions& options, const PlannedRoute& route);

// The --summary-json object of the run from its routes' objects; `featureCount` with --all.
std::string summaryJsonText(const RunOptions& options, const std::vector<std::string>& routes,
                            std::optional<std::size_t> featureCount);

// The summary for programs on stdout with --summary-json -; nothing otherwise. PlanningError when
// stdout cannot take it.
void printSummaryJson(const RunOptions& options, const std::vector<std::string>& routes,
                      std::optional<std::size_t> featureCount);

}  // namespace ribbon::cli
