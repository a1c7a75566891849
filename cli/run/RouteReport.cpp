/*
 * Builds the texts a run prints about its features, and writes the JSON summary to standard output
 * when asked. The text builders only return strings, leaving the caller to choose the stream.
 */
#include "run/RouteReport.h"

#include "base/CliError.h"
#include "base/DiagnosticsCapture.h"
#include "writers/SummaryJson.h"

#include <cstdio>
#include <filesystem>

namespace ribbon::cli {

std::string diagnosticsText(const FeatureResult& result, const std::string& prefix) {
  std::string text;
  for (const DiagnosticLine& line : result.diagnostics) text += prefix + line.text + "\n";
  // The prefix goes before the trace once, so further lines inside it carry none.
  if (!result.consoleTrace.empty()) text += prefix + result.consoleTrace + "\n";
  return text;
}

std::string failureText(const FeatureResult& result, const std::string& where) {
  std::string text = "ribbon-plan: " + where + result.message + "\n";
  bool first = true;
  for (const DiagnosticLine& line : result.diagnostics) {
    if (!line.isFailure()) continue;
    // Only the first failure line can be left out, and only if the message already contains it.
    // With failures A and B and the message A, just B is added; a later line is printed even when
    // it repeats the message.
    if (!first || result.message.find(line.text) == std::string::npos) {
      text += "  " + line.text + "\n";
    }
    first = false;
  }
  return text;
}

std::string warningText(const PlannedRoute& route, const std::string& where) {
  std::string text;
  for (const std::string& warning : route.warnings) {
    text += "ribbon-plan: " + where + "warning: " + warning + "\n";
  }
  return text;
}

std::string summaryTitle(const RunOptions& options, const PlannedRoute& route) {
  std::string title =
      "ribbon route over " + std::filesystem::path(options.target).filename().string();
  if (options.all) title += ", feature " + std::to_string(route.featureId);
  return title;
}

std::string summaryJsonText(const RunOptions& options, const std::vector<std::string>& routes,
                            std::optional<std::size_t> featureCount) {
  return summaryJson({options.target, options.dryRun, featureCount}, routes);
}

void printSummaryJson(const RunOptions& options, const std::vector<std::string>& routes,
                      std::optional<std::size_t> featureCount) {
  if (options.summaryJson != "-") return;
  const std::string text = summaryJsonText(options, routes, featureCount);
  // Flushing matters as much as the write: buffered output can be accepted first and fail only
  // when it reaches a full disk or closed pipe.
  if (std::fwrite(text.data(), 1, text.size(), stdout) != text.size() || std::fflush(stdout) != 0) {
    throw PlanningError("stdout: cannot write the summary");
  }
}

}  // namespace ribbon::cli
