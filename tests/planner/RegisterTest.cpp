/*
 * Calls Register_Ribbon directly and inspects what it leaves in the process-wide driver registry.
 * The first call adds one record, and a call that finds a record under that name leaves it and the
 * driver count alone. The fixture removes the record around each test, so that every test starts
 * without one.
 */
#include "ribbon/Register.h"
#include "ribbon/RibbonPlanner.h"

#include <kv/wen/msn/PlannerDriverManager.h>

#include <gtest/gtest.h>

#include <string>

namespace {

using kv::wen::msn::PlannerDriver;
using kv::wen::msn::PlannerDriverManager;

class Registration : public testing::Test {
 protected:
  void SetUp() override { registry().deregisterDriver("Ribbon"); }
  void TearDown() override { registry().deregisterDriver("Ribbon"); }
  static PlannerDriverManager& registry() { return PlannerDriverManager::getInstance(); }
};

TEST_F(Registration, RegistersTheRibbonDriverOnce) {
  const int countBefore = registry().driverCount();
  Register_Ribbon();
  PlannerDriver* const first = registry().getDriverByName("Ribbon");
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(std::string(first->name()), "Ribbon");
  EXPECT_EQ(std::string(first->description()), "Ribbon Planner");
  EXPECT_EQ(first->pfnReplan, &kv::wen::msn::RibbonPlanner::StaticReplan);

  Register_Ribbon();
  EXPECT_EQ(registry().getDriverByName("Ribbon"), first);
  EXPECT_EQ(registry().driverCount(), countBefore + 1);
}

TEST_F(Registration, KeepsARibbonRecordThatIsThereAlready) {
  // The lookup by "Ribbon" also finds "RIBBON", so a name that differs in letter case alone counts
  // as taken.
  for (const char* name : {"Ribbon", "RIBBON"}) {
    // The first round leaves its record registered; it has to go before the second round adds its
    // own.
    registry().deregisterDriver("Ribbon");
    auto* other = new PlannerDriver(name, "someone else's");
    registry().registerDriver(other);
    // Counted after the other record is in, so an equal count afterwards means that nothing was
    // added.
    const int countBefore = registry().driverCount();

    Register_Ribbon();
    EXPECT_EQ(registry().getDriverByName("Ribbon"), other) << name;
    EXPECT_EQ(std::string(other->description()), "someone else's") << name;
    EXPECT_EQ(other->pfnReplan, nullptr) << name;
    EXPECT_EQ(registry().driverCount(), countBefore) << name;
  }
}

}  // namespace
