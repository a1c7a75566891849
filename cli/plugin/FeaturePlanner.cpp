/*
 * Plans the route of one target line through the host's planner and measures what its payload
 * images. planFeature runs both halves: planFeatureRoute builds the host's objects, replans,
 * copies the route out and completes it; imageRoute then computes swaths and coverage, which
 * adoptImaging moves into the route. The halves can also be called separately, as imageRoute
 * leaves the result untouched. Failures travel as exceptions inside and end as a status and
 * message in the FeatureResult, except that imageRoute throws PlanningError to its caller.
 */
#include "FeaturePlanner.h"

#include "ConsoleCapture.h"
#include "LineSimplifier.h"
#include "Platform.h"
#include "ReversedCoverage.h"
#include "RouteSummary.h"
#include "Swaths.h"

#include "kv/wen/msn/Builder.h"
#include "kv/wen/msn/Mission.h"
#include "kv/wen/msn/Planner.h"
#include "kv/wen/msn/PlannerDriver.h"
#include "kv/wen/msn/Target.h"

#include <algorithm>
#include <cstddef>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace ribbon::cli {
namespace {

// The route the plug-in plans for `line`, copied out of the host's objects with each point's
// stripe, from the ribbon the host's builder made for the plan, and how it was entered.
struct HostPlan {
  PlannedRoute route;
  EnteredRoute entered;
};

const kv::wen::msn::ProgressFunc goOn = [](double, const char*, void*) { return 1; };

// The host's objects for one plan: a Planner carrying the planner settings, a Plan whose
// performer's vehicle carries the payload, and the Target.
struct HostObjects {
  // Links the objects from the payload outwards before the settings are applied to them. Members
  // are destroyed in reverse order, so the plan goes before the performer, vehicle and payload set
  // into it.
  explicit HostObjects(const Settings& settings) {
    vehicle.setPayload(payload);
    performer.setMecha(vehicle);
    plan.setPerformer(performer);
    settings.applyTo(hostPlanner, plan, vehicle, payload, target);
  }
  kv::wen::msn::Sensor payload;
  kv::wen::msn::Vehicle vehicle;
  kv::wen::msn::Player performer;
  kv::wen::msn::Plan plan;
  kv::wen::msn::Target target;
  kv::wen::msn::Planner hostPlanner;
};

// What flying `vertices` costs as the plug-in plans it with `settings`, entered at its first
// point: its pre-turn loops and length, or none when planning fails. Its diagnostics and
// console trace are dropped.
std::optional<FlightCost> flightCost(kv::wen::msn::PlannerDriver& driver, const Settings& settings,
                                     const std::vector<kv::wen::qel::Coordinate>& vertices) {
  const DiagnosticsCapture capture(false);
  std::string console;
  const ConsoleCapture::ThreadSink sink(console);
  try {
    HostObjects host(settings);
    host.target.shape().resetVertices(vertices);
    driver.pfnReplan(host.hostPlanner, host.plan, host.target, false, goOn);
    // The replan can fail without throwing; its failure lines are then the only sign.
    if (!capture.failureLines().empty()) return std::nullopt;
    // The copy serves only for its figures, so it carries -1 where planRoute passes the feature's
    // id.
    const RouteSummary summary = summarize(copyPlannedRoute(host.plan.route(), vertices, -1));
    return FlightCost{summary.preturnLoops, summary.length_m};
  } catch (const std::exception&) {
    // Only standard exceptions count as a failed trial; anything else is not caught here.
    return std::nullopt;
  }
}

// The host's objects are released on return, so the copy is finished and its swaths and
// coverage measured without them.
HostPlan planRoute(kv::wen::msn::PlannerDriver& driver, const Settings& settings,
                   const TargetLine& line, const RouteEntry& entry,
                   const DiagnosticsCapture& capture, PhaseTimes& times) {
  // Made first, so that it also times the release of the host's objects on return.
  PhaseClock routeClock(times, "route");
  HostObjects host(settings);
  TargetSimplification simplification;
  // At 0 or below the line is planned with its own vertices and `simplification` keeps its
  // defaults.
  if (settings.simplify_m() > 0.0) {
    // Each candidate that is costed takes a full replan on host objects of its own, so trials
    // leave nothing behind in `host`.
    const SimplifiedLine simplified =
        simplifyLine(line.vertices, settings.simplify_m(),
                     [&](const std::vector<kv::wen::qel::Coordinate>& candidate) {
                       return flightCost(driver, settings, candidate);
                     });
    simplification = {settings.simplify_m(), static_cast<int>(line.vertices.size()),
                      static_cast<int>(simplified.vertices.size()), simplified.largestDeviation_m};
    host.target.shape().resetVertices(simplified.vertices);
  } else {
    host.target.shape().resetVertices(line.vertices);
  }

  // Paused while the plan clock runs, so that the replan is not counted under "route" as well.
  routeClock.stop();
  {
    const PhaseClock planClock(times, "plan");
    driver.pfnReplan(host.hostPlanner, host.plan, host.target, false, goOn);
  }
  routeClock.restart();

  // `capture` belongs to planFeatureRoute and is already active during the replan. Only the first
  // failure goes into the message; the caller keeps the captured lines.
  const std::vector<std::string> failures = capture.failureLines();
  if (!failures.empty()) throw PlanningError("planning failed: " + failures.front());
  // Has to come before the copy, which needs the feeder points and the reversal it returns.
  const EnteredRoute entered = enterRoute(host.plan, host.target, entry, settings.homePosition());
  const kv::wen::msn::Target ribbon = kv::wen::msn::Builder::lastResultOver(host.target);
  HostPlan planned{
      copyPlannedRoute(host.plan.route(), host.target.shape().vertices(), line.featureId,
                       {&ribbon, entered.feederPoints, entered.reversed}),
      entered};
  planned.route.simplification = simplification;
  return planned;
}

}  // namespace

// Turns whatever the planning throws into a status and a message. A PlanningError keeps its own
// text, while other exceptions get the prefix "planning failed: ".
FeatureResult planFeatureRoute(kv::wen::msn::PlannerDriver& driver, const Settings& settings,
                               const TargetLine& line, const RouteEntry& entry, bool keepDebugLines,
                               unsigned coverageThreads) {
  FeatureResult result;
  result.featureId = line.featureId;
  // Outlives the block below, so the diagnostics can still be read after a failure; the console
  // sink ends with the block.
  DiagnosticsCapture capture(keepDebugLines);
  {
    ConsoleCapture::ThreadSink console(result.consoleTrace);
    try {
      HostPlan planned = planRoute(driver, settings, line, entry, capture, result.times);
      // Coverage threads of their own allocate from heaps of their own, which would not reuse
      // what the host's route held.
      if (coverageThreads != 1) platform::releaseFreedMemory();
      {
        const PhaseClock stripesClock(result.times, "stripes");
        completePlannedRoute(planned.route, settings);
      }
      result.route = std::move(planned.route);
      result.reversed = planned.entered.reversed;
    } catch (const PlanningError& error) {
      result.status = ExitStatus::planningFailed;
      result.message = error.what();
    } catch (const std::exception& error) {
      result.status = ExitStatus::planningFailed;
      result.message = std::string("planning failed: ") + error.what();
    } catch (...) {
      result.status = ExitStatus::planningFailed;
      result.message = "planning failed: an unknown exception left the planner";
    }
  }
  // Keeps the rule that a result with any other status holds no route.
  if (result.status != ExitStatus::planned) result.route.reset();
  result.diagnostics = capture.lines();
  return result;
}

// Returns nullopt when the settings give no footprint or the result has no route. Whatever is
// thrown while measuring leaves as a PlanningError, so planFeature needs only one handler.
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
    // A reversed route is checked against the coverage just measured, so the check is skipped when
    // there is none.
    if (result.reversed && imaging.coverage.unmeasured.empty()) {
      checkReversedCoverage(route, imaging.coverage.targetLine,
                            entry.start == RouteStart::last ? "--start last" : "--start nearest",
                            *footprint, settings.relativeHeight_m(), coverageThreads);
    }
    return imaging;
  } catch (const PlanningError&) {
    // Passed on unchanged, so that its message does not get the prefix added below.
    throw;
  } catch (const std::exception& error) {
    throw PlanningError(std::string("planning failed: ") + error.what());
  } catch (...) {
    throw PlanningError("planning failed: an unknown exception left the planner");
  }
}

// Either both coverages are stored, or the reason they are missing is, as a warning and in
// coverageUnmeasured; the swaths are stored in both cases.
void adoptImaging(PlannedRoute& route, RouteImaging imaging, std::size_t warningIndex) {
  route.swaths = std::move(imaging.swaths);
  RouteCoverage& coverage = imaging.coverage;
  if (coverage.unmeasured.empty()) {
    route.coverage = std::move(coverage.targetLine);
    route.corridorCoverage = std::move(coverage.corridor);
    return;
  }
  // An index beyond the warnings is cut to their number: 5 with two warnings inserts at the end.
  const auto at = static_cast<std::ptrdiff_t>(std::min(warningIndex, route.warnings.size()));
  // Copies the text, which the next statement moves away; the order matters.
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
    // With one coverage thread its own CPU time is enough; otherwise the work is spread over
    // threads and the process is timed.
    const PhaseClock coverageClock(result.times, "coverage",
                                   coverageThreads == 1 ? CpuScope::thread : CpuScope::process);
    if (std::optional<RouteImaging> imaging =
            imageRoute(result, settings, entry, coverageThreads)) {
      // The current number of warnings as index puts a coverage warning last.
      adoptImaging(*result.route, std::move(*imaging), result.route->warnings.size());
    }
  } catch (const PlanningError& error) {
    // A route that was planned but fails in imaging is dropped; its diagnostics and console trace
    // stay in the result.
    result.status = ExitStatus::planningFailed;
    result.message = error.what();
    result.route.reset();
  }
  return result;
}

}  // namespace ribbon::cli
