/*
 * Sums wall and CPU time by phase name and prints the sums as a table. A PhaseClock gathers its
 * running stretches privately and hands them to its PhaseTimes only on finish, so that object must
 * outlive the clock. Nothing here locks: threads need a PhaseTimes each, merged afterwards with
 * the second add.
 */
#include "base/PhaseTimes.h"

#include "base/Platform.h"

#include <algorithm>
#include <cstdio>
#include <utility>

namespace ribbon::cli {

void PhaseTimes::add(const std::string& name, double wall_s, double cpu_s) {
  const auto phase = std::find_if(phases_.begin(), phases_.end(),
                                  [&](const PhaseTime& known) { return known.name == name; });
  if (phase == phases_.end()) {
    phases_.push_back({name, wall_s, cpu_s});
    return;
  }
  phase->wall_s += wall_s;
  phase->cpu_s += cpu_s;
}

void PhaseTimes::add(const PhaseTimes& other) {
  for (const PhaseTime& phase : other.phases()) add(phase.name, phase.wall_s, phase.cpu_s);
}

PhaseClock::PhaseClock(PhaseTimes& times, std::string name, CpuScope scope)
    : times_(times), name_(std::move(name)), scope_(scope) {
  restart();
}

PhaseClock::~PhaseClock() { finish(); }

void PhaseClock::finish() {
  // Keeps the destructor from recording the phase a second time after an explicit finish.
  if (finished_) return;
  stop();
  finished_ = true;
  times_.add(name_, wall_s_, cpu_s_);
}

double PhaseClock::cpuNow_s() const {
  // With thread scope, a stretch must stop on the thread that started it, since each thread has
  // its own CPU clock.
  return scope_ == CpuScope::thread ? platform::threadCpu_s() : platform::processCpu_s();
}

void PhaseClock::stop() {
  if (!running_) return;
  running_ = false;
  // Stretches add up: 2 s, a stop, a restart and 3 s more record 5 s, without the pause.
  wall_s_ += std::chrono::duration<double>(std::chrono::steady_clock::now() - wallStart_).count();
  cpu_s_ += cpuNow_s() - cpuStart_s_;
}

void PhaseClock::restart() {
  // Restarting a running clock would move its start and lose the time since then.
  if (running_ || finished_) return;
  running_ = true;
  wallStart_ = std::chrono::steady_clock::now();
  cpuStart_s_ = cpuNow_s();
}

std::string formatPhaseTimes(const PhaseTimes& times, const PhaseTime& total,
                             const std::string& title) {
  // The total's name counts too, so its row lines up with the phases.
  std::size_t width = total.name.size();
  for (const PhaseTime& phase : times.phases()) width = std::max(width, phase.name.size());
  const int nameWidth = static_cast<int>(width);
  std::string text;
  char line[512];
  std::snprintf(line, sizeof line, "%s\n  %-*s %10s %10s\n", title.c_str(), nameWidth, "phase",
                "wall s", "CPU s");
  text += line;
  const auto row = [&](const PhaseTime& phase) {
    std::snprintf(line, sizeof line, "  %-*s %10.3f %10.3f\n", nameWidth, phase.name.c_str(),
                  phase.wall_s, phase.cpu_s);
    text += line;
  };
  for (const PhaseTime& phase : times.phases()) row(phase);
  row(total);
  return text;
}

}  // namespace ribbon::cli
