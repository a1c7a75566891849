// PhaseTimes: a phase timed again adds up under its first place; a clock counts only while it
// runs, records once, and a clock that outlives others in a scope times their destruction too.
#include "base/PhaseTimes.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

namespace ribbon::cli {
namespace {

using namespace std::chrono_literals;

TEST(PhaseTimes, APhaseTimedAgainAddsUpInItsFirstPlace) {
  PhaseTimes times;
  times.add("plan", 1.0, 0.5);
  times.add("write a.kml", 2.0, 1.5);
  PhaseTimes feature;
  feature.add("plan", 0.25, 0.25);
  feature.add("coverage", 3.0, 6.0);
  times.add(feature);
  ASSERT_EQ(times.phases().size(), 3U);
  EXPECT_EQ(times.phases()[0].name, "plan");
  EXPECT_DOUBLE_EQ(times.phases()[0].wall_s, 1.25);
  EXPECT_DOUBLE_EQ(times.phases()[0].cpu_s, 0.75);
  EXPECT_EQ(times.phases()[1].name, "write a.kml");
  EXPECT_EQ(times.phases()[2].name, "coverage");
}

TEST(PhaseTimes, AClockCountsOnlyWhileItRunsAndRecordsOnce) {
  PhaseTimes times;
  {
    PhaseClock clock(times, "route");
    std::this_thread::sleep_for(20ms);
    clock.stop();
    std::this_thread::sleep_for(200ms);  // not counted
    clock.restart();
    std::this_thread::sleep_for(20ms);
    clock.finish();
    clock.restart();  // finished: no effect
    std::this_thread::sleep_for(200ms);
  }
  ASSERT_EQ(times.phases().size(), 1U);
  const PhaseTime& route = times.phases()[0];
  EXPECT_GE(route.wall_s, 0.040);
  EXPECT_LT(route.wall_s, 0.200) << "a stopped or finished clock counted";
  EXPECT_LT(route.cpu_s, 0.100) << "sleeping takes no CPU";
}

TEST(PhaseTimes, TheTableListsEveryPhaseThenTheTotal) {
  PhaseTimes times;
  times.add("read", 0.25, 0.125);
  times.add("write route.geojson", 1.5, 1.0);
  const std::string text = formatPhaseTimes(times, {"total", 2.0, 3.0}, "timings:");
  EXPECT_EQ(text,
            "timings:\n"
            "  phase                   wall s      CPU s\n"
            "  read                     0.250      0.125\n"
            "  write route.geojson      1.500      1.000\n"
            "  total                    2.000      3.000\n");
}

}  // namespace
}  // namespace ribbon::cli
