// PlannerDriver: the registry's record of one planner driver: its replan entry, its name and its
// description. Records compare equal when their names are equal ignoring ASCII letter case.
#pragma once

#include "kv/wen/HostExport.h"
#include "kv/wen/msn/Progress.h"

#include <cpl_string.h>

namespace kv::wen::msn {

class Planner;
class Plan;
class Target;

class KV_MSN_API PlannerDriver {
 public:
  using ReplanFunc = void (*)(Planner& hostPlanner, Plan& plan, Target& target, bool flag,
                              ProgressFunc progress);

  PlannerDriver(const CPLString& name, const CPLString& description);
  PlannerDriver(const PlannerDriver&) = default;
  PlannerDriver& operator=(const PlannerDriver&) = default;

  CPLString& name() { return name_; }
  CPLString name() const { return name_; }
  CPLString& description() { return description_; }
  CPLString description() const { return description_; }

  bool operator==(const PlannerDriver& other) const;

  static void* ToHandle(PlannerDriver* driver) { return driver; }
  static PlannerDriver* FromHandle(void* handle) { return static_cast<PlannerDriver*>(handle); }

  ReplanFunc pfnReplan = nullptr;

 private:
  CPLString name_;
  CPLString description_;
};

}  // namespace kv::wen::msn
