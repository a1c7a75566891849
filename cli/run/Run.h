// Run: one run of ribbon-plan as its options ask. Before any planning: the settings read and
// checked with the options, the outputs parsed and guarded (none over an input, another output
// or the --summary-json file; each one writable), the target line read (with --all, the layer
// opened for its features) and the plug-in loaded. Then the one feature (FeatureRun.h) or every
// line feature (AllFeatures.h) is planned and its files written.
#pragma once

#include "base/PhaseTimes.h"
#include "run/RunOptions.h"

namespace ribbon::cli {

// The exit status of the planning (ExitStatus); the phases' times go to `times`. InputError for
// bad input or usage, PlanningError (or another exception) when planning or writing fails.
int runPlanning(const RunOptions& options, PhaseTimes& times);

}  // namespace ribbon::cli
