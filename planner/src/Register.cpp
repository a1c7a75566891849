#include "ribbon/Register.h"

#include "ribbon/RibbonPlanner.h"

#include <kv/wen/msn/PlannerDriverManager.h>

#include <memory>

extern "C" void Register_Ribbon() {
  using kv::wen::msn::PlannerDriver;
  using kv::wen::msn::PlannerDriverManager;

  if (PlannerDriverManager::getInstance().getDriverByName("Ribbon") != nullptr) return;

  auto driver = std::make_unique<PlannerDriver>("Ribbon", "");
  driver->description() = "Ribbon Planner";
  driver->pfnReplan = &kv::wen::msn::RibbonPlanner::StaticReplan;
  // The registry owns the record once registerDriver returns; until then (and when it throws,
  // leaving the record the caller's) it is ours to free.
  PlannerDriverManager::getInstance().registerDriver(driver.get());
  driver.release();
}
