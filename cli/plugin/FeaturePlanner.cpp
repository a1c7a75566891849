#include "FeaturePlanner.h"

#include "ConsoleCapture.h"
#include "LineSimplifier.h"
#include "Platform.h"

#include "kv/wen/msn/Builder.h"
#include "kv/wen/msn/Mission.h"
#include "kv/wen/msn/Planner.h"
#include "kv/wen/msn/PlannerDriver.h"
#include "kv/wen/msn/Target.h"

#include <algorithm>
#include <cmath>

namespace ribbon::cli {
namespace {

// The route the plug-in plans for `line`, copied out of the host's objects with each point's
// stripe, from the ribbon the host's builder made for the plan, and how it was entered.
struct HostPlan {
  PlannedRoute route;
  EnteredRoute entered;
};

// About how far the farthest stripe lies from the target line: the given offsets, else whole
// spacings up to half the stripe count on either side (one spacing for a single stripe).
double stripeReach_m(kv::wen::msn::Planner& hostPlanner, kv::wen::msn::Target& target) {
  const auto offsets = hostPlanner.properties().find("signOffsetList");
  if (offsets != hostPlanner.properties().end()) {
    double reach_m = 0.0;
    for (const double offset_m : offsets->second.getAsDoubles()) {
      reach_m = std::max(reach_m, std::abs(offset_m));
    }
    return reach_m;
  }
  return std::max(1, target.stripeCount().getAsGInt32() / 2) *
         std::abs(target.routeSpacing().getAsDouble());
}

// The host's objects are released on return, so the copy is finished and its swaths and
// coverage measured without them.
HostPlan planRoute(kv::wen::msn::PlannerDriver& driver, const Settings& settings,
                   const TargetLine& line, const RouteEntry& entry,
                   const DiagnosticsCapture& capture, PhaseTimes& times) {
  // Made first, so that it also times the release of the host's objects on return.
  PhaseClock routeClock(times, "route");
  kv::wen::msn::Sensor payload;
  kv::wen::msn::Vehicle vehicle;
  vehicle.setPayload(payload);
  kv::wen::msn::Player performer;
  performer.setMecha(vehicle);
  kv::wen::msn::Plan plan;
  plan.setPerformer(performer);
  kv::wen::msn::Target target;
  kv::wen::msn::Planner hostPlanner;
  settings.applyTo(hostPlanner, plan, vehicle, payload, target);
  TargetSimplification simplification;
  if (settings.simplify_m() > 0.0) {
    const SimplifiedLine simplified =
        simplifyLine(line.vertices, settings.simplify_m(), vehicle.minTurnAngle().getAsDouble(),
                     stripeReach_m(hostPlanner, target));
    simplification = {settings.simplify_m(), static_cast<int>(line.vertices.size()),
                      static_cast<int>(simplified.vertices.size()), simplified.largestDeviation_m};
    target.shape().resetVertices(simplified.vertices);
  } else {
    target.shape().resetVertices(line.vertices);
  }

  const kv::wen::msn::ProgressFunc goOn = [](double, const char*, void*) { return 1; };
  routeClock.stop();
  {
    const PhaseClock planClock(times, "plan");
    driver.pfnReplan(hostPlanner, plan, target, false, goOn);
  }
  routeClock.restart();

  const std::vector<std::string> failures = capture.failureLines();
  if (!failures.empty()) throw PlanningError("planning failed: " + failures.front());
  const EnteredRoute entered = enterRoute(plan, target, entry, settings.homePosition());
  const kv::wen::msn::Target ribbon = kv::wen::msn::Builder::lastResultOver(target);
  HostPlan planned{copyPlannedRoute(plan.route(), target.shape().vertices(), line.featureId,
                                    {&ribbon, entered.feederPoints, entered.reversed}),
                   entered};
  planned.route.simplification = simplification;
  return planned;
}

}  // namespace

FeatureResult planFeature(kv::wen::msn::PlannerDriver& driver, const Settings& settings,
                          const TargetLine& line, const RouteEntry& entry, bool keepDebugLines,
                          unsigned coverageThreads) {
  FeatureResult result;
  result.featureId = line.featureId;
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
      if (const auto footprint = settings.footprint()) {
        const PhaseClock coverageClock(result.times, "coverage",
                                       coverageThreads == 1 ? CpuScope::thread : CpuScope::process);
        result.route->swaths = routeSwaths(*result.route, *footprint, settings.relativeHeight_m());
        RouteCoverage coverage = measureCoverage(result.route->targetLine, result.route->swaths,
                                                 outermostStripes(*result.route), coverageThreads);
        if (coverage.unmeasured.empty()) {
          result.route->coverage = std::move(coverage.targetLine);
          result.route->corridorCoverage = std::move(coverage.corridor);
        } else {
          result.route->warnings.push_back(coverage.unmeasured);
          result.route->coverageUnmeasured = std::move(coverage.unmeasured);
        }
        if (planned.entered.reversed) {
          checkReversedCoverage(
              *result.route, entry.start == RouteStart::last ? "--start last" : "--start nearest",
              *footprint, settings.relativeHeight_m(), coverageThreads);
        }
      }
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
  if (result.status != ExitStatus::planned) result.route.reset();
  result.diagnostics = capture.lines();
  return result;
}

}  // namespace ribbon::cli
