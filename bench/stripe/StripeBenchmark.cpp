// The ribbon builder's cost per stripe vertex on realistic lines of 10^2 to 10^5 vertices,
// beside one bare GeographicLib inverse plus one direct solution timed in the same iterations.
//
// The line is a road drawn as a deterministic random walk: legs of 100 m to 800 m (most of them
// short), mostly gentle bends of a few degrees and, one leg in twenty-five, a sharp one of 50 to
// 110 degrees, the heading drawn back towards its course so that the road keeps going one way
// (and, at every length measured, never crosses itself).
#include <benchmark/benchmark.h>

#include <kv/wen/msn/RibbonTracker.h>
#include <GeographicLib/Geodesic.hpp>

#include <chrono>
#include <cmath>
#include <cstdint>
#include <vector>

namespace {

using kv::wen::msn::Coordinate;
using kv::wen::msn::ProgressFunc;
using kv::wen::msn::RibbonTracker;
using kv::wen::msn::Target;

// The stripes of an eight-stripe ribbon 250 m apart, in the planner's order and sweeps.
constexpr double kOffsets_m[] = {1000.0, 750.0, 500.0, 250.0, -250.0, -500.0, -750.0, -1000.0};
constexpr int kStripeCount = 8;

// xorshift64*: the same numbers on every platform and standard library.
class Draws {
 public:
  double uniform() {
    state_ ^= state_ >> 12;
    state_ ^= state_ << 25;
    state_ ^= state_ >> 27;
    return static_cast<double>((state_ * 0x2545F4914F6CDD1DULL) >> 11) * 0x1.0p-53;
  }

 private:
  std::uint64_t state_ = 0x9E3779B97F4A7C15ULL;
};

std::vector<Coordinate> road(int vertexCount) {
  const GeographicLib::Geodesic& geodesic = GeographicLib::Geodesic::WGS84();
  Draws draws;
  std::vector<Coordinate> line;
  line.reserve(static_cast<std::size_t>(vertexCount));
  Coordinate at;
  at.x = 8.9;
  at.y = 44.4;
  at.z = 0.0;
  line.push_back(at);
  double heading_deg = 95.0;
  double deviation_deg = 0.0;  // from the course the road keeps to
  while (static_cast<int>(line.size()) < vertexCount) {
    const double u = draws.uniform();
    const double length_m = 100.0 + 700.0 * u * u;
    double turn_deg = 8.0 * (draws.uniform() - 0.5);
    if (draws.uniform() < 0.04) {
      turn_deg = (50.0 + 60.0 * draws.uniform()) * (draws.uniform() < 0.5 ? -1.0 : 1.0);
    }
    turn_deg -= 0.4 * deviation_deg;
    deviation_deg += turn_deg;
    heading_deg += turn_deg;
    Coordinate next;
    next.z = 0.0;
    double arrival_deg = 0.0;
    double unused = 0.0;
    geodesic.GenDirect(at.y, at.x, heading_deg, false, length_m,
                       GeographicLib::Geodesic::LATITUDE | GeographicLib::Geodesic::LONGITUDE |
                           GeographicLib::Geodesic::AZIMUTH,
                       next.y, next.x, arrival_deg, unused, unused, unused, unused, unused);
    line.push_back(next);
    at = next;
    heading_deg = arrival_deg;
  }
  return line;
}

Target targetOf(const std::vector<Coordinate>& line) {
  Target target;
  target.shape().resetVertices(line);
  return target;
}

void runPasses(RibbonTracker& tracker, Target& target, int passes) {
  for (int pass = 0; pass < passes; ++pass) {
    tracker.signOffset() = kOffsets_m[pass];
    tracker.sweepDirction() = pass % 2;
    target = tracker.preProgress(target, ProgressFunc());
    tracker.rebuild(target, ProgressFunc());
  }
}

// The yardstick: one inverse solution per leg and one direct solution per vertex, bare, over
// the same line. Returns the seconds taken.
double timeInversePlusDirect(const std::vector<Coordinate>& line) {
  const GeographicLib::Geodesic& geodesic = GeographicLib::Geodesic::WGS84();
  const auto start = std::chrono::steady_clock::now();
  double sum = 0.0;
  for (std::size_t i = 0; i + 1 < line.size(); ++i) {
    double distance_m = 0.0, azimuth1 = 0.0, azimuth2 = 0.0, lat = 0.0, lon = 0.0;
    geodesic.Inverse(line[i].y, line[i].x, line[i + 1].y, line[i + 1].x, distance_m, azimuth1,
                     azimuth2);
    geodesic.Direct(line[i].y, line[i].x, azimuth1 - 90.0, 500.0, lat, lon);
    sum += lat + lon + azimuth2;
  }
  benchmark::DoNotOptimize(sum);
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Each iteration times the builder's passes (the benchmark's time) and then the yardstick over
// the same line, so that both see the same machine load; the counters give the cost per stripe
// vertex, per inverse+direct pair, and their ratio.
void measure(benchmark::State& state, int passes) {
  const std::vector<Coordinate> line = road(static_cast<int>(state.range(0)));
  double builder_s = 0.0;
  double yardstick_s = 0.0;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    RibbonTracker tracker;
    Target target = targetOf(line);
    runPasses(tracker, target, passes);
    benchmark::DoNotOptimize(tracker.result().features().size());
    const double elapsed_s =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    state.SetIterationTime(elapsed_s);
    builder_s += elapsed_s;
    yardstick_s += timeInversePlusDirect(line);
  }
  const double iterations = static_cast<double>(state.iterations());
  const double perStripeVertex_s = builder_s / (iterations * line.size() * passes);
  const double perPair_s = yardstick_s / (iterations * (line.size() - 1));
  state.counters["us_per_stripe_vertex"] = perStripeVertex_s * 1e6;
  state.counters["us_per_pair"] = perPair_s * 1e6;
  state.counters["vs_pair"] = perStripeVertex_s / perPair_s;
}

// The eight passes with and without needCheck in each iteration (the checked ones are the
// benchmark's time): check_vs_build is what the check adds, as a share of the unchecked build.
void BM_EightStripeRibbonChecked(benchmark::State& state) {
  const std::vector<Coordinate> line = road(static_cast<int>(state.range(0)));
  double unchecked_s = 0.0;
  double checked_s = 0.0;
  for (auto _ : state) {
    for (const bool checked : {false, true}) {
      const auto start = std::chrono::steady_clock::now();
      RibbonTracker tracker;
      if (checked) tracker.needCheck() = 1;
      Target target = targetOf(line);
      runPasses(tracker, target, kStripeCount);
      benchmark::DoNotOptimize(tracker.result().features().size());
      const double elapsed_s =
          std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
      (checked ? checked_s : unchecked_s) += elapsed_s;
      if (checked) state.SetIterationTime(elapsed_s);
    }
  }
  state.counters["check_vs_build"] = (checked_s - unchecked_s) / unchecked_s;
}

// A whole ribbon: eight passes of one tracker over one target, as the planner runs them.
void BM_EightStripeRibbon(benchmark::State& state) { measure(state, kStripeCount); }

// One pass on a fresh tracker: the legs' inverse solutions are part of its cost.
void BM_SingleStripe(benchmark::State& state) { measure(state, 1); }

BENCHMARK(BM_EightStripeRibbon)
    ->RangeMultiplier(10)
    ->Range(100, 100000)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EightStripeRibbonChecked)
    ->RangeMultiplier(10)
    ->Range(100, 100000)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SingleStripe)
    ->RangeMultiplier(10)
    ->Range(100, 100000)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
