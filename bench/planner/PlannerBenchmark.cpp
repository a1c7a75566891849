// Whole ribbon routes, planned as the host plans them: Register_Ribbon, then the "Ribbon"
// driver's replan entry, over winding target lines of 10^2 to 10^5 vertices with 1 to 16
// stripes, with and without aiming ("needTarget", which also makes the tracker check every
// stripe). Beside each plan, the geodesic work that such a plan cannot do without, timed alone
// on the same line:
//   - the tracker's passes, as the plan runs them (the stripe offsets, checked when aiming);
//   - the plan's own geodesic problems on the stripes it gets: one included angle per middle
//     stripe vertex (two inverse problems), and per pre-turn loop two bearings, three
//     destinations and one turn sign (counted in geodesic_problems).
// Beside them, the debug lines that the plan must send (one per stripe, one per aimed point and
// three more), composed by the plug-in's own composer and sent through CPLError to the same
// quiet handler: GDAL formats every line before any handler sees it, whatever the handler does.
// Reported per route waypoint: time (us_per_waypoint) and peak heap (heap_B_per_waypoint: the
// most bytes live during one plan beyond those live before it, counted by the program's own
// operator new, the finished route held by the plan included). Per stripe vertex: the time of
// the plan, of the geodesic work and of the debug lines (us_per_stripe_vertex), to be compared.
// The console trace and the debug lines are composed and then swallowed, as by a quiet host.
#include "BenchTargets.h"
#include "HeapCounter.h"

#include "ribbon/Register.h"
#include "ribbon/diagnostics/DebugLine.h"

#include <kv/wen/msn/Actpoint.h>
#include <kv/wen/msn/Planner.h>
#include <kv/wen/msn/PlannerDriverManager.h>
#include <kv/wen/msn/RibbonTracker.h>
#include <kv/wen/qel/GeoSpheroid.h>

#include <benchmark/benchmark.h>
#include <cpl_error.h>

#include <cstring>
#include <ctime>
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

// The tracker's passes over `line` as the plan runs them, and the stripe lines they lay.
std::vector<Geometry> stripeLinesOf(const std::vector<Coordinate>& line, int stripeCount,
                                    bool checked) {
  kv::wen::msn::Target target = makeTarget(line, stripeCount);
  kv::wen::msn::RibbonTracker tracker;
  if (checked) tracker.needCheck() = 1;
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

// The stripe vertices, and the time per stripe vertex that every row reports for comparison.
void setStripeVertexCounters(benchmark::State& state, std::size_t stripeVertices) {
  using benchmark::Counter;
  state.counters["stripe_vertices"] = static_cast<double>(stripeVertices);
  state.counters["us_per_stripe_vertex"] =
      Counter(static_cast<double>(stripeVertices) * 1e-6,
              Counter::kIsIterationInvariantRate | Counter::kInvert);
}

void BM_PlanRibbonRoute(benchmark::State& state) {
  const int vertexCount = static_cast<int>(state.range(0));
  const int stripeCount = static_cast<int>(state.range(1));
  const bool needTarget = state.range(2) != 0;
  const std::vector<Coordinate> line = bench::windingRoad(vertexCount);
  const std::size_t stripeVertices = vertexCountOf(stripeLinesOf(line, stripeCount, false));
  kv::wen::msn::PlannerDriver& driver = ribbonDriver();
  kv::wen::msn::Planner host;
  host.properties()["needTarget"] = needTarget ? 1 : 0;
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
  state.counters["us_per_waypoint"] =
      Counter(waypoints * 1e-6, Counter::kIsIterationInvariantRate | Counter::kInvert);
  setStripeVertexCounters(state, stripeVertices);
  state.counters["heap_B_per_waypoint"] = static_cast<double>(peak_B) / waypoints;
}

// The plan's own geodesic problems on `stripes`; returns how many it solved.
std::size_t solvePlannerGeodesy(const std::vector<Geometry>& stripes) {
  const kv::wen::qel::GeoSpheroid geodesy;
  std::size_t problems = 0;
  for (const Geometry& stripe : stripes) {
    const std::vector<Coordinate>& points = stripe.vertices();
    for (std::size_t i = 1; i + 1 < points.size(); ++i) {
      const double included_deg = geodesy.getIncludedAngle(points[i], points[i - 1], points[i + 1]);
      problems += 2;
      if (!(kMinTurnAngle_deg > included_deg)) continue;
      const double outgoing_deg = geodesy.getBearing(points[i + 1], points[i]);
      const Coordinate p1 =
          geodesy.getDestination(points[i], 4.0 * kOrbitRadius_m, outgoing_deg, 0.0);
      const double incoming_deg = geodesy.getBearing(points[i - 1], points[i]);
      const Coordinate p2 = geodesy.getDestination(p1, kOrbitRadius_m, incoming_deg, 0.0);
      const int side = geodesy.checkClockwiseSign(points[i - 1], points[i], points[i + 1]);
      benchmark::DoNotOptimize(
          geodesy.getDestination(p2, 2.0 * kOrbitRadius_m, incoming_deg + 90.0 * side, 0.0));
      problems += 2 + 3 + 2;
    }
  }
  return problems;
}

void BM_GeodesicWorkOfThePlan(benchmark::State& state) {
  const int vertexCount = static_cast<int>(state.range(0));
  const int stripeCount = static_cast<int>(state.range(1));
  const bool checked = state.range(2) != 0;
  const std::vector<Coordinate> line = bench::windingRoad(vertexCount);

  std::size_t stripeVertices = 0;
  std::size_t problems = 0;
  for (auto _ : state) {
    {
      const std::vector<Geometry> stripes = stripeLinesOf(line, stripeCount, checked);
      problems = solvePlannerGeodesy(stripes);
      stripeVertices = vertexCountOf(stripes);
      state.PauseTiming();
    }
    state.ResumeTiming();
  }
  state.counters["geodesic_problems"] = static_cast<double>(problems);
  setStripeVertexCounters(state, stripeVertices);
}

// How many lines of each body the plan sends, counted from one plan.
struct DebugLineCounts {
  int stripes = 0;      // "wp1Size = %d"
  int aimedPoints = 0;  // "isOdd = %d, tgtJ = %d"
  int otherLines = 0;   // "lineCount = %d", "tgtJ = %d", "tgtAll = %d"
};

DebugLineCounts countedLines;

void CPL_STDCALL countLine(CPLErr, CPLErrorNum, const char* text) {
  if (std::strstr(text, "-> wp1Size = ") != nullptr) {
    ++countedLines.stripes;
  } else if (std::strstr(text, "-> isOdd = ") != nullptr) {
    ++countedLines.aimedPoints;
  } else {
    ++countedLines.otherLines;
  }
}

DebugLineCounts debugLinesOfOnePlan(const std::vector<Coordinate>& line, int stripeCount,
                                    bool needTarget) {
  kv::wen::msn::Planner host;
  host.properties()["needTarget"] = needTarget ? 1 : 0;
  kv::wen::msn::Plan plan = makePlan();
  kv::wen::msn::Target target = makeTarget(line, stripeCount);
  const QuietPlanning quiet;  // swallows the console trace
  countedLines = {};
  CPLPushErrorHandler(&countLine);
  CPLSetCurrentErrorHandlerCatchDebug(TRUE);
  ribbonDriver().pfnReplan(host, plan, target, false, {});
  CPLPopErrorHandler();
  return countedLines;
}

// The debug lines of one plan, as the plan composes and sends them.
void sendDebugLines(const DebugLineCounts& counts, int targetVertices) {
  ribbon::diagnostics::reportDebug("lineCount = %d", counts.stripes);
  for (int i = 0; i < counts.stripes; ++i) ribbon::diagnostics::reportDebug("wp1Size = %d", i);
  for (int i = 0; i < counts.aimedPoints; ++i) {
    ribbon::diagnostics::reportDebug("isOdd = %d, tgtJ = %d", i & 1, i);
  }
  ribbon::diagnostics::reportDebug("tgtJ = %d", counts.aimedPoints);
  ribbon::diagnostics::reportDebug("tgtAll = %d", targetVertices);
}

void BM_DebugLinesOfThePlan(benchmark::State& state) {
  const int vertexCount = static_cast<int>(state.range(0));
  const int stripeCount = static_cast<int>(state.range(1));
  const bool needTarget = state.range(2) != 0;
  const std::vector<Coordinate> line = bench::windingRoad(vertexCount);
  const std::size_t stripeVertices = vertexCountOf(stripeLinesOf(line, stripeCount, false));
  const DebugLineCounts counts = debugLinesOfOnePlan(line, stripeCount, needTarget);
  const QuietPlanning quiet;
  for (auto _ : state) sendDebugLines(counts, vertexCount);
  state.counters["lines"] = counts.stripes + counts.aimedPoints + counts.otherLines;
  setStripeVertexCounters(state, stripeVertices);
}

// The host's own footprint of one route waypoint as the plan leaves it: an action point (nine
// named properties of a waypoint and an action point's five) marked, converted, aimed and held
// by one handle. This is what the peak heap per waypoint is made of.
void BM_HostActionPointFootprint(benchmark::State& state) {
  constexpr int kPoints = 10000;
  std::size_t perPoint_B = 0;
  for (auto _ : state) {
    std::vector<kv::wen::msn::Waypoint> route;
    route.reserve(kPoints);
    const std::size_t before_B = bench::heapUse().live_B;
    for (int i = 0; i < kPoints; ++i) {
      kv::wen::msn::Actpoint point(8.0, 39.0, 0.0, kv::wen::qel::kDefaultW);
      point.motionType() = 128;
      point.setEntityType("ENT_Actpoint");
      point.actionType() = 1;
      point.properties()["isPreturn"].getAsBoolean();
      point.properties()["isRepetitive"].getAsBoolean();
      point.targetPoint() = std::vector<double>{8.0, 39.0, 0.0};
      point.targetPointIndex() = i;
      route.push_back(point);
    }
    perPoint_B = (bench::heapUse().live_B - before_B) / kPoints;
  }
  state.counters["heap_B_per_action_point"] = static_cast<double>(perPoint_B);
}
BENCHMARK(BM_HostActionPointFootprint)->Iterations(1);

void ribbonSizes(benchmark::internal::Benchmark* benchmark) {
  benchmark->ArgNames({"vertices", "stripes", "aimed"})
      ->ArgsProduct({{100, 1000, 10000, 100000}, {1, 4, 16}, {0, 1}})
      ->Unit(benchmark::kMillisecond);
}

BENCHMARK(BM_PlanRibbonRoute)->Apply(ribbonSizes);
BENCHMARK(BM_GeodesicWorkOfThePlan)->Apply(ribbonSizes);
BENCHMARK(BM_DebugLinesOfThePlan)->Apply(ribbonSizes);

double threadCpu_s() {
  timespec time{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &time);
  return static_cast<double>(time.tv_sec) + static_cast<double>(time.tv_nsec) * 1e-9;
}

// An aimed plan against its yardstick, the work it cannot do without: its geodesic work (as
// BM_GeodesicWorkOfThePlan) plus its debug lines (as BM_DebugLinesOfThePlan), all three timed
// in each iteration on this thread's CPU clock, so that other processes' load cancels out of
// the ratio. `plan_over_yardstick` is the plan's CPU time over the yardstick's (the goal: 1.6).
void BM_AimedPlanAgainstItsYardstick(benchmark::State& state) {
  const int vertexCount = static_cast<int>(state.range(0));
  const int stripeCount = static_cast<int>(state.range(1));
  const std::vector<Coordinate> line = bench::windingRoad(vertexCount);
  kv::wen::msn::PlannerDriver& driver = ribbonDriver();
  kv::wen::msn::Planner host;
  host.properties()["needTarget"] = 1;
  const DebugLineCounts counts = debugLinesOfOnePlan(line, stripeCount, true);
  const QuietPlanning quiet;
  double plan_s = 0.0;
  double geodesy_s = 0.0;
  double lines_s = 0.0;
  for (auto _ : state) {
    {
      kv::wen::msn::Plan plan = makePlan();
      kv::wen::msn::Target target = makeTarget(line, stripeCount);
      const double start_s = threadCpu_s();
      driver.pfnReplan(host, plan, target, false, {});
      plan_s += threadCpu_s() - start_s;
    }
    double start_s = threadCpu_s();
    {
      const std::vector<Geometry> stripes = stripeLinesOf(line, stripeCount, true);
      benchmark::DoNotOptimize(solvePlannerGeodesy(stripes));
      geodesy_s += threadCpu_s() - start_s;
    }
    start_s = threadCpu_s();
    sendDebugLines(counts, vertexCount);
    lines_s += threadCpu_s() - start_s;
  }
  const double iterations = static_cast<double>(state.iterations());
  state.counters["plan_ms"] = plan_s * 1e3 / iterations;
  state.counters["geodesic_work_ms"] = geodesy_s * 1e3 / iterations;
  state.counters["debug_lines_ms"] = lines_s * 1e3 / iterations;
  state.counters["plan_over_yardstick"] = plan_s / (geodesy_s + lines_s);
}
BENCHMARK(BM_AimedPlanAgainstItsYardstick)
    ->ArgNames({"vertices", "stripes"})
    ->ArgsProduct({{1000, 10000, 100000}, {1, 4, 16}})
    ->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
