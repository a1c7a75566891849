#include "RouteStripes.h"

#include "CliError.h"
#include "LinePlacer.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>

namespace ribbon::cli {
namespace {

// The split search keeps one choice per (boundary, stripe point): 4 bytes each, up to 1 GiB.
constexpr double maxSplitChoices = 268435456.0;
// Weight of the side step between two stripe points in the choice among equally good splits.
constexpr double sideStepWeight = 1.0e-3;

bool isStripePoint(const RouteWaypoint& point, bool routeHasActionPoints) {
  if (routeHasActionPoints) {
    return point.kind == WaypointKind::action || point.kind == WaypointKind::repeat;
  }
  return point.kind != WaypointKind::preturn;
}

// Boundaries after stripe points: a new stripe starts at stripe point b + 1 for each b.
using Boundaries = std::vector<std::size_t>;

// The runs of other points between stripe points, when there are exactly `wanted` of them.
bool joinsBetween(const std::vector<RouteWaypoint>& waypoints,
                  const std::vector<std::size_t>& stripePoints, std::size_t wanted,
                  Boundaries& boundaries) {
  Boundaries found;
  for (std::size_t k = 0; k + 1 < stripePoints.size(); ++k) {
    for (std::size_t i = stripePoints[k] + 1; i < stripePoints[k + 1]; ++i) {
      if (waypoints[i].kind != WaypointKind::preturn) {
        found.push_back(k);
        break;
      }
    }
  }
  if (found.size() != wanted) return false;
  boundaries = found;
  return true;
}

// The best split into `stripes` runs alternating in direction, the first run flown
// `firstDirection` (+1 along the line, -1 against it). Returns its score.
double bestSplit(const std::vector<LinePlacement>& placed, int stripes, int firstDirection,
                 Boundaries& boundaries) {
  const std::size_t n = placed.size();
  const std::size_t candidates = n - 1;  // boundary e lies between points e and e + 1
  std::vector<double> gain(candidates);
  for (std::size_t e = 0; e < candidates; ++e) {
    gain[e] = placed[e].along_m + placed[e + 1].along_m +
              sideStepWeight * std::abs(placed[e + 1].side_m - placed[e].side_m);
  }
  const std::size_t cuts = static_cast<std::size_t>(stripes - 1);
  const double none = -std::numeric_limits<double>::infinity();
  // best[e]: the best score of cuts 1..k with cut k at e; choice[k][e] the cut k-1 it follows.
  std::vector<double> best(candidates, none);
  std::vector<std::vector<std::uint32_t>> choice(cuts, std::vector<std::uint32_t>(candidates, 0));
  int direction = firstDirection;
  for (std::size_t k = 0; k < cuts; ++k) {
    std::vector<double> next(candidates, none);
    double runningBest = k == 0 ? 0.0 : none;
    std::uint32_t runningAt = 0;
    for (std::size_t e = 0; e < candidates; ++e) {
      if (runningBest > none) {
        next[e] = runningBest + direction * gain[e];
        choice[k][e] = runningAt;
      }
      if (k > 0 && best[e] > runningBest) {
        runningBest = best[e];
        runningAt = static_cast<std::uint32_t>(e);
      }
    }
    best = std::move(next);
    direction = -direction;
  }
  // The first run starts at point 0 and the last ends at point n - 1.
  const double ends = -firstDirection * placed.front().along_m + direction * placed.back().along_m;
  const auto last = std::max_element(best.begin(), best.end());
  if (*last == none) return none;
  boundaries.assign(cuts, 0);
  std::size_t at = static_cast<std::size_t>(last - best.begin());
  for (std::size_t k = cuts; k-- > 0;) {
    boundaries[k] = at;
    at = choice[k][at];
  }
  return *last + ends;
}

}  // namespace

int assignStripes(std::vector<RouteWaypoint>& waypoints, const std::vector<Coordinate>& targetLine,
                  int expectedStripes) {
  const bool hasActionPoints =
      std::any_of(waypoints.begin(), waypoints.end(), [](const RouteWaypoint& point) {
        return point.kind == WaypointKind::action || point.kind == WaypointKind::repeat;
      });
  std::vector<std::size_t> stripePoints;
  for (std::size_t i = 0; i < waypoints.size(); ++i) {
    if (isStripePoint(waypoints[i], hasActionPoints)) stripePoints.push_back(i);
  }
  if (stripePoints.empty()) {
    for (RouteWaypoint& point : waypoints) point.stripe = -1;
    return 0;
  }
  const int stripes = std::clamp(
      expectedStripes, 1, static_cast<int>(std::min<std::size_t>(stripePoints.size(), 10000)));

  Boundaries boundaries;
  if (stripes > 1 &&
      !joinsBetween(waypoints, stripePoints, static_cast<std::size_t>(stripes - 1), boundaries)) {
    if (static_cast<double>(stripes - 1) * static_cast<double>(stripePoints.size()) >
        maxSplitChoices) {
      throw PlanningError("cannot find the stripes of the route: splitting " +
                          std::to_string(stripePoints.size()) + " stripe points into " +
                          std::to_string(stripes) +
                          " stripes without corner routes between them needs more than 1 GiB");
    }
    LinePlacer placer(targetLine);
    std::vector<LinePlacement> placed;
    placed.reserve(stripePoints.size());
    for (std::size_t index : stripePoints) {
      placed.push_back(placer.place(waypoints[index].longitude_deg, waypoints[index].latitude_deg));
    }
    Boundaries forward;
    Boundaries backward;
    const double forwardScore = bestSplit(placed, stripes, 1, forward);
    const double backwardScore = bestSplit(placed, stripes, -1, backward);
    boundaries = forwardScore >= backwardScore ? forward : backward;
  }

  int stripe = 0;
  std::size_t nextBoundary = 0;
  std::size_t nextStripePoint = 0;
  for (std::size_t i = 0; i < waypoints.size(); ++i) {
    RouteWaypoint& point = waypoints[i];
    if (nextStripePoint < stripePoints.size() && stripePoints[nextStripePoint] == i) {
      point.stripe = stripe;
      if (nextBoundary < boundaries.size() && boundaries[nextBoundary] == nextStripePoint) {
        ++stripe;
        ++nextBoundary;
      }
      ++nextStripePoint;
    } else if (point.kind == WaypointKind::preturn && nextStripePoint > 0) {
      point.stripe = waypoints[stripePoints[nextStripePoint - 1]].stripe;
    } else {
      point.stripe = -1;
    }
  }
  return stripe + 1;
}

}  // namespace ribbon::cli
