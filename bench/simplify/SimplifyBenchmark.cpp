// bench_simplify: simplifyLine over generated coast-like lines (CoastLine.h) of 10^3 to 10^5
// vertices at tolerances of 100 m and 5 km, its candidates ranked without planning them:
// linear in the vertices, 10^5 within 0.2 s.
//
// With --table it prints, for the bundled coast and two generated coasts of 3000 vertices,
// the pre-turn loops and route length flown (FlownRoute.h: 4 stripes 500 m apart, orbit 200 m,
// minimum turn angle 60 degrees) at tolerances from 0 to 5 km, with --simplify and with the
// classic Douglas-Peucker, and says where a larger tolerance flies more loops or farther.
#include "CoastLine.h"
#include "DouglasPeucker.h"
#include "FlownRoute.h"
#include "input/LineSimplifier.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace {

using kv::wen::qel::Coordinate;

// Ranks the candidates by their vertices alone, so that the generalisation is timed without
// the planning that ranks them in ribbon-plan.
std::optional<ribbon::cli::FlightCost> fewestVertices(const std::vector<Coordinate>& candidate) {
  return ribbon::cli::FlightCost{0, static_cast<double>(candidate.size())};
}

void simplifyCoast(benchmark::State& state) {
  const auto line = ribbon::reference::coastLine(static_cast<int>(state.range(0)), 11);
  const double tolerance_m = static_cast<double>(state.range(1));
  std::size_t kept = 0;
  for (auto _ : state) {
    const ribbon::cli::SimplifiedLine simplified =
        ribbon::cli::simplifyLine(line, tolerance_m, fewestVertices);
    kept = simplified.vertices.size();
    benchmark::DoNotOptimize(kept);
  }
  state.counters["kept"] = static_cast<double>(kept);
  state.SetComplexityN(state.range(0));
}

BENCHMARK(simplifyCoast)
    ->ArgsProduct({{1000, 10000, 100000}, {100, 5000}})
    ->Unit(benchmark::kMillisecond)
    ->Complexity(benchmark::oN);

void printTable() {
  const std::vector<std::pair<std::string, std::vector<Coordinate>>> lines = {
      {"sardinia-west-coast.geojson (170 vertices)", ribbon::reference::bundledCoast()},
      {"generated coast, seed 3 (3000 vertices)", ribbon::reference::coastLine(3000, 3)},
      {"generated coast, seed 8 (3000 vertices)", ribbon::reference::coastLine(3000, 8)},
  };
  const double tolerances_m[] = {0,   50,  100,  150,  200,  250,  300,  400, 500,
                                 600, 800, 1000, 1500, 2000, 3000, 4000, 5000};
  const std::string settings = ribbon::reference::comparisonSettings();
  for (const auto& [name, line] : lines) {
    std::printf("%s\n%10s | %26s | %26s\n", name.c_str(), "tolerance", "--simplify: loops, km",
                "Douglas-Peucker: loops, km");
    int totalLoops = 0;
    int totalReferenceLoops = 0;
    ribbon::reference::FlownRoute previous{1 << 30, 1e300, 0};
    for (const double tolerance_m : tolerances_m) {
      const ribbon::reference::FlownRoute flown =
          ribbon::reference::flyLine(RIBBON_PLUGIN_PATH, settings, line, tolerance_m);
      const ribbon::reference::FlownRoute reference = ribbon::reference::flyLine(
          RIBBON_PLUGIN_PATH, settings, ribbon::reference::douglasPeucker(line, tolerance_m), 0.0);
      totalLoops += flown.preturnLoops;
      totalReferenceLoops += reference.preturnLoops;
      std::printf("%8.0f m | %5d %8.1f (%5d vertices) | %5d %8.1f (%5d vertices)%s%s\n",
                  tolerance_m, flown.preturnLoops, flown.length_m / 1000.0, flown.targetVertices,
                  reference.preturnLoops, reference.length_m / 1000.0, reference.targetVertices,
                  flown.preturnLoops > previous.preturnLoops ? "  more loops" : "",
                  flown.length_m > previous.length_m + 1.0 ? "  longer" : "");
      previous = flown;
    }
    std::printf("%10s | %5d loops in all          | %5d loops in all\n\n", "total", totalLoops,
                totalReferenceLoops);
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 2 && std::strcmp(argv[1], "--table") == 0) {
    printTable();
    return 0;
  }
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
