#include "NormalRoutePlanning.h"

#include "CheckedAccess.h"
#include "OperationNames.h"
#include "PlannerSettings.h"
#include "SerialPoints.h"
#include "TargetWalk.h"

#include "ribbon/WaypointMarks.h"
#include "ribbon/diagnostics/DebugLine.h"
#include "ribbon/diagnostics/FailureTrap.h"

#include <kv/wen/msn/Actpoint.h>
#include <kv/wen/msn/Route.h>

#include <algorithm>
#include <cmath>
#include <exception>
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
using kv::wen::qel::PropertyMap;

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

// Pre-turn loop points and the repeated crossing of a loop's vertex are never aimed.
// `actionType` is the point's "actionType" entry, or the end of its properties when it has
// none. The action type and the marks are read with insert-on-read (an empty value inserted
// when missing, as Actpoint::actionType() and operator[] do), so an aimed-at point carries both
// marks afterwards. Each mark is placed with a hint, just after the key before it: on the
// points of a serial route the marks sort right after "actionType", and a wrong hint would only
// cost a search.
bool isEligibleForAiming(PropertyMap& properties, PropertyMap::iterator actionType) {
  if (actionType == properties.end()) actionType = properties.try_emplace("actionType").first;
  if (actionType->second.getAsGInt32() < 0) return false;
  const auto preturn = properties.try_emplace(std::next(actionType), kPreturnMark);
  if (preturn->second.getAsBoolean()) return false;
  return !properties.try_emplace(std::next(preturn), kRepetitiveMark)->second.getAsBoolean();
}

std::size_t vertexCountOf(const std::vector<Geometry>& lines) {
  std::size_t count = 0;
  for (const Geometry& line : lines) count += line.vertices().size();
  return count;
}

}  // namespace

std::vector<Waypoint> NormalRoutePlanning::traverse(const StripeSet& stripes) {
  const int lineCount = static_cast<int>(stripes.stripeLines.size());
  std::vector<Waypoint> route;
  // A point per stripe vertex and the corners' points; loops add more.
  route.reserve(vertexCountOf(stripes.stripeLines) +
                kCornerPointsTaken * static_cast<std::size_t>(lineCount));
  int tgtJ = 0;
  for (int i = 0; i < lineCount; ++i) {
    flyStripe(route, stripes, i, tgtJ);
    appendCornerRoute(route, stripes, i);
  }
  diagnostics::reportDebug("tgtJ = %d", tgtJ);
  diagnostics::reportDebug("tgtAll = %d", static_cast<int>(stripes.targetVertices.size()));
  return followIfAdaptive(std::move(route));
}

// The serial route of stripe `stripeIndex` joins the route point by point, each point made an
// action point and, when aiming, aimed at target vertex `tgtJ`, which walks on. The debug lines
// go out as if the serial route had been planned whole first: its size, then one line per
// aimed point. A failure of the serial planning is reported as planSerialRoute's and leaves the
// stripe out; a failure of the aiming leaves the traversal after the stripe's lines.
void NormalRoutePlanning::flyStripe(std::vector<Waypoint>& route, const StripeSet& stripes,
                                    int stripeIndex, int& tgtJ) {
  const std::vector<Coordinate>& stripe = elementAt(stripes.stripeLines, stripeIndex).vertices();
  const double minTurnAngle_deg = vehicleOf(planner_).minTurnAngle().getAsDouble();
  const double entryOffset_m = target_.lateralEntryOffset().getAsDouble();
  const int isOdd = isOddStripe(stripeIndex);
  const int tgtAll = static_cast<int>(stripes.targetVertices.size());

  const std::size_t stripeStart = route.size();
  const int stripeTgtJ = tgtJ;
  std::vector<int> aimedAt;  // the target index of each aimed point, in flight order
  std::size_t pointCount = 0;
  std::exception_ptr aimingFailure;
  std::vector<double> aimedPoint(3);  // x, y and z of the target point, one list for every aim
  const auto takePoint = [&](Waypoint& waypoint) {
    ++pointCount;
    if (aimingFailure) return;
    try {
      Actpoint actionPoint = toActionPoint(waypoint);
      PropertyMap& properties = actionPoint.properties();
      const auto actionType = properties.find("actionType");
      if (actionType != properties.end()) actionType->second = 1;
      if (stripes.needTarget && isEligibleForAiming(properties, actionType) && tgtJ >= 0 &&
          tgtJ < tgtAll) {
        aimedAt.push_back(tgtJ);
        const Coordinate& aimed = stripes.targetVertices[static_cast<std::size_t>(tgtJ)];
        aimedPoint = {aimed.x, aimed.y, aimed.z};
        actionPoint.targetPoint() = aimedPoint;
        actionPoint.targetPointIndex() = tgtJ;
        tgtJ = nextTargetIndex(tgtJ, isOdd, tgtAll);
      }
      route.push_back(waypoint);
    } catch (...) {
      aimingFailure = std::current_exception();
    }
  };
  const bool planned = diagnostics::trapFailures(kPlanSerialRouteName, [&] {
    makeSerialPoints(planner_, stripe, stripes.orbitRadius_m, entryOffset_m, minTurnAngle_deg,
                     takePoint);
    return true;
  });
  if (!planned) {
    route.erase(route.begin() + static_cast<std::ptrdiff_t>(stripeStart), route.end());
    tgtJ = stripeTgtJ;
    aimedAt.clear();
    pointCount = 0;
    aimingFailure = nullptr;
  }
  diagnostics::reportDebug("wp1Size = %d", static_cast<int>(pointCount));
  for (const int aimedIndex : aimedAt) {
    diagnostics::reportDebug("isOdd = %d, tgtJ = %d", isOdd, aimedIndex);
  }
  if (aimingFailure) std::rethrow_exception(aimingFailure);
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
