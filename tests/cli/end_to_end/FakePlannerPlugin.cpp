// A stand-in "Ribbon" plug-in for the tool's failure handling: loaded with --plugin like the
// real one, it misbehaves as the environment variable RIBBON_FAKE_PLANNER says:
//   "failure"  plans a one-point route, then sends a "[Failure]" line (the line must win);
//   "fatal"    sends a "[Fatal]" line and plans nothing;
//   "empty"    plans an empty route and says nothing;
//   "throw"    raises std::runtime_error out of the replan entry.
#include "kv/wen/msn/Mission.h"
#include "kv/wen/msn/PlannerDriverManager.h"
#include "kv/wen/msn/Route.h"

#include <cpl_error.h>

#include <cstdlib>
#include <stdexcept>
#include <string>

namespace {

void misbehave(kv::wen::msn::Planner& /*hostPlanner*/, kv::wen::msn::Plan& plan,
               kv::wen::msn::Target& /*target*/, bool /*flag*/,
               kv::wen::msn::ProgressFunc /*progress*/) {
  const char* mode = std::getenv("RIBBON_FAKE_PLANNER");
  const std::string wanted = mode != nullptr ? mode : "";
  if (wanted == "failure") {
    plan.setRoute(kv::wen::msn::Route({kv::wen::msn::Waypoint(8.0, 39.0)}));
    CPLError(CE_Debug, CPLE_None,
             "2026/01/01 00:00:00 [Failure] -> no stripes in "
             "kv::wen::msn::RibbonPlanner::planNormalRoute");
  } else if (wanted == "fatal") {
    CPLError(CE_Debug, CPLE_None,
             "2026/01/01 00:00:00 [Fatal] -> Unknown exception in "
             "kv::wen::msn::RibbonPlanner::planSerialRoute");
  } else if (wanted == "empty") {
    plan.setRoute(kv::wen::msn::Route());
  } else {
    throw std::runtime_error("the fake planner raised this");
  }
}

}  // namespace

#if defined(_WIN32)
#  define FAKE_PLUGIN_EXPORT __declspec(dllexport)
#else
#  define FAKE_PLUGIN_EXPORT __attribute__((visibility("default")))
#endif

extern "C" FAKE_PLUGIN_EXPORT void Register_Ribbon() {
  kv::wen::msn::PlannerDriverManager& registry = kv::wen::msn::PlannerDriverManager::getInstance();
  if (registry.getDriverByName("Ribbon") != nullptr) return;
  auto* driver = new kv::wen::msn::PlannerDriver("Ribbon", "Misbehaving stand-in");
  driver->pfnReplan = &misbehave;
  registry.registerDriver(driver);
}
