// PlannerDriverManager: the one process-wide registry of planner drivers. It owns the records it
// is given and frees them at shutdown. Look-up by name ignores ASCII letter case. All calls are
// safe from several threads.
#pragma once

#include "kv/wen/msn/PlannerDriver.h"

#include <memory>
#include <mutex>
#include <vector>

namespace kv::wen::msn {

class KV_MSN_API PlannerDriverManager {
 public:
  static PlannerDriverManager& getInstance();

  // The registered record of that name, or null.
  PlannerDriver* getDriverByName(const CPLString& name) const;

  // Takes ownership of `driver`. std::invalid_argument for a null record or a name that is
  // already registered; the record then stays the caller's and the registry is unchanged.
  void registerDriver(PlannerDriver* driver);

  // Removes and frees the record of that name; false when there is none.
  bool deregisterDriver(const CPLString& name);

  int driverCount() const;

  PlannerDriverManager(const PlannerDriverManager&) = delete;
  PlannerDriverManager& operator=(const PlannerDriverManager&) = delete;

 private:
  PlannerDriverManager() = default;

  mutable std::mutex mutex_;
  std::vector<std::unique_ptr<PlannerDriver>> drivers_;
};

}  // namespace kv::wen::msn
