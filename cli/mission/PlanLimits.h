// PlanLimits: after planning, before anything is written, the route's flight time at the cruise
// speed must be a figure the tool can print (at most 1e15 s); a longer one is bad input rather
// than an overflowing figure. The plan's size is checked before planning (PlanChecks.h).
#pragma once

#include "input/Settings.h"
#include "route/RouteSummary.h"

namespace ribbon::cli {

// InputError naming vehicle.cruiseSpeed when the route's flight time is beyond what is printed.
void checkFlightTime(const Settings& settings, const RouteSummary& summary);

}  // namespace ribbon::cli
