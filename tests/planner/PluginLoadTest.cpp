// The plug-in as a host meets it: the built library loaded at run time, its registration entry
// found by its undecorated name, and routes planned through the registered driver.
#include "ribbon_test/PlanningScene.h"

#include <kv/wen/msn/Planner.h>
#include <kv/wen/msn/PlannerDriverManager.h>

#include <gtest/gtest.h>

#include <dlfcn.h>

#include <string>

namespace {

using kv::wen::msn::PlannerDriver;
using kv::wen::msn::PlannerDriverManager;

// Loads the plug-in for each test and looks up its registration entry. The driver registry is
// shared by the whole process, so the "Ribbon" record is removed both before and after a test;
// otherwise one test's record would change what the next one sees.
class LoadedPlugin : public testing::Test {
 protected:
  void SetUp() override {
    registry().deregisterDriver("Ribbon");
    // RTLD_NOW resolves the library's function references here, so a missing one fails the load
    // and not a later call. RTLD_LOCAL keeps its symbols out of the general lookup, which is why
    // the entry is fetched with dlsym.
    library_ = dlopen(RIBBON_PLUGIN_PATH, RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(library_, nullptr) << dlerror();
    void* entry = dlsym(library_, "Register_Ribbon");
    ASSERT_NE(entry, nullptr) << dlerror();
    registerRibbon_ = reinterpret_cast<void (*)()>(entry);
  }
  void TearDown() override {
    // The record's replan entry lies in the library: the record goes before the library does.
    registry().deregisterDriver("Ribbon");
    // TearDown also runs after a fatal failure in SetUp, when the handle may still be null.
    if (library_ != nullptr) dlclose(library_);
  }
  static PlannerDriverManager& registry() { return PlannerDriverManager::getInstance(); }

  void* library_ = nullptr;
  void (*registerRibbon_)() = nullptr;
};

TEST_F(LoadedPlugin, RegistersOneRibbonDriverThatPlansIntoThePlan) {
  const int countBefore = registry().driverCount();
  registerRibbon_();
  // The second call must change nothing: the count below rises by one, not two.
  registerRibbon_();
  EXPECT_EQ(registry().driverCount(), countBefore + 1);
  PlannerDriver* const driver = registry().getDriverByName("Ribbon");
  ASSERT_NE(driver, nullptr);
  EXPECT_EQ(std::string(driver->name()), "Ribbon");
  EXPECT_EQ(std::string(driver->description()), "Ribbon Planner");
  ASSERT_NE(driver->pfnReplan, nullptr);

  kv::wen::msn::Planner hostPlanner;
  kv::wen::msn::Plan plan = ribbon_test::makePlan();
  kv::wen::msn::Target target = ribbon_test::makeTarget(
      ribbon_test::lineOfLegs(ribbon_test::origin(), {{90, 1000}, {90, 1000}}),
      {.stripeCount = 2, .routeSpacing_m = 300});
  driver->pfnReplan(hostPlanner, plan, target, false, {});

  // The line's two legs have three vertices and run straight on, so each stripe is three action
  // points without turn points: 2 * 3 = 6.
  ASSERT_EQ(plan.route().count(), 6) << "two stripes of three action points";
  for (const kv::wen::msn::Waypoint& waypoint : plan.route().waypoints()) {
    EXPECT_EQ(waypoint.entityType(), "ENT_Actpoint");
  }
}

TEST_F(LoadedPlugin, LeavesARibbonRecordThatIsThereAlready) {
  auto* other = new PlannerDriver("Ribbon", "put there before");
  registry().registerDriver(other);
  registerRibbon_();
  // Comparing addresses shows that the earlier record itself is still registered, not a new one
  // under the same name.
  EXPECT_EQ(registry().getDriverByName("Ribbon"), other);
  EXPECT_EQ(std::string(other->description()), "put there before");
  EXPECT_EQ(other->pfnReplan, nullptr);
}

}  // namespace
