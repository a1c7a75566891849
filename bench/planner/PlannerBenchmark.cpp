// Whole ribbon routes, planned as the host plans them: Register_Ribbon, then the "Ribbon"
// driver's replan entry, over winding target lines of 10^2 to 10^5 vertices with 1 to 16
// stripes. Beside each plan, the geodesic calls that such a plan cannot do without, timed
// alone on the same stripes:
//   - one direct problem per stripe vertex (the tracker's offset of the vertex),
//   - one included angle per middle stripe vertex (two inverse problems),
//   - per pre-turn loop two bearings, three destinations and one turn sign.
// Reported per route waypoint: time (us_per_waypoint) and peak heap (heap_B_per_waypoint, the
// most bytes live during one plan, beyond those live before it, counted by the program's own
// operator new; the finished route, held by the plan, is part of it). The console trace and the
// debug lines are swallowed, after being composed, as a quiet host would.
#include "BenchTargets.h"
#include "HeapCounter.h"

#include "ribbon/Register.h"

#include <kv/wen/msn/Planner.h>
#include <kv/wen/msn/PlannerDriverManager.h>
#include <kv/wen/msn/RibbonTracker.h>
#include <kv/wen/qel/GeoSpheroid.h>

#include <benchmark/benchmark.h>
#include <cpl_error.h>

#include <iostream>
#include <streambuf>
#include <vector>

namespace {

using kv::wen::msn::Coordinate;
using kv::wen::msn::Geometry;

constexpr double kOrbitRadius_m = 150.0;
constexpr double kMinTurnAngle_deg = 60.0;
constexpr double kRouteSpacing_m = 300.0;

// The plan's performer: a fixed-wing vehicle with an optical payload.
kv::wen::msn::Plan makePlan() {
  kv::wen::msn::Sensor payload;
  payload.model() = "KvEO";
  payload.fov() = 20.0;
  payload.frameXRotation() = 0.0;
  payload.frameYRotation() = 0.0;
  kv::wen::msn::Vehicle vehicle;
  vehicle.model() = "KvFixedWing";
  vehicle.orbitRadius() = kOrbitRadius_m;
  vehicle.minTurnAngle() = kMinTurnAngle_deg;
  vehicle.setPayload(payload);
  kv::wen::msn::Player performer;
  performer.setMecha(vehicle);
  kv::wen::msn::Plan plan;
  plan.setPerformer(performer);
  return plan;
}

kv::wen::msn::Target makeTarget(const std::vector<Coordinate>& line, int stripeCount) {
  kv::wen::msn::Target target;
  target.shape().resetVertices(line);
  target.stripeCount() = stripeCount;
  target.routeSpacing() = kRouteSpacing_m;
  target.isTurningRight() = 1;
  target.lateralEntryOffset() = 0.0;
  target.relativeHeight() = 500.0;
  return target;
}

// The stripe lines the tracker lays over `line`, as the plan gets them.
std::vector<Geometry> stripeLinesOf(const std::vector<Coordinate>& line, int stripeCount) {
  kv::wen::msn::Target target = makeTarget(line, stripeCount);
  kv::wen::msn::RibbonTracker tracker;
  bool sweepsForward = true;
  const int half = stripeCount / 2;
  for (int i = 0; i < stripeCount; ++i) {
    int multiplier = stripeCount == 1 ? 1 : half - i;
    if (stripeCount % 2 == 0 && multiplier <= 0) multiplier -= 1;
    tracker.signOffset() = multiplier * kRouteSpacing_m;
    tracker.sweepDirction() = sweepsForward ? 0 : 1;
    target = tracker.preProgress(target, {});
    tracker.rebuild(target, {});
    sweepsForward = !sweepsForward;
  }
  return tracker.result().getFeatureAt(2).shape().subsets();
}

std::size_t vertexCountOf(const std::vector<Geometry>& stripes) {
  std::size_t count = 0;
  for (const Geometry& stripe : stripes) count += stripe.vertices().size();
  return count;
}

// Swallows the console trace and the debug lines for one scope.
class QuietPlanning {
 public:
  QuietPlanning() : savedConsole_(std::cout.rdbuf(&discard_)) {
    CPLPushErrorHandler(&QuietPlanning::ignore);
    CPLSetCurrentErrorHandlerCatchDebug(TRUE);
  }
  ~QuietPlanning() {
    CPLPopErrorHandler();
    std::cout.rdbuf(savedConsole_);
  }
  QuietPlanning(const QuietPlanning&) = delete;
  QuietPlanning& operator=(const QuietPlanning&) = delete;

 private:
  struct Discard : std::streambuf {
    int overflow(int c) override { return traits_type::not_eof(c); }
    std::streamsize xsputn(const char*, std::streamsize count) override { return count; }
  };
  static void CPL_STDCALL ignore(CPLErr, CPLErrorNum, const char*) {}

  Discard discard_;
  std::streambuf* savedConsole_;
};

kv::wen::msn::PlannerDriver& ribbonDriver() {
  Register_Ribbon();
  return *kv::wen::msn::PlannerDriverManager::getInstance().getDriverByName("Ribbon");
}

void BM_PlanRibbonRoute(benchmark::State& state) {
  const int vertexCount = static_cast<int>(state.range(0));
  const int stripeCount = static_cast<int>(state.range(1));
  const std::vector<Coordinate> line = bench::windingRoad(vertexCount);
  const std::size_t stripeVertices = vertexCountOf(stripeLinesOf(line, stripeCount));
  kv::wen::msn::PlannerDriver& driver = ribbonDriver();
  kv::wen::msn::Planner host;
  host.properties()["needTarget"] = 1;
  const QuietPlanning quiet;

  int waypoints = 0;
  std::size_t peak_B = 0;
  {
    kv::wen::msn::Plan plan = makePlan();
    kv::wen::msn::Target target = makeTarget(line, stripeCount);
    const std::size_t before_B = bench::heapUse().live_B;
    bench::resetHeapPeak();
    driver.pfnReplan(host, plan, target, false, {});
    peak_B = bench::heapUse().peak_B - before_B;
    waypoints = plan.route().count();
  }
  for (auto _ : state) {
    state.PauseTiming();
    {
      kv::wen::msn::Plan plan = makePlan();
      kv::wen::msn::Target target = makeTarget(line, stripeCount);
      state.ResumeTiming();
      driver.pfnReplan(host, plan, target, false, {});
      state.PauseTiming();
    }
    state.ResumeTiming();
  }
  using benchmark::Counter;
  state.counters["waypoints"] = waypoints;
  state.counters["stripe_vertices"] = static_cast<double>(stripeVertices);
  state.counters["us_per_waypoint"] =
      Counter(waypoints * 1e-6, Counter::kIsIterationInvariantRate | Counter::kInvert);
  state.counters["us_per_stripe_vertex"] = Counter(
      static_cast<double>(stripeVertices) * 1e-6, Counter::kIsIterationInvariantRate | Counter::kInvert);
  state.counters["heap_B_per_waypoint"] = static_cast<double>(peak_B) / waypoints;
}

void BM_GeodesicCallsOfThePlan(benchmark::State& state) {
  const int vertexCount = static_cast<int>(state.range(0));
  const int stripeCount = static_cast<int>(state.range(1));
  const std::vector<Geometry> stripes =
      stripeLinesOf(bench::windingRoad(vertexCount), stripeCount);
  const kv::wen::qel::GeoSpheroid geodesy;

  std::size_t calls = 0;
  for (auto _ : state) {
    calls = 0;
    for (const Geometry& stripe : stripes) {
      const std::vector<Coordinate>& points = stripe.vertices();
      for (std::size_t i = 0; i < points.size(); ++i) {
        benchmark::DoNotOptimize(geodesy.getDestination(points[i], kRouteSpacing_m, 0.0, 0.0));
        ++calls;
        if (i == 0 || i + 1 == points.size()) continue;
        const double included_deg = geodesy.getIncludedAngle(points[i], points[i - 1], points[i + 1]);
        calls += 2;
        if (!(kMinTurnAngle_deg > included_deg)) continue;
        const double outgoing_deg = geodesy.getBearing(points[i + 1], points[i]);
        const Coordinate p1 = geodesy.getDestination(points[i], 4.0 * kOrbitRadius_m, outgoing_deg, 0.0);
        const double incoming_deg = geodesy.getBearing(points[i - 1], points[i]);
        const Coordinate p2 = geodesy.getDestination(p1, kOrbitRadius_m, incoming_deg, 0.0);
        const int side = geodesy.checkClockwiseSign(points[i - 1], points[i], points[i + 1]);
        benchmark::DoNotOptimize(
            geodesy.getDestination(p2, 2.0 * kOrbitRadius_m, incoming_deg + 90.0 * side, 0.0));
        calls += 2 + 3 + 2;
      }
    }
  }
  using benchmark::Counter;
  const double stripeVertices = static_cast<double>(vertexCountOf(stripes));
  state.counters["stripe_vertices"] = stripeVertices;
  state.counters["geodesic_problems"] = static_cast<double>(calls);
  state.counters["us_per_stripe_vertex"] =
      Counter(stripeVertices * 1e-6, Counter::kIsIterationInvariantRate | Counter::kInvert);
}

void ribbonSizes(benchmark::internal::Benchmark* benchmark) {
  benchmark->ArgNames({"vertices", "stripes"})
      ->ArgsProduct({{100, 1000, 10000, 100000}, {1, 4, 16}})
      ->Unit(benchmark::kMillisecond);
}

BENCHMARK(BM_PlanRibbonRoute)->Apply(ribbonSizes);
BENCHMARK(BM_GeodesicCallsOfThePlan)->Apply(ribbonSizes);

}  // namespace

BENCHMARK_MAIN();
