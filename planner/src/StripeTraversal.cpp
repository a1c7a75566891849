#include "NormalRoutePlanning.h"

#include "CheckedAccess.h"
#include "PlannerSettings.h"
#include "TargetWalk.h"

#include "ribbon/WaypointMarks.h"
#include "ribbon/diagnostics/DebugLine.h"

#include <kv/wen/msn/Actpoint.h>
#include <kv/wen/msn/Route.h>

#include <algorithm>
#include <cmath>
#include <iterator>
#include <limits>
#include <stdexcept>
#include <utility>
#include <vector>

namespace ribbon::planner {
namespace {

using kv::wen::msn::Actpoint;
using kv::wen::msn::Planner;
using kv::wen::msn::Route;

// Stripes closer than this many orbit radii cannot be joined by a turn of their own.
constexpr double kCornerSpacingFactor = 2.0;
constexpr bool kCornerWithTurnPoints = true;
constexpr double kCornerMargin_m = 32.0;
constexpr std::size_t kCornerPointsTaken = 2;
// A target "epsilon" of smaller magnitude, zero included, asks for the default tolerance.
constexpr double kToleranceDefault_m = 3.0;

// The waypoint becomes an action point: its entity type is changed, and the action point
// shares its private part.
Actpoint toActionPoint(Waypoint& waypoint) {
  waypoint.setEntityType("ENT_Actpoint");
  return Actpoint(waypoint);
}

// Pre-turn loop points and the repeated crossing of a loop's vertex are never aimed. The marks
// are read with insert-on-read, so an aimed-at point carries both keys afterwards.
bool isEligibleForAiming(Actpoint& actionPoint) {
  return actionPoint.actionType().getAsGInt32() >= 0 &&
         !actionPoint.properties()[kPreturnMark].getAsBoolean() &&
         !actionPoint.properties()[kRepetitiveMark].getAsBoolean();
}

}  // namespace

std::vector<Waypoint> NormalRoutePlanning::traverse(const StripeSet& stripes) {
  const int lineCount = static_cast<int>(stripes.stripeLines.size());
  const int tgtAll = static_cast<int>(stripes.targetVertices.size());
  std::vector<Waypoint> route;
  std::vector<double> aimedPoint(3);  // x, y and z of the target point, one list for every aim
  int tgtJ = 0;
  for (int i = 0; i < lineCount; ++i) {
    const std::vector<Coordinate>& stripe = elementAt(stripes.stripeLines, i).vertices();
    const double minTurnAngle_deg = vehicleOf(planner_).minTurnAngle().getAsDouble();
    const double entryOffset_m = target_.lateralEntryOffset().getAsDouble();
    std::vector<Waypoint> serial =
        planner_.planSerialRoute(stripe, stripes.orbitRadius_m, entryOffset_m, minTurnAngle_deg);
    const int isOdd = isOddStripe(i);
    diagnostics::reportDebug("wp1Size = %d", static_cast<int>(serial.size()));

    std::vector<Waypoint> stripeList;
    stripeList.reserve(serial.size());
    for (Waypoint& waypoint : serial) {
      Actpoint actionPoint = toActionPoint(waypoint);
      const kv::wen::qel::PropertyMap& marks = std::as_const(waypoint).properties();
      if (marks.find("actionType") != marks.end()) actionPoint.actionType() = 1;
      if (stripes.needTarget && isEligibleForAiming(actionPoint) && tgtJ >= 0 && tgtJ < tgtAll) {
        diagnostics::reportDebug("isOdd = %d, tgtJ = %d", isOdd, tgtJ);
        const Coordinate& aimed = stripes.targetVertices[static_cast<std::size_t>(tgtJ)];
        aimedPoint = {aimed.x, aimed.y, aimed.z};
        actionPoint.targetPoint() = aimedPoint;
        actionPoint.targetPointIndex() = tgtJ;
        tgtJ = nextTargetIndex(tgtJ, isOdd, tgtAll);
      }
      stripeList.push_back(actionPoint);
    }
    route.insert(route.end(), std::make_move_iterator(stripeList.begin()),
                 std::make_move_iterator(stripeList.end()));
    appendCornerRoute(route, stripes, i);
  }
  diagnostics::reportDebug("tgtJ = %d", tgtJ);
  diagnostics::reportDebug("tgtAll = %d", tgtAll);
  return followIfAdaptive(std::move(route));
}

// The host's corner route from the end of stripe `stripeIndex` to the start of the next one,
// for stripes that lie closer than the vehicle can turn between; its first two points join the
// route as action points. A stripe of fewer than two points before a corner, or a next stripe
// of one point, fails with "invalid vector subscript".
void NormalRoutePlanning::appendCornerRoute(std::vector<Waypoint>& route, const StripeSet& stripes,
                                            int stripeIndex) {
  const CPLString vehicleModel = vehicleOf(planner_).model().getAsString();
  if (skipsTurnManoeuvres(vehicleModel)) return;
  if (target_.routeSpacing().getAsDouble() >= kCornerSpacingFactor * stripes.orbitRadius_m) {
    return;
  }
  const auto lineCount = static_cast<std::ptrdiff_t>(stripes.stripeLines.size());
  if (stripeIndex + 1 >= lineCount) return;
  const std::vector<Coordinate>& next = elementAt(stripes.stripeLines, stripeIndex + 1).vertices();
  if (next.empty()) return;

  const std::vector<Coordinate>& current = elementAt(stripes.stripeLines, stripeIndex).vertices();
  const auto currentCount = static_cast<std::ptrdiff_t>(current.size());
  const Planner::CoordinatePair currentEnd(elementAt(current, currentCount - 2),
                                           elementAt(current, currentCount - 1));
  const Planner::CoordinatePair nextStart(elementAt(next, 0), elementAt(next, 1));
  std::vector<Waypoint> corner =
      planner_.planCornerRoute(currentEnd, nextStart, kCornerWithTurnPoints, kCornerMargin_m);
  // The host promises two points at least; with fewer, those there are are taken.
  const std::size_t taken = std::min(corner.size(), kCornerPointsTaken);
  for (std::size_t k = 0; k < taken; ++k) route.push_back(toActionPoint(corner[k]));
}

// The route fitted by the planner's follow operation when the target asks for adaptive line or
// altitude following (adaptive line selects doFollowLine for good); otherwise as it is.
std::vector<Waypoint> NormalRoutePlanning::followIfAdaptive(std::vector<Waypoint> route) {
  const int waypointCount = static_cast<int>(route.size());
  const bool adaptiveAltitude = target_.adaptiveAltitude().getAsGInt32() != 0;
  const bool adaptiveLine = target_.adaptiveLine().getAsGInt32() != 0;
  const double tolerance_m = followTolerance_m();
  if (!adaptiveAltitude && !adaptiveLine) return route;

  if (adaptiveLine) planner_.followRoutine = &Planner::doFollowLine;
  const Planner::FollowRoutine follow = planner_.followRoutine;
  if (follow == nullptr) throw std::invalid_argument("followRoutine holds no follow operation");
  const Route planned(route);
  const double relativeHeight_m = target_.relativeHeight().getAsDouble();
  const Route followed =
      (planner_.*follow)(planned, relativeHeight_m, 0, waypointCount, tolerance_m);
  route.clear();
  for (int j = 0; j < followed.count(); ++j) route.push_back(followed.at(j));
  return route;
}

// The target's "epsilon" (the key is added when missing); the default when it is about zero.
double NormalRoutePlanning::followTolerance_m() {
  const double epsilon_m = target_.properties()["epsilon"].getAsDouble();
  if (std::fabs(epsilon_m) < std::numeric_limits<double>::epsilon()) return kToleranceDefault_m;
  return epsilon_m;
}

}  // namespace ribbon::planner
