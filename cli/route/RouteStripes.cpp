#include "route/RouteStripes.h"

#include "base/CliError.h"

#include "kv/wen/msn/Target.h"

#include <cmath>
#include <string>

namespace ribbon::cli {
namespace {

using kv::wen::msn::Feature;
using kv::wen::msn::Geometry;
namespace qel = kv::wen::qel;

// The builder's result: feature 0 the line built over, feature 2 the stripes.
constexpr std::size_t lineFeature = 0;
constexpr std::size_t stripeFeature = 2;
constexpr const char* stripeSweepsKey = "stripeSweeps";
// A vertex the planner drops repeats the one before within 1e-12 degrees; the vertices of a run
// it drops lie this close to the run's first.
constexpr double repeatTolerance_deg = 1e-9;

bool isStripePoint(const RouteWaypoint& point) {
  return !point.insertedByFollowing &&
         (point.kind == WaypointKind::action || point.kind == WaypointKind::repeat);
}

bool isAt(const RouteWaypoint& point, const Coordinate& vertex) {
  return point.longitude_deg == normalLongitude_deg(vertex.x) && point.latitude_deg == vertex.y;
}

bool repeats(const Coordinate& vertex, const Coordinate& previous) {
  return std::abs(vertex.x - previous.x) <= repeatTolerance_deg &&
         std::abs(vertex.y - previous.y) <= repeatTolerance_deg;
}

// Whether the planner reversed the line it built the ribbon over.
bool lineReversed(const std::vector<Coordinate>& planned, const std::vector<Coordinate>& built) {
  if (planned.size() != built.size()) return false;
  for (std::size_t k = 0; k < planned.size(); ++k) {
    if (planned[k].x != built[k].x || planned[k].y != built[k].y) return true;
  }
  return false;
}

PlanningError offTheStripes(std::size_t waypoint) {
  return PlanningError("waypoint " + std::to_string(waypoint) +
                       " of the planned route is not the next vertex of the ribbon's stripes");
}

// Loop points fly on the stripe of the stripe point before them; a point a follow operation
// inserted on the stripe of the points laid before and after it when they share one.
void assignLoopsAndInsertedPoints(std::vector<RouteWaypoint>& waypoints) {
  int flying = -1;
  for (RouteWaypoint& point : waypoints) {
    if (isStripePoint(point)) flying = point.stripe;
    if (point.kind == WaypointKind::preturn) point.stripe = flying;
  }
  const auto isLaid = [](const RouteWaypoint& point) {
    return !point.insertedByFollowing && point.kind != WaypointKind::feeder;
  };
  int before = -1;
  std::size_t next = 0;  // the first laid point after the current one
  for (std::size_t i = 0; i < waypoints.size(); ++i) {
    RouteWaypoint& point = waypoints[i];
    if (!point.insertedByFollowing) {
      before = isLaid(point) ? point.stripe : -1;
      continue;
    }
    if (next <= i) {
      next = i + 1;
      while (next < waypoints.size() && !isLaid(waypoints[next])) ++next;
    }
    const int after = next < waypoints.size() ? waypoints[next].stripe : -1;
    point.stripe = before == after ? before : -1;
  }
}

}  // namespace

int assignStripes(std::vector<RouteWaypoint>& waypoints, const kv::wen::msn::Target& ribbon,
                  const std::vector<Coordinate>& plannedTargetLine, bool reversed) {
  for (RouteWaypoint& point : waypoints) {
    point.stripe = -1;
    point.targetVertex = -1;
  }
  const std::vector<Feature>& features = ribbon.features();
  if (features.size() <= stripeFeature) return 0;
  const std::vector<Geometry>& stripes = features[stripeFeature].shape().subsets();
  if (stripes.empty()) return 0;
  const std::vector<Coordinate>& builtLine = features[lineFeature].shape().vertices();
  for (std::size_t s = 0; s < stripes.size(); ++s) {
    if (stripes[s].vertices().size() != builtLine.size()) {
      throw PlanningError("stripe " + std::to_string(s) + " of the ribbon has " +
                          std::to_string(stripes[s].vertices().size()) + " points for a line of " +
                          std::to_string(builtLine.size()) + " vertices");
    }
  }
  const qel::PropertyMap& stripeProperties = features[stripeFeature].properties();
  const auto sweepsFound = stripeProperties.find(stripeSweepsKey);
  const std::vector<int> sweeps = sweepsFound != stripeProperties.end()
                                      ? sweepsFound->second.getAsIntegers()
                                      : std::vector<int>();
  const bool targetLineReversed = lineReversed(plannedTargetLine, builtLine);
  const std::size_t lastVertex = builtLine.size() - 1;
  const int stripeCount = static_cast<int>(stripes.size());

  // The next stripe vertex to match, and the one matched last with its stripe and target vertex.
  std::size_t s = 0;
  std::size_t k = 0;
  const Coordinate* matched = nullptr;
  int matchedStripe = -1;
  int matchedTargetVertex = -1;
  const auto vertex = [&]() -> const Coordinate& { return stripes[s].vertices()[k]; };
  const auto advance = [&] {
    if (++k <= lastVertex) return;
    k = 0;
    ++s;
  };
  // Passes the vertices the planner dropped as repeats of the one matched last, up to the one
  // `point` (if any) lies on.
  const auto skipDropped = [&](const RouteWaypoint* point) {
    while (s < stripes.size() && matched != nullptr &&
           !(point != nullptr && isAt(*point, vertex())) && repeats(vertex(), *matched)) {
      advance();
    }
  };
  const std::size_t size = waypoints.size();
  for (std::size_t step = 0; step < size; ++step) {
    const std::size_t i = reversed ? size - 1 - step : step;
    RouteWaypoint& point = waypoints[i];
    if (!isStripePoint(point)) continue;
    // A repeat point crosses again, after its loop, the vertex matched last.
    if (point.kind == WaypointKind::repeat) {
      if (matched == nullptr || !isAt(point, *matched)) throw offTheStripes(i);
    } else {
      skipDropped(&point);
      if (s == stripes.size() || !isAt(point, vertex())) throw offTheStripes(i);
      matched = &vertex();
      matchedStripe = reversed ? stripeCount - 1 - static_cast<int>(s) : static_cast<int>(s);
      const std::size_t built = s < sweeps.size() && sweeps[s] == 1 ? lastVertex - k : k;
      matchedTargetVertex = static_cast<int>(targetLineReversed ? lastVertex - built : built);
      advance();
    }
    point.stripe = matchedStripe;
    point.targetVertex = matchedTargetVertex;
  }
  skipDropped(nullptr);
  if (s < stripes.size()) {
    throw PlanningError("the planned route ends before the last vertex of the ribbon's stripes");
  }
  assignLoopsAndInsertedPoints(waypoints);
  return stripeCount;
}

}  // namespace ribbon::cli
