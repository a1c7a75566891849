#include "coverage/Coverage.h"

#include "base/Geodesy.h"
#include "coverage/EarthCentred.h"
#include "coverage/RunSpread.h"
#include "coverage/SwathIndex.h"
#include "route/LinePlacer.h"
#include "route/PlannedRoute.h"
#include "route/RouteSummary.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <thread>
#include <utility>

namespace ribbon::cli {
namespace {

// Records the stretch from `from_m` to `to_m` as a gap, or as covered when it is too short to be
// one; a gap that begins within a hair of the last one's end continues it.
void addGap(LineCoverage& coverage, double from_m, double to_m) {
  if (to_m - from_m < closedGap_m) {
    coverage.covered_m += std::max(0.0, to_m - from_m);
    return;
  }
  if (!coverage.gaps.empty() && from_m - coverage.gaps.back().to_m < closedGap_m) {
    coverage.covered_m -= from_m - coverage.gaps.back().to_m;
    coverage.gaps.back().to_m = to_m;
    return;
  }
  coverage.gaps.push_back({from_m, to_m});
}

// Lines the corridor is measured on, evenly across it.
constexpr int corridorLines = 9;
// The line's segments tested against swaths, at most, in all: so many per swath and per
// segment of the lines measured, and some to spare. Swaths that reach hundreds of kilometres
// from wiggling stripes would each hold much of the line, partly, and their tests grow with
// the square of the route; past this the coverage is not measured, with a message.
constexpr double kTestsPerItem = 200.0;
constexpr double kSpareTests = 1e8;

// Each stripe's union of `inside`, then how many stripes cover each stretch of [0, length_m].
LineCoverage summarized(std::vector<StripeStretch> inside, double length_m) {
  LineCoverage coverage;
  coverage.length_m = length_m;
  std::sort(inside.begin(), inside.end(), [](const StripeStretch& x, const StripeStretch& y) {
    return x.stripe != y.stripe ? x.stripe < y.stripe : x.from_m < y.from_m;
  });
  std::vector<std::pair<double, int>> events;
  for (std::size_t i = 0; i < inside.size();) {
    StripeStretch merged = inside[i++];
    while (i < inside.size() && inside[i].stripe == merged.stripe &&
           inside[i].from_m <= merged.to_m + closedGap_m) {
      merged.to_m = std::max(merged.to_m, inside[i++].to_m);
    }
    events.emplace_back(merged.from_m, 1);
    events.emplace_back(merged.to_m, -1);
  }
  std::sort(events.begin(), events.end());
  int depth = 0;
  double previous_m = 0.0;
  double uncoveredFrom_m = 0.0;
  for (const auto& [at_m, change] : events) {
    if (depth >= 1) coverage.covered_m += at_m - previous_m;
    if (depth >= 2) coverage.overlapped_m += at_m - previous_m;
    if (depth == 0 && change > 0) addGap(coverage, uncoveredFrom_m, at_m);
    depth += change;
    if (depth == 0) uncoveredFrom_m = at_m;
    previous_m = at_m;
  }
  addGap(coverage, uncoveredFrom_m, length_m);
  coverage.covered_m = std::min(coverage.covered_m, length_m);
  return coverage;
}

std::vector<double> geodesicDistances_m(const std::vector<Coordinate>& line) {
  std::vector<double> along(line.size(), 0.0);
  for (std::size_t i = 1; i < line.size(); ++i) {
    along[i] = along[i - 1] +
               geodesy::shortLineDistance_m(line[i - 1].y, line[i - 1].x, line[i].y, line[i].x);
  }
  return along;
}

std::vector<Vec3> earthCentredLine(const std::vector<Coordinate>& line) {
  std::vector<Vec3> vertices;
  vertices.reserve(line.size());
  for (const Coordinate& vertex : line) vertices.push_back(earthCentred(vertex));
  return vertices;
}

// Where each vertex of a line moves when the line is shifted sideways: square to the mean of its
// legs' directions, by the offset over the cosine of half the turn there (at most twice the
// offset), as a direction on the ground per metre of offset to the left.
std::vector<Vec3> shiftDirections(const std::vector<Coordinate>& line,
                                  const std::vector<std::pair<double, double>>& azimuths_deg) {
  std::vector<Vec3> directions;
  directions.reserve(line.size());
  for (std::size_t i = 0; i < line.size(); ++i) {
    const auto [arrival_deg, departure_deg] = azimuths_deg[i];
    const double halfTurn_deg = std::remainder(departure_deg - arrival_deg, 360.0) / 2.0;
    const double mitre = std::min(2.0, 1.0 / std::cos(halfTurn_deg * std::numbers::pi / 180.0));
    const double left = (arrival_deg + halfTurn_deg - 90.0) * std::numbers::pi / 180.0;
    const LocalFrame frame = localFrame(line[i]);
    directions.push_back((frame.east * std::sin(left) + frame.north * std::cos(left)) * mitre);
  }
  return directions;
}

// Each vertex's arrival and departure azimuths; a vertex without a leg on one side (an end, or
// a repeated vertex) takes the other side's.
std::vector<std::pair<double, double>> vertexAzimuths_deg(const std::vector<Coordinate>& line) {
  const std::size_t n = line.size();
  std::vector<double> departure(n, std::nan("")), arrival(n, std::nan(""));
  for (std::size_t i = 0; i + 1 < n; ++i) {
    const geodesy::Leg leg =
        geodesy::shortLineLeg(line[i].y, line[i].x, line[i + 1].y, line[i + 1].x);
    if (!(leg.distance_m > 0.0)) continue;
    departure[i] = leg.departure_deg;
    arrival[i + 1] = leg.arrival_deg;
  }
  // Through repeated vertices, the last direction known carries on (and the first one back).
  double known = std::nan("");
  for (std::size_t i = 0; i < n; ++i) {
    if (std::isnan(arrival[i])) arrival[i] = known;
    if (!std::isnan(departure[i])) known = departure[i];
  }
  known = std::nan("");
  for (std::size_t i = n; i-- > 0;) {
    if (std::isnan(departure[i])) departure[i] = known;
    if (!std::isnan(arrival[i])) known = arrival[i];
  }
  std::vector<std::pair<double, double>> azimuths(n);
  for (std::size_t i = 0; i < n; ++i) {
    const double in = std::isnan(arrival[i]) ? departure[i] : arrival[i];
    const double out = std::isnan(departure[i]) ? in : departure[i];
    azimuths[i] = {std::isnan(in) ? 0.0 : in, std::isnan(out) ? 0.0 : out};
  }
  return azimuths;
}

}  // namespace

RouteCoverage measureCoverage(const std::vector<Coordinate>& line, const std::vector<Swath>& swaths,
                              std::optional<CorridorEdges> corridorEdges, unsigned threads) {
  RouteCoverage coverage;
  if (line.size() < 2) return coverage;
  if (threads == 0) threads = std::max(1U, std::thread::hardware_concurrency());
  const std::vector<double> along = geodesicDistances_m(line);
  const double lines = corridorEdges ? 1.0 + corridorLines : 1.0;
  const SwathIndex index(swaths, threads,
                         kSpareTests + kTestsPerItem * (static_cast<double>(swaths.size()) +
                                                        lines * static_cast<double>(line.size())));
  const auto unmeasured = [&] {
    double reach_m = 0.0;
    for (const Swath& swath : swaths) {
      reach_m = std::max({reach_m, std::abs(swath.atStart.start_m), std::abs(swath.atStart.end_m),
                          std::abs(swath.atEnd.start_m), std::abs(swath.atEnd.end_m)});
    }
    RouteCoverage none;
    none.unmeasured = "the coverage is not measured: the swaths reach " + formatDistance(reach_m) +
                      " from their legs, so far that much of the line lies partly inside very "
                      "many of them and measuring it would take too long; a smaller "
                      "payload.maxRange (or a beam that ends nearer) keeps it measurable";
    return none;
  };
  if (!corridorEdges) {
    coverage.targetLine = summarized(index.inside(earthCentredLine(line), along), along.back());
    return index.exhausted() ? unmeasured() : coverage;
  }
  const std::vector<Vec3> vertices = earthCentredLine(line);
  const std::vector<Vec3> shifts = shiftDirections(line, vertexAzimuths_deg(line));
  // The target line and the corridor's lines are measured apart from each other, spread over
  // the threads, and summed in their order, so the figures do not depend on the threads.
  std::vector<LineCoverage> samples(corridorLines);
  const auto measureLine = [&](int k) {
    const double left_m =
        corridorEdges->right_m + (corridorEdges->left_m - corridorEdges->right_m) * k /
                                     static_cast<double>(corridorLines - 1);
    // Off the surface by the offset's square over twice the Earth's radius, which the planes,
    // reached from the Earth's centre, do not see.
    std::vector<Vec3> shifted(vertices.size());
    for (std::size_t i = 0; i < vertices.size(); ++i) shifted[i] = vertices[i] + shifts[i] * left_m;
    samples[static_cast<std::size_t>(k)] = summarized(index.inside(shifted, along), along.back());
  };
  // The target line comes last, after the corridor's lines.
  runSpread(corridorLines + 1, threads, [&](std::size_t k) {
    if (k < static_cast<std::size_t>(corridorLines)) {
      measureLine(static_cast<int>(k));
    } else {
      coverage.targetLine = summarized(index.inside(vertices, along), along.back());
    }
  });
  if (index.exhausted()) return unmeasured();
  LineCoverage corridor;
  corridor.length_m = along.back();
  std::vector<CoverageGap> gaps;
  for (const LineCoverage& sample : samples) {
    corridor.covered_m += sample.covered_m / corridorLines;
    corridor.overlapped_m += sample.overlapped_m / corridorLines;
    gaps.insert(gaps.end(), sample.gaps.begin(), sample.gaps.end());
  }
  std::sort(gaps.begin(), gaps.end(),
            [](const CoverageGap& a, const CoverageGap& b) { return a.from_m < b.from_m; });
  for (const CoverageGap& gap : gaps) {
    if (!corridor.gaps.empty() && gap.from_m <= corridor.gaps.back().to_m + closedGap_m) {
      corridor.gaps.back().to_m = std::max(corridor.gaps.back().to_m, gap.to_m);
    } else {
      corridor.gaps.push_back(gap);
    }
  }
  coverage.corridor = corridor;
  return coverage;
}

LineCoverage lineCoverage(const std::vector<Coordinate>& line, const std::vector<Swath>& swaths) {
  return measureCoverage(line, swaths, std::nullopt).targetLine;
}

std::optional<CorridorEdges> outermostStripes(const PlannedRoute& route) {
  if (route.stripeCount < 2 || route.targetLine.size() < 2) return std::nullopt;
  std::vector<std::vector<const RouteWaypoint*>> stripes(
      static_cast<std::size_t>(route.stripeCount));
  for (const RouteWaypoint& point : route.waypoints) {
    if (point.stripe >= 0 && point.stripe < route.stripeCount &&
        point.kind != WaypointKind::preturn) {
      stripes[static_cast<std::size_t>(point.stripe)].push_back(&point);
    }
  }
  LinePlacer placer(route.targetLine);
  std::optional<CorridorEdges> edges;
  for (const std::vector<const RouteWaypoint*>& points : stripes) {
    if (points.empty()) continue;
    const std::size_t step = std::max<std::size_t>(1, points.size() / 200);
    std::vector<double> sides;
    for (std::size_t i = 0; i < points.size(); i += step) {
      sides.push_back(placer.place(points[i]->longitude_deg, points[i]->latitude_deg).side_m);
    }
    std::nth_element(sides.begin(), sides.begin() + sides.size() / 2, sides.end());
    const double side_m = sides[sides.size() / 2];
    if (!edges) edges = CorridorEdges{side_m, side_m};
    edges->left_m = std::max(edges->left_m, side_m);
    edges->right_m = std::min(edges->right_m, side_m);
  }
  if (!edges || edges->left_m - edges->right_m < 1.0) return std::nullopt;
  return edges;
}

}  // namespace ribbon::cli
