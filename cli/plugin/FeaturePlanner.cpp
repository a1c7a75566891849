#include "FeaturePlanner.h"

#include "ConsoleCapture.h"
#include "LineSimplifier.h"

#include "kv/wen/msn/Mission.h"
#include "kv/wen/msn/Planner.h"
#include "kv/wen/msn/PlannerDriver.h"
#include "kv/wen/msn/Target.h"

namespace ribbon::cli {

FeatureResult planFeature(kv::wen::msn::PlannerDriver& driver, const Settings& settings,
                          const TargetLine& line, const RouteEntry& entry, bool keepDebugLines,
                          unsigned coverageThreads) {
  FeatureResult result;
  result.featureId = line.featureId;
  DiagnosticsCapture capture(keepDebugLines);
  {
    ConsoleCapture::ThreadSink console(result.consoleTrace);
    try {
      kv::wen::msn::Sensor payload;
      kv::wen::msn::Vehicle vehicle;
      vehicle.setPayload(payload);
      kv::wen::msn::Player performer;
      performer.setMecha(vehicle);
      kv::wen::msn::Plan plan;
      plan.setPerformer(performer);
      kv::wen::msn::Target target;
      TargetSimplification simplification;
      if (settings.simplify_m() > 0.0) {
        const SimplifiedLine simplified = simplifyLine(line.vertices, settings.simplify_m());
        simplification = {settings.simplify_m(), static_cast<int>(line.vertices.size()),
                          static_cast<int>(simplified.vertices.size()),
                          simplified.largestDeviation_m};
        target.shape().resetVertices(simplified.vertices);
      } else {
        target.shape().resetVertices(line.vertices);
      }
      kv::wen::msn::Planner hostPlanner;
      settings.applyTo(hostPlanner, plan, vehicle, payload, target);

      const kv::wen::msn::ProgressFunc goOn = [](double, const char*, void*) { return 1; };
      driver.pfnReplan(hostPlanner, plan, target, false, goOn);

      const std::vector<std::string> failures = capture.failureLines();
      if (!failures.empty()) throw PlanningError("planning failed: " + failures.front());
      const int feederPoints = enterRoute(plan, target, entry, settings.homePosition());
      result.route = makePlannedRoute(plan.route(), target.shape().vertices(), settings,
                                      line.featureId, feederPoints);
      result.route->simplification = simplification;
      if (const auto footprint = settings.footprint()) {
        result.route->swaths = routeSwaths(*result.route, *footprint, settings.relativeHeight_m());
        RouteCoverage coverage = measureCoverage(result.route->targetLine, result.route->swaths,
                                                 outermostStripes(*result.route), coverageThreads);
        result.route->coverage = std::move(coverage.targetLine);
        result.route->corridorCoverage = std::move(coverage.corridor);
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
