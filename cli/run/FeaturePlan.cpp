/*
 * Turns one target line into a finished route and, as a separate step, measures what the payload
 * images along it. planFeature runs the steps in sequence: planFeatureRoute, imageRoute, then
 * adoptImaging, which moves the measurements into the route. FeatureResult carries the outcome
 * between them, with its status, message, diagnostics and phase times. What goes wrong during
 * planning is caught and turned into a planningFailed result, while imageRoute reports its
 * failures as PlanningError for its caller to translate.
 */
#include "run/FeaturePlan.h"

#include "base/Platform.h"
#include "coverage/ReversedCoverage.h"
#include "input/LineSimplifier.h"
#include "plugin/ConsoleCapture.h"
#include "plugin/HostPlan.h"

#include <algorithm>
#include <cstddef>
#include <exception>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace ribbon::cli {
namespace {

// The route the plug-in plans for `line`, generalised first with target.simplify.
HostPlan planLine(kv::wen::msn::PlannerDriver& driver, const Settings& settings,
                  const TargetLine& line, const RouteEntry& entry,
                  const DiagnosticsCapture& capture, PhaseTimes& times) {
  // Made first, so that it also times the release of the host's objects on return.
  PhaseClock routeClock(times, "route");
  if (settings.simplify_m() <= 0.0) {
    return planRoute(driver, settings, line.vertices, line.featureId, entry, capture, routeClock,
                     times);
  }
  // Candidates are ranked by what flightCost returns for them, so generalising may run the planner
  // several times. The ranking yields only a cost, hence the chosen vertices are planned once more
  // below for the route itself.
  const SimplifiedLine simplified =
      simplifyLine(line.vertices, settings.simplify_m(),
                   [&](const std::vector<kv::wen::qel::Coordinate>& candidate) {
                     return flightCost(driver, settings, candidate);
                   });
  HostPlan planned = planRoute(driver, settings, simplified.vertices, line.featureId, entry,
                               capture, routeClock, times);
  // Keeps the vertex counts before and after: a line of 120 vertices reduced to 14 is recorded as
  // 120 and 14, with the largest deviation.
  planned.route.simplification = {settings.simplify_m(), static_cast<int>(line.vertices.size()),
                                  static_cast<int>(simplified.vertices.size()),
                                  simplified.largestDeviation_m};
  return planned;
}

// Why planning failed, from the exception being handled: a PlanningError's own message, else
// what was thrown after "planning failed: ".
std::string failureOfPlanning() {
  // Rethrows the exception in flight to sort it by type, so this may be called only from inside a
  // catch block; with no exception being handled, the bare throw ends the program.
  try {
    throw;
  } catch (const PlanningError& error) {
    return error.what();
  } catch (const std::exception& error) {
    return std::string("planning failed: ") + error.what();
  } catch (...) {
    return "planning failed: an unknown exception left the planner";
  }
}

}  // namespace

FeatureResult planFeatureRoute(kv::wen::msn::PlannerDriver& driver, const Settings& settings,
                               const TargetLine& line, const RouteEntry& entry, bool keepDebugLines,
                               unsigned coverageThreads) {
  FeatureResult result;
  result.featureId = line.featureId;
  DiagnosticsCapture capture(keepDebugLines);
  {
    // The sink lives only in this block, so the trace is complete before the result is returned,
    // on failure as well.
    ConsoleCapture::ThreadSink console(result.consoleTrace);
    try {
      HostPlan planned = planLine(driver, settings, line, entry, capture, result.times);
      // Coverage threads of their own allocate from heaps of their own, which would not reuse
      // what the host's route held.
      if (coverageThreads != 1) platform::releaseFreedMemory();
      {
        const PhaseClock stripesClock(result.times, "stripes");
        completePlannedRoute(planned.route, settings);
      }
      result.route = std::move(planned.route);
      result.reversed = planned.entered.reversed;
    } catch (...) {
      result.status = ExitStatus::planningFailed;
      result.message = failureOfPlanning();
    }
  }
  if (result.status != ExitStatus::planned) result.route.reset();
  // Taken on both paths, since the diagnostics explain a failed plan too.
  result.diagnostics = capture.lines();
  return result;
}

std::optional<RouteImaging> imageRoute(const FeatureResult& result, const Settings& settings,
                                       const RouteEntry& entry, unsigned coverageThreads) {
  const auto footprint = settings.footprint();
  if (!footprint || !result.route) return std::nullopt;
  const PlannedRoute& route = *result.route;
  try {
    RouteImaging imaging;
    imaging.swaths = routeSwaths(route, *footprint, settings.relativeHeight_m());
    imaging.coverage =
        measureCoverage(route.targetLine, imaging.swaths, outermostStripes(route), coverageThreads);
    // The comparison for a reversed route needs a measured coverage, so it is skipped when
    // `unmeasured` gives a reason why there is none.
    if (result.reversed && imaging.coverage.unmeasured.empty()) {
      checkReversedCoverage(route, imaging.coverage.targetLine,
                            entry.start == RouteStart::last ? "--start last" : "--start nearest",
                            *footprint, settings.relativeHeight_m(), coverageThreads);
    }
    return imaging;
  } catch (const PlanningError&) {
    // A PlanningError keeps its message; anything else is wrapped in one below. Both callers here
    // catch PlanningError alone, and one of them runs on its own thread, where another type
    // escaping would end the program.
    throw;
  } catch (...) {
    throw PlanningError(failureOfPlanning());
  }
}

void adoptImaging(PlannedRoute& route, RouteImaging imaging, std::size_t warningIndex) {
  route.swaths = std::move(imaging.swaths);
  RouteCoverage& coverage = imaging.coverage;
  if (coverage.unmeasured.empty()) {
    route.coverage = std::move(coverage.targetLine);
    route.corridorCoverage = std::move(coverage.corridor);
    return;
  }
  // The index is clamped to the list's end: with 3 warnings, index 1 inserts before the second,
  // and index 7 appends.
  const auto at = static_cast<std::ptrdiff_t>(std::min(warningIndex, route.warnings.size()));
  // Copied here, because the next statement moves the text away.
  route.warnings.insert(route.warnings.begin() + at, coverage.unmeasured);
  route.coverageUnmeasured = std::move(coverage.unmeasured);
}

FeatureResult planFeature(kv::wen::msn::PlannerDriver& driver, const Settings& settings,
                          const TargetLine& line, const RouteEntry& entry, bool keepDebugLines,
                          unsigned coverageThreads) {
  FeatureResult result =
      planFeatureRoute(driver, settings, line, entry, keepDebugLines, coverageThreads);
  if (result.status != ExitStatus::planned || !settings.footprint()) return result;
  try {
    // With one thread the calling thread's CPU time covers the work; with more, only the process's
    // total includes the helpers.
    const PhaseClock coverageClock(result.times, "coverage",
                                   coverageThreads == 1 ? CpuScope::thread : CpuScope::process);
    if (std::optional<RouteImaging> imaging =
            imageRoute(result, settings, entry, coverageThreads)) {
      adoptImaging(*result.route, std::move(*imaging), result.route->warnings.size());
    }
  } catch (const PlanningError& error) {
    result.status = ExitStatus::planningFailed;
    result.message = error.what();
    // A route whose coverage failed is dropped, so that a route is present only with the status
    // planned.
    result.route.reset();
  }
  return result;
}

}  // namespace ribbon::cli
