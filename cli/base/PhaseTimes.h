// PhaseTimes: where a run's time goes, phase by phase (reading, planning, the stripes, the
// coverage, the summary, each writer), in wall-clock and CPU seconds, for --timings. A phase
// timed again (a writer for each feature of --all) adds to its earlier times; phases keep the
// order in which they were first recorded.
#pragma once

#include <chrono>
#include <string>
#include <vector>

namespace ribbon::cli {

struct PhaseTime {
  std::string name;
  double wall_s = 0.0;
  double cpu_s = 0.0;
};

class PhaseTimes {
 public:
  void add(const std::string& name, double wall_s, double cpu_s);
  void add(const PhaseTimes& other);  // every phase of `other`, in its order
  const std::vector<PhaseTime>& phases() const { return phases_; }

 private:
  std::vector<PhaseTime> phases_;
};

// Whose CPU time a phase counts: its own thread's, or the whole process's (for a phase that
// runs threads of its own while nothing else runs).
enum class CpuScope { thread, process };

// Times one phase on the calling thread from construction, and again after each restart(),
// until stop(); finish() (or else the destructor) stops it and records the sum in `times` as
// one phase, once. A clock made first in a function runs on while the function's other objects
// are destroyed.
class PhaseClock {
 public:
  PhaseClock(PhaseTimes& times, std::string name, CpuScope scope = CpuScope::thread);
  PhaseClock(const PhaseClock&) = delete;
  PhaseClock& operator=(const PhaseClock&) = delete;
  ~PhaseClock();

  void stop();
  void restart();
  void finish();

 private:
  double cpuNow_s() const;

  PhaseTimes& times_;
  std::string name_;
  CpuScope scope_;
  bool running_ = false;
  bool finished_ = false;
  std::chrono::steady_clock::time_point wallStart_;
  double cpuStart_s_ = 0.0;
  double wall_s_ = 0.0;
  double cpu_s_ = 0.0;
};

// The table --timings prints: a line per phase, then `total` (the whole run), headed by
// `title`.
std::string formatPhaseTimes(const PhaseTimes& times, const PhaseTime& total,
                             const std::string& title);

}  // namespace ribbon::cli
