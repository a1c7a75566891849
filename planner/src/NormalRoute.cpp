/*
 * Runs set-up and traversal inside one failure trap, so an exception from either phase ends in an
 * empty route.
 */
#include "ribbon/RibbonPlanner.h"

#include "NormalRoutePlanning.h"
#include "OperationNames.h"

#include "ribbon/diagnostics/FailureTrap.h"

namespace kv::wen::msn {

std::vector<Waypoint> RibbonPlanner::planNormalRoute(Target& target, ProgressFunc /*progress*/) {
  return ribbon::diagnostics::trapFailures(ribbon::planner::kPlanNormalRouteName, [&] {
    ribbon::planner::NormalRoutePlanning planning(*this, target);
    // Must precede traverse, which flies the stripe lines collected here.
    const ribbon::planner::StripeSet stripes = planning.setUp();
    return planning.traverse(stripes);
  });
}

}  // namespace kv::wen::msn
