// SummaryJson: the summary for programs (--summary-json): one JSON object with the target file,
// whether outputs were written, and per route the figures of the printed summary, the mission's
// items (with and without merging points of one place), the vehicle's mission item limit
// ("maxItems", from vehicle.maxMissionItems), parts (and how far each starts from home), take-off
// and end, and files, the target line's simplification, its coverage by the swaths and that of
// the corridor between the outermost stripes ("corridorCoverage") (lengths in metres, shares from
// 0 to 1, every gap as [from_m, to_m] along the line) and the warnings. With --all, the number of
// line features and how many were planned.
#pragma once

#include "route/PlannedRoute.h"
#include "route/RouteSummary.h"

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace ribbon::cli {

struct SummaryRun {
  std::string target;                       // the target file as given
  bool dryRun = false;                      // planned, nothing written
  std::optional<std::size_t> featureCount;  // --all: the layer's line features
};

// The object for one planned route; `files` are the files written for it.
std::string routeSummaryJson(const PlannedRoute& route, const RouteSummary& summary,
                             const std::vector<std::filesystem::path>& files);

// The whole summary from the objects of routeSummaryJson, in order.
std::string summaryJson(const SummaryRun& run, const std::vector<std::string>& routes);

}  // namespace ribbon::cli
