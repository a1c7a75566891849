/*
 * Drivers are identified by name alone: equality ignores ASCII letter case and the description.
 */
#include "kv/wen/msn/PlannerDriver.h"

#include "AsciiCase.h"

namespace kv::wen::msn {

PlannerDriver::PlannerDriver(const CPLString& name, const CPLString& description)
    : name_(name), description_(description) {}

bool PlannerDriver::operator==(const PlannerDriver& other) const {
  return equalIgnoringAsciiCase(name_, other.name_);
}

}  // namespace kv::wen::msn
