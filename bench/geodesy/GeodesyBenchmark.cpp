// The host's direct and inverse geodesic solutions (Wgs84Geodesic.h) beside GeographicLib's
// general ones, per band of line length: 0-1, 1-10, 10-50 and 50-100 km.
//
// Each iteration solves one batch of random problems (latitudes to 89 degrees either side, every
// azimuth, longitudes anywhere) with both solvers, so that both see the same machine load; the
// counters give the cost of one solution by each and their ratio (`vs_geographiclib`).
#include <benchmark/benchmark.h>

#include <kv/wen/qel/Wgs84Geodesic.h>
#include <GeographicLib/Geodesic.hpp>

#include <chrono>
#include <random>
#include <vector>

namespace {

namespace geodesic = kv::wen::qel::geodesic;
using GeographicLib::Geodesic;

constexpr int kBatch = 4096;

// Uniform in [low, high) from the engine's raw output, the same on every standard library.
double uniform(std::mt19937_64& draws, double low, double high) {
  return low + (high - low) * static_cast<double>(draws() >> 11) * 0x1.0p-53;
}

struct Problem {
  double latitude1_deg, longitude1_deg, azimuth_deg, distance_m;
  double latitude2_deg, longitude2_deg;  // where the line ends
};

std::vector<Problem> problems(double shortest_m, double longest_m) {
  std::mt19937_64 draws(0x2545F4914F6CDD1DULL);
  std::vector<Problem> batch(kBatch);
  for (Problem& p : batch) {
    p.latitude1_deg = uniform(draws, -89.0, 89.0);
    p.longitude1_deg = uniform(draws, -180.0, 180.0);
    p.azimuth_deg = uniform(draws, -180.0, 180.0);
    p.distance_m = uniform(draws, shortest_m, longest_m);
    Geodesic::WGS84().Direct(p.latitude1_deg, p.longitude1_deg, p.azimuth_deg, p.distance_m,
                             p.latitude2_deg, p.longitude2_deg);
  }
  return batch;
}

template <typename Solve>
double secondsFor(const std::vector<Problem>& batch, Solve solve) {
  const auto start = std::chrono::steady_clock::now();
  double sum = 0.0;
  for (const Problem& p : batch) sum += solve(p);
  benchmark::DoNotOptimize(sum);
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

template <typename Ours, typename Theirs>
void measure(benchmark::State& state, Ours ours, Theirs theirs) {
  const std::vector<Problem> batch =
      problems(static_cast<double>(state.range(0)), static_cast<double>(state.range(1)));
  double ours_s = 0.0;
  double theirs_s = 0.0;
  for (auto _ : state) {
    const double elapsed_s = secondsFor(batch, ours);
    state.SetIterationTime(elapsed_s);
    ours_s += elapsed_s;
    theirs_s += secondsFor(batch, theirs);
  }
  const double solutions = static_cast<double>(state.iterations()) * kBatch;
  state.counters["ns_per_solution"] = ours_s / solutions * 1e9;
  state.counters["ns_geographiclib"] = theirs_s / solutions * 1e9;
  state.counters["vs_geographiclib"] = ours_s / theirs_s;
}

void BM_Direct(benchmark::State& state) {
  measure(
      state,
      [](const Problem& p) {
        const geodesic::DirectSolution end =
            geodesic::solveDirect(p.latitude1_deg, p.longitude1_deg, p.azimuth_deg, p.distance_m);
        return end.latitude_deg + end.longitude_deg + end.azimuth_deg;
      },
      [](const Problem& p) {
        double latitude_deg = 0.0, longitude_deg = 0.0, azimuth_deg = 0.0;
        Geodesic::WGS84().Direct(p.latitude1_deg, p.longitude1_deg, p.azimuth_deg, p.distance_m,
                                 latitude_deg, longitude_deg, azimuth_deg);
        return latitude_deg + longitude_deg + azimuth_deg;
      });
}

void BM_Inverse(benchmark::State& state) {
  measure(
      state,
      [](const Problem& p) {
        const geodesic::InverseSolution line = geodesic::solveInverse(
            p.latitude1_deg, p.longitude1_deg, p.latitude2_deg, p.longitude2_deg);
        return line.distance_m + line.departure_deg + line.arrival_deg;
      },
      [](const Problem& p) {
        double distance_m = 0.0, departure_deg = 0.0, arrival_deg = 0.0;
        Geodesic::WGS84().Inverse(p.latitude1_deg, p.longitude1_deg, p.latitude2_deg,
                                  p.longitude2_deg, distance_m, departure_deg, arrival_deg);
        return distance_m + departure_deg + arrival_deg;
      });
}

// Bands of line length in metres.
void bands(benchmark::internal::Benchmark* benchmark) {
  benchmark->ArgNames({"from_m", "to_m"});
  benchmark->Args({0, 1000})->Args({1000, 10000})->Args({10000, 50000})->Args({50000, 100000});
}

BENCHMARK(BM_Direct)->Apply(bands)->UseManualTime();
BENCHMARK(BM_Inverse)->Apply(bands)->UseManualTime();

}  // namespace

BENCHMARK_MAIN();
