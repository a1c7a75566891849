/*
 * Runs one polyline through a driver's replan entry inside freshly built host objects, then copies
 * the outcome out before those objects are destroyed. Both functions load the vertices into the
 * target and replan first. One reduces the route to loops and length and turns a failure into an
 * empty result; the other re-enters the route and throws. Failures are read from the captured
 * diagnostics, since the replan call's result is not used.
 */
#include "plugin/HostPlan.h"

#include "base/CliError.h"
#include "plugin/ConsoleCapture.h"
#include "route/RouteSummary.h"

#include "kv/wen/msn/Builder.h"
#include "kv/wen/msn/Mission.h"
#include "kv/wen/msn/Planner.h"
#include "kv/wen/msn/PlannerDriver.h"
#include "kv/wen/msn/Target.h"

#include <exception>
#include <string>
#include <vector>

namespace ribbon::cli {
namespace {

const kv::wen::msn::ProgressFunc goOn = [](double, const char*, void*) { return 1; };

// The host's objects for one plan: a Planner carrying the planner settings, a Plan whose
// performer's vehicle carries the payload, and the Target.
struct HostObjects {
  // Joins payload, vehicle, performer and plan before the settings are applied, so applyTo works
  // on the linked set. Members are destroyed in reverse order of declaration, the planner first
  // and the payload last.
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

}  // namespace

std::optional<FlightCost> flightCost(kv::wen::msn::PlannerDriver& driver, const Settings& settings,
                                     const std::vector<kv::wen::qel::Coordinate>& vertices) {
  const DiagnosticsCapture capture(false);
  std::string console;
  const ConsoleCapture::ThreadSink sink(console);
  // The host objects are built inside the try, so settings that throw std::exception also give an
  // empty result.
  try {
    HostObjects host(settings);
    host.target.shape().resetVertices(vertices);
    driver.pfnReplan(host.hostPlanner, host.plan, host.target, false, goOn);
    // Planning can fail without throwing, so the captured lines are checked before the route is
    // read.
    if (!capture.failureLines().empty()) return std::nullopt;
    const RouteSummary summary = summarize(copyPlannedRoute(host.plan.route(), vertices, -1));
    return FlightCost{summary.preturnLoops, summary.length_m};
  } catch (const std::exception&) {
    return std::nullopt;
  }
}

HostPlan planRoute(kv::wen::msn::PlannerDriver& driver, const Settings& settings,
                   const std::vector<kv::wen::qel::Coordinate>& vertices, GIntBig featureId,
                   const RouteEntry& entry, const DiagnosticsCapture& capture,
                   PhaseClock& routeClock, PhaseTimes& times) {
  HostObjects host(settings);
  host.target.shape().resetVertices(vertices);

  routeClock.stop();
  {
    // The inner scope ends planClock before routeClock restarts, so the two do not overlap.
    const PhaseClock planClock(times, "plan");
    driver.pfnReplan(host.hostPlanner, host.plan, host.target, false, goOn);
  }
  routeClock.restart();

  const std::vector<std::string> failures = capture.failureLines();
  if (!failures.empty()) throw PlanningError("planning failed: " + failures.front());
  // Must precede the copy: entering can add feeder points to the plan's route and reverse it, and
  // the copy takes both facts along.
  const EnteredRoute entered = enterRoute(host.plan, host.target, entry, settings.homePosition());
  const kv::wen::msn::Target ribbon = kv::wen::msn::Builder::lastResultOver(host.target);
  return {copyPlannedRoute(host.plan.route(), host.target.shape().vertices(), featureId,
                           {&ribbon, entered.feederPoints, entered.reversed}),
          entered};
}

}  // namespace ribbon::cli
