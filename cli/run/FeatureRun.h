// FeatureRun: one feature from its line to its files, in order: its size checked against the
// settings, its route planned (FeaturePlan.h), the mission items made and the flight's figures
// summed, the summary completed, the flight time and the coverage checked, then the outputs
// written (none in a dry run) and the summary printed. With --all each worker runs the steps
// after the planning (prepareRoute, finishRoute) for its features (AllFeatures.h).
#pragma once

#include "base/PhaseTimes.h"
#include "input/Settings.h"
#include "input/TargetReader.h"
#include "route/PlannedRoute.h"
#include "route/RouteSummary.h"
#include "run/RouteReport.h"
#include "run/RunOptions.h"
#include "writers/AtomicFile.h"
#include "writers/Outputs.h"

#include <cpl_port.h>

#include <optional>
#include <vector>

namespace kv::wen::msn {
class PlannerDriver;
}

namespace ribbon::cli {

// Whether one of `outputs` is GeoJSON on stdout.
bool writesStdout(const std::vector<OutputTarget>& outputs);

// The route's mission, prepared as the options ask, and the figures of its flight; the phases'
// times ("mission", "summary") go to `times`.
RouteSummary prepareRoute(const RunOptions& options, const Settings& settings,
                          const std::vector<OutputTarget>& outputs, PlannedRoute& route,
                          PhaseTimes& times);

// Completes the summary of the prepared route from its figures, checks its flight time and
// coverage and writes its outputs (none in a dry run), side by side when `concurrently`; the
// phases' times go to `times`. `summaryFile`, a single route's --summary-json file, is written
// with them, all or nothing. InputError when the flight time is beyond what is printed,
// PlanningError when the coverage is below --min-coverage (nothing written either way); what
// the writers throw passes through.
RouteReport finishRoute(const RunOptions& options, const Settings& settings,
                        const std::vector<OutputTarget>& outputs, PlannedRoute& route,
                        RouteSummary summary, std::optional<GIntBig> featureId,
                        AtomicFile* summaryFile, PhaseTimes& times, bool concurrently);

// Plans `line` and writes its outputs and summary; the coverage is measured on threads of its
// own while the mission and the flight's figures are made. The exit status: planned (0), or the
// planning's failure, whose text goes to stderr. InputError when the line is too large to plan
// (checkPlanSize); what the steps after the planning throw passes through.
int planOneFeature(const RunOptions& options, const Settings& settings,
                   const std::vector<OutputTarget>& outputs, kv::wen::msn::PlannerDriver& driver,
                   const TargetLine& line, AtomicFile* summaryFile, PhaseTimes& times);

}  // namespace ribbon::cli
