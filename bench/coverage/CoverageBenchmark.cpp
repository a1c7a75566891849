// bench_coverage: what measuring coverage costs. A winding line (legs of 15 m, the heading
// wandering by up to 20 degrees a leg) with four stripes 500 m apart flown in alternating
// directions, imaged by a camera looking straight down with a 90 degree beam from 300 m (600 m
// wide swaths). Times the swaths of the stripe legs, the line's coverage by them and the
// coverage of the corridor between the outermost stripes, each on one thread; then the coverage
// by a radar's swaths reaching 10 to 1000 km.
#include "coverage/Coverage.h"
#include "route/PlannedRoute.h"

#include "kv/wen/qel/Wgs84Geodesic.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <random>

namespace {

using namespace ribbon::cli;
namespace geodesic = kv::wen::qel::geodesic;

std::vector<Coordinate> windingLine(int vertices) {
  std::mt19937 random(7);
  std::uniform_real_distribution<double> turn(-20.0, 20.0);
  std::vector<Coordinate> line;
  Coordinate point;
  point.x = 8.0;
  point.y = 39.0;
  double heading_deg = 80.0;
  for (int i = 0; i < vertices; ++i) {
    line.push_back(point);
    heading_deg += turn(random) - 0.05 * (heading_deg - 80.0);
    const geodesic::DirectSolution next =
        geodesic::solveDirect(point.y, point.x, heading_deg, 15.0);
    point.x = next.longitude_deg;
    point.y = next.latitude_deg;
  }
  return line;
}

PlannedRoute stripedRoute(const std::vector<Coordinate>& line) {
  PlannedRoute route;
  const double offsets_m[] = {750.0, 250.0, -250.0, -750.0};
  for (int stripe = 0; stripe < 4; ++stripe) {
    std::vector<RouteWaypoint> points;
    for (std::size_t i = 0; i < line.size(); ++i) {
      const std::size_t a = i + 1 < line.size() ? i : i - 1;
      const geodesic::InverseSolution leg =
          geodesic::solveInverse(line[a].y, line[a].x, line[a + 1].y, line[a + 1].x);
      const geodesic::DirectSolution shifted =
          geodesic::solveDirect(line[i].y, line[i].x, leg.departure_deg - 90.0, offsets_m[stripe]);
      RouteWaypoint point;
      point.longitude_deg = shifted.longitude_deg;
      point.latitude_deg = shifted.latitude_deg;
      point.kind = WaypointKind::action;
      point.stripe = stripe;
      points.push_back(point);
    }
    if (stripe % 2 == 1) std::reverse(points.begin(), points.end());
    route.waypoints.insert(route.waypoints.end(), points.begin(), points.end());
  }
  route.stripeCount = 4;
  return route;
}

const kv::wen::msn::SensorFootprint camera(0.0, -90.0, 90.0, std::nan(""));

void BM_Swaths(benchmark::State& state) {
  const std::vector<Coordinate> line = windingLine(static_cast<int>(state.range(0)));
  const PlannedRoute route = stripedRoute(line);
  for (auto _ : state) benchmark::DoNotOptimize(routeSwaths(route, camera, 300.0));
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(route.waypoints.size()));
}
BENCHMARK(BM_Swaths)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

void BM_LineCoverage(benchmark::State& state) {
  const std::vector<Coordinate> line = windingLine(static_cast<int>(state.range(0)));
  const std::vector<Swath> swaths = routeSwaths(stripedRoute(line), camera, 300.0);
  double share = 0.0;
  for (auto _ : state) {
    const LineCoverage coverage = measureCoverage(line, swaths, std::nullopt, 1).targetLine;
    share = coverage.coveredShare();
    benchmark::DoNotOptimize(share);
  }
  state.counters["covered"] = share;
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(line.size()));
}
BENCHMARK(BM_LineCoverage)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

void BM_LineAndCorridorCoverage(benchmark::State& state) {
  const std::vector<Coordinate> line = windingLine(static_cast<int>(state.range(0)));
  const std::vector<Swath> swaths = routeSwaths(stripedRoute(line), camera, 300.0);
  double share = 0.0;
  for (auto _ : state) {
    const RouteCoverage coverage = measureCoverage(line, swaths, CorridorEdges{750.0, -750.0}, 1);
    share = coverage.corridor->coveredShare();
    benchmark::DoNotOptimize(share);
  }
  state.counters["covered"] = share;
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(line.size()));
}
BENCHMARK(BM_LineAndCorridorCoverage)
    ->Arg(1000)
    ->Arg(10000)
    ->Arg(100000)
    ->Unit(benchmark::kMillisecond);

// A radar looking right, 10 degrees below the horizon with a 30 degree beam, from 3000 m: its
// upper edge reaches past the horizon, so payload.maxRange (the argument, in kilometres) ends
// the swaths, 6.4 km to that far from each stripe leg. The work must not grow past its bound with
// the reach ("measured" 0: the coverage was given up, with a message, at that bound).
void BM_CoverageByReach(benchmark::State& state) {
  const std::vector<Coordinate> line = windingLine(10000);
  const kv::wen::msn::SensorFootprint radar(30.0, -10.0, 30.0,
                                            static_cast<double>(state.range(0)) * 1000.0);
  const std::vector<Swath> swaths = routeSwaths(stripedRoute(line), radar, 3000.0);
  double share = 0.0;
  bool measured = false;
  for (auto _ : state) {
    const RouteCoverage coverage = measureCoverage(line, swaths, CorridorEdges{750.0, -750.0}, 1);
    share = coverage.targetLine.coveredShare();
    measured = coverage.unmeasured.empty();
    benchmark::DoNotOptimize(share);
  }
  state.counters["covered"] = share;
  state.counters["measured"] = measured ? 1.0 : 0.0;
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(line.size()));
}
BENCHMARK(BM_CoverageByReach)->Arg(10)->Arg(100)->Arg(1000)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
