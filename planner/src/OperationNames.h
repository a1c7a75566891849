// The names under which the planning operations report their failures.
#pragma once

namespace ribbon::planner {

inline constexpr const char* kComputerSignOffsetListName =
    "kv::wen::msn::RibbonPlanner::computerSignOffsetList";
inline constexpr const char* kPlanNormalRouteName = "kv::wen::msn::RibbonPlanner::planNormalRoute";
inline constexpr const char* kPlanSerialRouteName = "kv::wen::msn::RibbonPlanner::planSerialRoute";

}  // namespace ribbon::planner
