// AllFeatures: --all, every line feature of the layer planned on `options.jobs` worker threads
// (0: one per core) while this thread reads them, each route into its own files named with its
// feature id as soon as it is planned. A feature that fails is reported on stderr and does not
// stop the others. At the end the summaries of the planned features are printed in file order,
// then how many were planned, and the --summary-json of them all is written.
#pragma once

#include "base/PhaseTimes.h"
#include "input/Settings.h"
#include "input/TargetReader.h"
#include "run/RunOptions.h"
#include "writers/AtomicFile.h"
#include "writers/Outputs.h"

#include <vector>

namespace kv::wen::msn {
class PlannerDriver;
}

namespace ribbon::cli {

// The exit status: the worst of the features' (0 when all were planned). What reading the
// features throws passes through once the workers have stopped.
int planAllFeatures(const RunOptions& options, const Settings& settings,
                    const std::vector<OutputTarget>& outputs, kv::wen::msn::PlannerDriver& driver,
                    LineFeatureReader& reader, AtomicFile* summaryFile, PhaseTimes& times);

}  // namespace ribbon::cli
