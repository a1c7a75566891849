/*
 * Runs imageRoute on a background thread and hands its result or failure to the caller through
 * finish(). The fields the thread fills are plain members, so they may be read only after the
 * join.
 */
#include "run/ImagingRun.h"

#include "base/CliError.h"
#include "base/Platform.h"

#include <algorithm>

namespace ribbon::cli {

ImagingRun::ImagingRun(const FeatureResult& result, const Settings& settings,
                       const RouteEntry& entry, PhaseTimes& times)
    : times_(times),
      started_(std::chrono::steady_clock::now()),
      processCpuStart_s_(platform::processCpu_s()),
      callerCpuStart_s_(platform::threadCpu_s()) {
  // Named now, so that the phase keeps its place before the mission's in the timings.
  times_.add("coverage", 0.0, 0.0);
  // `entry` is copied, as the caller's object need not outlive the constructor.
  thread_ = std::thread([this, &result, &settings, entry] {
    try {
      imaging_ = imageRoute(result, settings, entry, 0);
    } catch (const PlanningError& error) {
      failure_ = error.what();
    }
    wall_s_ = std::chrono::duration<double>(std::chrono::steady_clock::now() - started_).count();
    processCpu_s_ = platform::processCpu_s() - processCpuStart_s_;
  });
}

ImagingRun::~ImagingRun() { finish(); }

std::optional<std::string> ImagingRun::finish() {
  if (thread_.joinable()) {
    const double callerCpu_s = platform::threadCpu_s() - callerCpuStart_s_;
    thread_.join();
    // With 8.0 s for the process and 1.5 s for the caller, 6.5 s are reported; the clamp covers a
    // caller that worked on after the thread took its reading.
    times_.add("coverage", wall_s_, std::max(processCpu_s_ - callerCpu_s, 0.0));
  }
  return failure_;
}

}  // namespace ribbon::cli
