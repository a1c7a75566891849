// ReversedCoverage: a route flown backwards flies each stripe the other way, so a payload that
// looks to one side looks at the other side of the line.
#pragma once

#include "route/PlannedRoute.h"

#include "kv/wen/msn/SensorFootprint.h"

#include <string>

namespace ribbon::cli {

// PlanningError, naming both figures, when `entered`, whose target line's coverage is
// `enteredCoverage`, images less of its target line than the same route flown forwards by more
// than one percent of the line; `option` is the choice that reversed it. The forward route's
// coverage is measured on at most `coverageThreads` threads (0: one per core).
void checkReversedCoverage(const PlannedRoute& entered, const LineCoverage& enteredCoverage,
                           const std::string& option,
                           const kv::wen::msn::SensorFootprint& footprint, double relativeHeight_m,
                           unsigned coverageThreads);

}  // namespace ribbon::cli
