/*
 * Builds the machine-readable summary in two steps. routeSummaryJson turns one route's figures
 * into a JSON text of its own, and summaryJson later parses those texts back and nests them in one
 * object for the whole run. Figures that do not apply to a route are left out instead of being
 * written as zero, so a reader has to test whether a key is there.
 */
#include "writers/SummaryJson.h"

#include "mission/MissionParts.h"

#include <nlohmann/json.hpp>

namespace ribbon::cli {

using nlohmann::json;

namespace {

json coverageJson(const LineCoverage& coverage) {
  json gaps = json::array();
  // Two numbers in braces become an inner array, so each gap is a pair; without gaps the member is
  // an empty array.
  for (const CoverageGap& gap : coverage.gaps) gaps.push_back({gap.from_m, gap.to_m});
  return {{"length_m", coverage.length_m},
          {"covered_m", coverage.covered_m},
          {"coveredShare", coverage.coveredShare()},
          {"overlapped_m", coverage.overlapped_m},
          {"overlappedShare", coverage.overlappedShare()},
          {"gaps", std::move(gaps)}};
}

}  // namespace

std::string routeSummaryJson(const PlannedRoute& route, const RouteSummary& summary,
                             const std::vector<std::filesystem::path>& files) {
  json object = {{"featureId", route.featureId},
                 {"stripes", summary.stripes},
                 {"waypoints", summary.waypoints},
                 {"preturnLoops", summary.preturnLoops},
                 {"cornerRoutes", summary.cornerRoutes},
                 {"aimedPoints", summary.aimedPoints},
                 {"length_m", summary.length_m},
                 {"flightTime_s", summary.flightTime_s},
                 {"altitudeFrame", frameName(summary.frame)},
                 {"targetHeightsUnused", summary.targetHeightsUnused}};
  // Without aimed points there is no distance to take a median of, so the whole member is absent.
  if (summary.aimedPoints > 0) {
    object["aimDistance"] = {{"median_m", summary.aimDistanceMedian_m},
                             {"max_m", summary.aimDistanceMax_m}};
  }
  if (summary.missionItems > 0) {
    object["mission"] = {{"items", summary.missionItems},
                         {"unmergedItems", summary.unmergedMissionItems},
                         {"maxItems", summary.maxMissionItems},
                         {"parts", summary.missionParts},
                         {"takeOff", !summary.missionShape.airborne},
                         {"end", missionEndName(summary.missionShape.end)},
                         {"partStartsFromHome_m", summary.partStartsFromHome_m}};
  }
  if (summary.simplification.tolerance_m > 0.0) {
    object["simplification"] = {{"tolerance_m", summary.simplification.tolerance_m},
                                {"verticesBefore", summary.simplification.verticesBefore},
                                {"verticesAfter", summary.simplification.verticesAfter},
                                {"largestDeviation_m", summary.simplification.largestDeviation_m}};
  }
  // Both coverages are optional and tested before they are dereferenced; one can be present
  // without the other.
  if (summary.coverage) object["coverage"] = coverageJson(*summary.coverage);
  if (summary.corridorCoverage) {
    object["corridorCoverage"] = coverageJson(*summary.corridorCoverage);
  }
  json written = json::array();
  for (const std::filesystem::path& file : files) written.push_back(file.string());
  object["files"] = std::move(written);
  object["warnings"] = route.warnings;
  // Compact, because summaryJson parses this text again and sets the final layout.
  return object.dump();
}

std::string summaryJson(const SummaryRun& run, const std::vector<std::string>& routes) {
  json object = {{"target", run.target}, {"dryRun", run.dryRun}};
  if (run.featureCount) {
    object["features"] = *run.featureCount;
    object["planned"] = routes.size();
  }
  json list = json::array();
  // Parsing makes each route a nested object; pushing the string itself would give quoted, escaped
  // text. A text that is not valid JSON throws here.
  for (const std::string& route : routes) list.push_back(json::parse(route));
  object["routes"] = std::move(list);
  // Indented by two blanks for the whole tree. The library's default object sorts its keys, so the
  // order of insertion above does not show in the output.
  return object.dump(2) + "\n";
}

}  // namespace ribbon::cli
