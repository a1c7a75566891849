#include "ribbon/RibbonPlanner.h"

#include "PlannerSettings.h"

#include <utility>

namespace kv::wen::msn {
namespace {

// Copies the host planner's setting `key` into the local planner, when the host has one.
void forwardSetting(const Planner& hostPlanner, Planner& localPlanner, const char* key) {
  const qel::PropertyMap& hostSettings = hostPlanner.properties();
  const auto entry = hostSettings.find(key);
  if (entry != hostSettings.end()) localPlanner.properties()[key] = entry->second;
}

}  // namespace

RibbonPlanner::RibbonPlanner() = default;
RibbonPlanner::RibbonPlanner(const RibbonPlanner& other) = default;
RibbonPlanner& RibbonPlanner::operator=(const RibbonPlanner& other) = default;
RibbonPlanner::~RibbonPlanner() = default;

void RibbonPlanner::StaticReplan(Planner& hostPlanner, Plan& plan, Target& target, bool withFeeder,
                                 ProgressFunc progress) {
  RibbonPlanner planner;
  forwardSetting(std::as_const(hostPlanner), planner, ribbon::planner::kSignOffsetListKey);
  forwardSetting(std::as_const(hostPlanner), planner, ribbon::planner::kNeedTargetKey);
  planner.followRoutine = hostPlanner.followRoutine;
  // The plan and the local planner's result share one private part from here on, so the plan
  // sees the route that the planning frame stores.
  planner.result() = plan;
  planner.replan(target, withFeeder, progress);
}

Planner& RibbonPlanner::replan(Target& target, bool withFeeder, ProgressFunc progress) {
  return Planner::replan(target, withFeeder, std::move(progress));
}

}  // namespace kv::wen::msn
