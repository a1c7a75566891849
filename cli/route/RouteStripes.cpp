#include "RouteStripes.h"

#include "CliError.h"

#include "kv/wen/msn/Target.h"

#include <cmath>
#include <string>

namespace ribbon::cli {
namespace {

using kv::wen::msn::Feature;
using kv::wen::msn::Geometry;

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

// Walks the stripes' vertices in the order they are flown, the stripes in the order built.
class StripeWalk {
 public:
  StripeWalk(const std::vector<Geometry>& stripes, std::vector<int> sweeps, bool targetLineReversed)
      : stripes_(stripes), sweeps_(std::move(sweeps)), targetLineReversed_(targetLineReversed) {}

  // Moves to the vertex `point` lies on: the next one, past vertices the planner dropped as
  // repeats of the last one matched. False when there is none.
  bool match(const RouteWaypoint& point) {
    while (stripe_ < stripes_.size()) {
      const Coordinate& vertex = stripes_[stripe_].vertices()[vertex_];
      if (isAt(point, vertex)) {
        matched_ = {stripe_, vertex_};
        hasMatched_ = true;
        advance();
        return true;
      }
      if (!skipsRepeat()) return false;
    }
    return false;
  }

  // True when every vertex left is one the planner dropped.
  bool finished() {
    while (stripe_ < stripes_.size()) {
      if (!skipsRepeat()) return false;
    }
    return true;
  }

  // True when `point` lies on the vertex matched last.
  bool isAtLastMatch(const RouteWaypoint& point) const {
    return hasMatched_ && isAt(point, stripes_[matched_.stripe].vertices()[matched_.vertex]);
  }
  std::size_t stripe() const { return matched_.stripe; }
  // The matched vertex's target vertex in the line as planned.
  int targetVertex() const {
    const std::size_t last = stripes_[matched_.stripe].vertices().size() - 1;
    const bool sweptBack = matched_.stripe < sweeps_.size() && sweeps_[matched_.stripe] == 1;
    const std::size_t built = sweptBack ? last - matched_.vertex : matched_.vertex;
    return static_cast<int>(targetLineReversed_ ? last - built : built);
  }

 private:
  struct Position {
    std::size_t stripe = 0;
    std::size_t vertex = 0;
  };

  bool skipsRepeat() {
    const Coordinate& vertex = stripes_[stripe_].vertices()[vertex_];
    if (!hasMatched_ || !repeats(vertex, stripes_[matched_.stripe].vertices()[matched_.vertex])) {
      return false;
    }
    advance();
    return true;
  }

  void advance() {
    if (++vertex_ < stripes_[stripe_].vertices().size()) return;
    vertex_ = 0;
    ++stripe_;
  }

  const std::vector<Geometry>& stripes_;
  const std::vector<int> sweeps_;
  const bool targetLineReversed_;
  std::size_t stripe_ = 0;
  std::size_t vertex_ = 0;
  Position matched_;
  bool hasMatched_ = false;
};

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
  const auto sweeps = features[stripeFeature].properties().find(stripeSweepsKey);
  StripeWalk walk(stripes,
                  sweeps != features[stripeFeature].properties().end()
                      ? sweeps->second.getAsIntegers()
                      : std::vector<int>(),
                  lineReversed(plannedTargetLine, builtLine));

  const int stripeCount = static_cast<int>(stripes.size());
  const std::size_t size = waypoints.size();
  for (std::size_t step = 0; step < size; ++step) {
    const std::size_t i = reversed ? size - 1 - step : step;
    RouteWaypoint& point = waypoints[i];
    if (!isStripePoint(point)) continue;
    // A repeat point crosses again the vertex matched last, after its loop.
    const bool found =
        point.kind == WaypointKind::repeat ? walk.isAtLastMatch(point) : walk.match(point);
    if (!found) throw offTheStripes(i);
    const int stripe = static_cast<int>(walk.stripe());
    point.stripe = reversed ? stripeCount - 1 - stripe : stripe;
    point.targetVertex = walk.targetVertex();
  }
  if (!walk.finished()) {
    throw PlanningError("the planned route ends before the last vertex of the ribbon's stripes");
  }
  assignLoopsAndInsertedPoints(waypoints);
  return stripeCount;
}

}  // namespace ribbon::cli
