// ImagingRun: the imaging of a planned route (imageRoute) measured on a thread of its own, on
// as many threads as there are cores, while the calling thread works on the route beside it
// (imageRoute only reads it). Its "coverage" phase is named in `times` at once, so that it keeps
// its place before the phases timed beside it, and gets its times when the measuring is
// waited for: its wall-clock time, and the process's CPU time while it ran less the calling
// thread's own.
#pragma once

#include "base/PhaseTimes.h"
#include "input/Settings.h"
#include "plugin/RouteEntry.h"
#include "run/FeaturePlan.h"

#include <chrono>
#include <optional>
#include <string>
#include <thread>

namespace ribbon::cli {

class ImagingRun {
 public:
  // `result`, `settings` and `times` must outlive the run, and the route stay unchanged until
  // finish().
  ImagingRun(const FeatureResult& result, const Settings& settings, const RouteEntry& entry,
             PhaseTimes& times);
  ImagingRun(const ImagingRun&) = delete;
  ImagingRun& operator=(const ImagingRun&) = delete;
  ~ImagingRun();  // waits as finish() does

  // Waits for the imaging: why it failed (imageRoute's PlanningError), if it did.
  std::optional<std::string> finish();
  // What was measured, once finished: none without payload.fov.
  std::optional<RouteImaging>& imaging() { return imaging_; }

 private:
  PhaseTimes& times_;
  const std::chrono::steady_clock::time_point started_;
  const double processCpuStart_s_;
  const double callerCpuStart_s_;
  std::optional<RouteImaging> imaging_;
  std::optional<std::string> failure_;
  double wall_s_ = 0.0;
  double processCpu_s_ = 0.0;
  std::thread thread_;
};

}  // namespace ribbon::cli
