// The ribbon builder's cost per stripe vertex on realistic lines of 10^2 to 10^5 vertices,
// beside one bare GeographicLib inverse plus one direct solution timed in the same run.
//
// The line is a road drawn as a deterministic random walk: legs of 100 m to 800 m (most of them
// short), mostly gentle bends of a few degrees and, one leg in twenty-five, a sharp one of 50 to
// 110 degrees, the heading drawn back towards its course so that the road keeps going one way
// (and, at every length measured, never crosses itself).
#include <benchmark/benchmark.h>

#include <GeographicLib/Geodesic.hpp>
#include <kv/wen/msn/RibbonTracker.h>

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

void reportPerStripeVertex(benchmark::State& state, std::size_t vertices, int passes) {
  state.counters["per_stripe_vertex"] = benchmark::Counter(
      static_cast<double>(state.iterations()) * static_cast<double>(vertices) * passes,
      benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

// A whole ribbon: eight passes of one tracker over one target, as the planner runs them.
void BM_EightStripeRibbon(benchmark::State& state) {
  const std::vector<Coordinate> line = road(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    RibbonTracker tracker;
    Target target = targetOf(line);
    runPasses(tracker, target, kStripeCount);
    benchmark::DoNotOptimize(tracker.result().features().size());
  }
  reportPerStripeVertex(state, line.size(), kStripeCount);
}

// One pass on a fresh tracker: the legs' inverse solutions are part of its cost.
void BM_SingleStripe(benchmark::State& state) {
  const std::vector<Coordinate> line = road(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    RibbonTracker tracker;
    Target target = targetOf(line);
    runPasses(tracker, target, 1);
    benchmark::DoNotOptimize(tracker.result().features().size());
  }
  reportPerStripeVertex(state, line.size(), 1);
}

// The yardstick: one inverse solution per leg and one direct solution per vertex, bare.
void BM_InversePlusDirect(benchmark::State& state) {
  const std::vector<Coordinate> line = road(static_cast<int>(state.range(0)));
  const GeographicLib::Geodesic& geodesic = GeographicLib::Geodesic::WGS84();
  for (auto _ : state) {
    double sum = 0.0;
    for (std::size_t i = 0; i + 1 < line.size(); ++i) {
      double distance_m = 0.0, azimuth1 = 0.0, azimuth2 = 0.0, lat = 0.0, lon = 0.0;
      geodesic.Inverse(line[i].y, line[i].x, line[i + 1].y, line[i + 1].x, distance_m, azimuth1,
                       azimuth2);
      geodesic.Direct(line[i].y, line[i].x, azimuth1 - 90.0, 500.0, lat, lon);
      sum += lat + lon + azimuth2;
    }
    benchmark::DoNotOptimize(sum);
  }
  state.counters["per_pair"] =
      benchmark::Counter(static_cast<double>(state.iterations()) * (line.size() - 1),
                         benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

BENCHMARK(BM_InversePlusDirect)->Arg(1000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SingleStripe)->RangeMultiplier(10)->Range(100, 100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EightStripeRibbon)
    ->RangeMultiplier(10)
    ->Range(100, 100000)
    ->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
