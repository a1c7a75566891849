// PlanLimits: the sizes a plan must stay within, checked as bad input rather than found as an
// exhausted machine or an overflowing figure.
//  - Before planning: the stripes times the target's vertices, at the memory a planned stripe
//    vertex takes, must fit in this machine's memory.
//  - After planning, before anything is written: the flight time at the cruise speed must be a
//    figure the tool can print (at most 1e15 s).
#pragma once

#include "RouteSummary.h"
#include "Settings.h"
#include "TargetReader.h"

namespace ribbon::cli {

// InputError naming the stripe keys and the target when the plan would not fit in memory.
void checkPlanSize(const Settings& settings, const TargetLine& line);

// InputError naming vehicle.cruiseSpeed when the route's flight time is beyond what is printed.
void checkFlightTime(const Settings& settings, const RouteSummary& summary);

}  // namespace ribbon::cli
