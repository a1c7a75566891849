#include "ribbon/RibbonPlanner.h"

#include "OperationNames.h"
#include "PlannerSettings.h"
#include "SerialPoints.h"

#include "ribbon/WaypointMarks.h"
#include "ribbon/diagnostics/FailureTrap.h"

#include <kv/wen/msn/Actpoint.h>
#include <kv/wen/qel/GeoSpheroid.h>

#include <cmath>
#include <iostream>
#include <optional>

namespace ribbon::planner {
namespace {

namespace qel = kv::wen::qel;
using kv::wen::msn::Actpoint;
using kv::wen::msn::Coordinate;
using kv::wen::msn::Planner;
using kv::wen::msn::Waypoint;

constexpr int kMotionType = 128;
constexpr double kRepeatTolerance = 1e-12;
constexpr int kSideTurn_deg = 90;
constexpr double kPi = 3.141592653589793;

bool nearlyEqual(double a, double b) { return std::fabs(a - b) < kRepeatTolerance; }

bool nearlyEqualOrBothNaN(double a, double b) {
  return (std::isnan(a) && std::isnan(b)) || nearlyEqual(a, b);
}

// A NaN x or y makes the vertex new; a NaN z or w on both sides counts as equal.
bool repeatsPrevious(const Coordinate& previous, const Coordinate& vertex) {
  return nearlyEqual(previous.x, vertex.x) && nearlyEqual(previous.y, vertex.y) &&
         nearlyEqualOrBothNaN(previous.z, vertex.z) && nearlyEqualOrBothNaN(previous.w, vertex.w);
}

using TakePoint = std::function<void(Waypoint&)>;

// Hands on an action point at `vertex`, marked with the integer 1 under `markKey` when given:
// a Waypoint handle that shares the point's private part, action data included.
void takeActionPoint(const TakePoint& take, const Coordinate& vertex,
                     const char* markKey = nullptr) {
  Actpoint point(vertex.x, vertex.y, vertex.z, vertex.w);
  point.motionType() = kMotionType;
  if (markKey != nullptr) point.properties()[markKey] = 1;
  take(point);
}

// Hands on a pre-turn loop point at `loopPoint`, at the height of the loop's vertex.
void takeLoopPoint(const TakePoint& take, const Coordinate& loopPoint, double vertexHeight_m) {
  Waypoint point(loopPoint.x, loopPoint.y, vertexHeight_m, loopPoint.w);
  point.motionType() = kMotionType;
  point.properties()[kPreturnMark] = 1;
  take(point);
}

struct Corner {
  const Coordinate& previous;
  const Coordinate& vertex;
  const Coordinate& next;
  double includedAngle_deg;
};

// The pre-turn loop at a vertex too sharp to turn through: the vehicle flies on past the vertex
// along the incoming line to P3, loops away from the turn through P2 and P1, and crosses the
// vertex again lined up with the outgoing leg. P1 lies on the outgoing line extended back,
// 2r from the incoming line; P2 is r further along the incoming direction; P3 is 2r across,
// back on the incoming line. Hands on the vertex, P3, P2, P1 and the vertex again, and returns
// true; returns false, handing on nothing, when the included angle is 0 (the chain doubles
// straight back), where the loop would lie infinitely far out.
bool takePreTurnLoop(const TakePoint& take, const qel::GeoSpheroid& geodesy, const Corner& corner,
                     double radius_m, double entryOffset_m) {
  const double sine = std::sin(corner.includedAngle_deg / 180.0 * kPi);
  const double backOff_m = std::fabs(2.0 * radius_m / sine);
  if (!std::isfinite(backOff_m)) return false;

  const double tangent_m = Planner::AcutePreTurnTangent(corner.includedAngle_deg, radius_m);
  std::cout << "preTurnSide: " << (tangent_m + radius_m) + entryOffset_m << " ";

  const double outgoingReversed_deg = geodesy.getBearing(corner.next, corner.vertex);
  const Coordinate p1 = geodesy.getDestination(corner.vertex, backOff_m, outgoingReversed_deg, 0.0);
  const double incoming_deg = geodesy.getBearing(corner.previous, corner.vertex);
  const Coordinate p2 = geodesy.getDestination(p1, radius_m, incoming_deg, 0.0);
  const bool turnsClockwise =
      geodesy.checkClockwiseSign(corner.previous, corner.vertex, corner.next) > 0;
  const double sideStep_deg =
      turnsClockwise ? incoming_deg + kSideTurn_deg : incoming_deg - kSideTurn_deg;
  const Coordinate p3 = geodesy.getDestination(p2, 2.0 * radius_m, sideStep_deg, 0.0);

  takeActionPoint(take, corner.vertex);
  takeLoopPoint(take, p3, corner.vertex.z);
  takeLoopPoint(take, p2, corner.vertex.z);
  takeLoopPoint(take, p1, corner.vertex.z);
  takeActionPoint(take, corner.vertex, kRepetitiveMark);
  return true;
}

}  // namespace

void makeSerialPoints(Planner& planner, const std::vector<Coordinate>& vertices, double radius_m,
                      double entryOffset_m, double minTurnAngle_deg, const TakePoint& take) {
  if (!std::isfinite(radius_m) || !std::isfinite(entryOffset_m) ||
      !std::isfinite(minTurnAngle_deg)) {
    return;
  }
  const qel::GeoSpheroid geodesy;
  const bool needTarget = readNeedTarget(planner);
  // Read at the first vertex that may get a loop, then kept: nothing in the planning of one
  // route changes the vehicle.
  std::optional<bool> skipsLoops;
  const std::size_t count = vertices.size();
  for (std::size_t i = 0; i < count; ++i) {
    const Coordinate& vertex = vertices[i];
    if (i == 0 || i + 1 == count) {
      takeActionPoint(take, vertex);
      continue;
    }
    const Coordinate& previous = vertices[i - 1];
    const Coordinate& next = vertices[i + 1];
    if (repeatsPrevious(previous, vertex)) {
      if (needTarget) takeActionPoint(take, vertex);
      continue;
    }
    const double includedAngle_deg = geodesy.getIncludedAngle(vertex, previous, next);
    if (!skipsLoops) skipsLoops = skipsTurnManoeuvres(vehicleOf(planner).model().getAsString());
    // A NaN angle fails the strict comparison and gets no loop.
    const bool needsLoop = minTurnAngle_deg > includedAngle_deg && !*skipsLoops;
    if (needsLoop &&
        takePreTurnLoop(take, geodesy, Corner{previous, vertex, next, includedAngle_deg}, radius_m,
                        entryOffset_m)) {
      continue;
    }
    takeActionPoint(take, vertex);
  }
}

}  // namespace ribbon::planner

namespace kv::wen::msn {

std::vector<Waypoint> RibbonPlanner::planSerialRoute(const std::vector<Coordinate>& vertices,
                                                     double radius_m, double entryOffset_m,
                                                     double minTurnAngle_deg) {
  return ribbon::diagnostics::trapFailures(ribbon::planner::kPlanSerialRouteName, [&] {
    std::vector<Waypoint> route;
    route.reserve(vertices.size());
    ribbon::planner::makeSerialPoints(*this, vertices, radius_m, entryOffset_m, minTurnAngle_deg,
                                      [&route](Waypoint& point) { route.push_back(point); });
    return route;
  });
}

}  // namespace kv::wen::msn
