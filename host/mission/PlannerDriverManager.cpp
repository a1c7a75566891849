/*
 * Keeps the registered planner drivers in one process-wide list and finds them by name, ignoring
 * ASCII letter case. Registering hands a record over to the list and refuses a name already taken,
 * so a lookup has at most one match. The operations on the list hold the same mutex.
 */
#include "kv/wen/msn/PlannerDriverManager.h"

#include "AsciiCase.h"

#include <algorithm>
#include <stdexcept>

namespace kv::wen::msn {

PlannerDriverManager& PlannerDriverManager::getInstance() {
  // Built on first use, thread-safely; destroyed at exit, freeing every record it holds.
  static PlannerDriverManager registry;
  return registry;
}

PlannerDriver* PlannerDriverManager::getDriverByName(const CPLString& name) const {
  std::lock_guard<std::mutex> lock(mutex_);
  const auto found = std::find_if(drivers_.begin(), drivers_.end(), [&](const auto& driver) {
    return equalIgnoringAsciiCase(driver->name(), name);
  });
  // The record stays owned by the registry and the lock ends on return, so the pointer is good
  // only until that driver is deregistered.
  return found == drivers_.end() ? nullptr : found->get();
}

void PlannerDriverManager::registerDriver(PlannerDriver* driver) {
  if (driver == nullptr) {
    throw std::invalid_argument("PlannerDriverManager::registerDriver: null driver record");
  }
  std::lock_guard<std::mutex> lock(mutex_);
  const bool taken = std::any_of(drivers_.begin(), drivers_.end(),
                                 [&](const auto& registered) { return *registered == *driver; });
  // With "GRID" registered, "grid" is refused. The caller still owns the record after this throw.
  if (taken) {
    throw std::invalid_argument("PlannerDriverManager::registerDriver: a driver named \"" +
                                driver->name() + "\" is already registered");
  }
  drivers_.reserve(drivers_.size() + 1);  // may throw; ownership is taken only after it
  drivers_.emplace_back(driver);
}

bool PlannerDriverManager::deregisterDriver(const CPLString& name) {
  std::lock_guard<std::mutex> lock(mutex_);
  const auto found = std::find_if(drivers_.begin(), drivers_.end(), [&](const auto& driver) {
    return equalIgnoringAsciiCase(driver->name(), name);
  });
  if (found == drivers_.end()) return false;
  // Destroys the record too, so pointers obtained by name earlier become invalid.
  drivers_.erase(found);
  return true;
}

int PlannerDriverManager::driverCount() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return static_cast<int>(drivers_.size());
}

}  // namespace kv::wen::msn
