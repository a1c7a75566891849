#include "ribbon_test/ErrorCapture.h"
#include "ribbon_test/PlanningScene.h"
#include "ribbon_test/StreamCapture.h"

#include "ribbon/RibbonPlanner.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <iostream>
#include <string>
#include <vector>

namespace {

using kv::wen::msn::Planner;
using kv::wen::msn::RibbonPlanner;
using kv::wen::msn::Waypoint;

std::vector<std::string> keysOf(const kv::wen::qel::PropertyMap& map) {
  std::vector<std::string> keys;
  for (const auto& entry : map) keys.push_back(entry.first);
  return keys;
}

int countOf(const std::vector<std::string>& lines, const std::string& line) {
  return static_cast<int>(std::count(lines.begin(), lines.end(), line));
}

class StaticReplan : public testing::Test {
 protected:
  // A straight target line of three vertices, three stripes 300 m apart (no corners for a
  // 100 m orbit radius).
  static kv::wen::msn::Target straightTarget(const ribbon_test::TargetSettings& settings = {
                                                 .stripeCount = 3}) {
    return ribbon_test::makeTarget(
        ribbon_test::lineOfLegs(ribbon_test::origin(), {{90, 1000}, {90, 1000}}), settings);
  }
};

TEST_F(StaticReplan, ForwardsTheTwoSettingsTheHostPlannerHasByTheirExactKeys) {
  struct Row {
    const char* name;
    bool setOffsets;
    const char* offsetsKey;
    bool setNeedTarget;
    const char* needTargetKey;
    int expectedStripes;
    bool expectedAiming;
  };
  const Row rows[] = {
      {"neither key", false, "", false, "", 3, false},
      {"signOffsetList only", true, "signOffsetList", false, "", 2, false},
      {"needTarget only", false, "", true, "needTarget", 3, true},
      {"both keys", true, "signOffsetList", true, "needTarget", 2, true},
      {"keys in another letter case", true, "SignOffsetList", true, "needtarget", 3, false},
  };
  for (const Row& row : rows) {
    Planner host;
    if (row.setOffsets) host.properties()[row.offsetsKey] = std::vector<double>{250.0, -250.0};
    if (row.setNeedTarget) host.properties()[row.needTargetKey] = 1;
    const std::vector<std::string> hostKeysBefore = keysOf(host.properties());
    kv::wen::msn::Plan plan = ribbon_test::makePlan();
    kv::wen::msn::Target target = straightTarget();

    const ribbon_test::ErrorCapture capture;
    RibbonPlanner::StaticReplan(host, plan, target, false, {});

    const std::vector<std::string> lines = capture.bodies();
    EXPECT_EQ(countOf(lines, " [Debug] -> lineCount = " + std::to_string(row.expectedStripes)), 1)
        << row.name;
    const bool aimed = countOf(lines, " [Debug] -> isOdd = 1, tgtJ = 0") > 0;
    EXPECT_EQ(aimed, row.expectedAiming) << row.name;
    EXPECT_EQ(keysOf(host.properties()), hostKeysBefore) << row.name;
    EXPECT_GT(plan.route().count(), 0) << row.name << ": the plan sees the planned route";
  }
}

TEST_F(StaticReplan, UsesTheHostPlannersFollowOperationAndLeavesItAsItWas) {
  Planner host;
  // A host planner that selects no follow operation at all: the copy shows in the failure.
  host.followRoutine = nullptr;
  kv::wen::msn::Plan plan = ribbon_test::makePlan();
  kv::wen::msn::Target altitudeOnly = straightTarget({.stripeCount = 1, .adaptiveAltitude = 1});
  {
    const ribbon_test::ErrorCapture capture;
    RibbonPlanner::StaticReplan(host, plan, altitudeOnly, false, {});
    ASSERT_FALSE(capture.bodies().empty());
    EXPECT_EQ(capture.bodies().back(),
              " [Failure] -> followRoutine holds no follow operation in "
              "kv::wen::msn::RibbonPlanner::planNormalRoute");
    EXPECT_EQ(plan.route().count(), 0);
  }

  // Planning that switches to line following does so on the local planner only.
  host.followRoutine = &Planner::doRotorFollowLine;
  kv::wen::msn::Target lineFollowing = straightTarget({.stripeCount = 1, .adaptiveLine = 1});
  const ribbon_test::ErrorCapture capture;
  RibbonPlanner::StaticReplan(host, plan, lineFollowing, false, {});
  EXPECT_EQ(host.followRoutine, &Planner::doRotorFollowLine);
  EXPECT_GT(plan.route().count(), 0);
}

TEST_F(StaticReplan, PassesTheProgressCallbackOnWithoutCallingItItself) {
  Planner host;
  kv::wen::msn::Plan plan = ribbon_test::makePlan();
  kv::wen::msn::Target target = straightTarget();
  std::vector<std::string> messages;
  const ribbon_test::ErrorCapture capture;
  RibbonPlanner::StaticReplan(host, plan, target, false, [&](double, const char* message, void*) {
    messages.emplace_back(message);
    return 1;
  });
  // Only the host's planning frame reports progress: once at the start and once at the end.
  EXPECT_EQ(messages, (std::vector<std::string>{"Planning route", "Route planned"}));
  EXPECT_GT(plan.route().count(), 0);
}

}  // namespace
