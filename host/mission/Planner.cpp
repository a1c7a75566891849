// The planner handle and its planning frame, replan.
#include "kv/wen/msn/Planner.h"

#include "PlannerPrivate.h"

#include <algorithm>
#include <stdexcept>
#include <string>

namespace kv::wen::msn {
namespace {

// Points the planner's active target at the caller's for one scope, restoring the previous one
// on the way out (also by exception), so that nested replans on one planner stay correct.
class ActiveTargetScope {
 public:
  // The old pointer is saved in the initialiser list, before the body overwrites it. Only the
  // target's address is kept, so the target must outlive the scope.
  ActiveTargetScope(PlannerPrivate& planner, const Target& target)
      : planner_(planner), previous_(planner.activeTarget) {
    planner_.activeTarget = &target;
  }
  ~ActiveTargetScope() { planner_.activeTarget = previous_; }
  // A copy would restore the pointer a second time, when its own life ends.
  ActiveTargetScope(const ActiveTargetScope&) = delete;
  ActiveTargetScope& operator=(const ActiveTargetScope&) = delete;

 private:
  PlannerPrivate& planner_;
  const Target* previous_;
};

// The first waypoint decides the frame for the whole route. No waypoints, no such property or an
// empty value all give "relative".
CPLString altitudeFrameOf(const std::vector<Waypoint>& waypoints) {
  if (!waypoints.empty()) {
    const qel::PropertyMap& first = waypoints.front().properties();
    const auto frame = first.find("altitudeFrame");
    if (frame != first.end() && !frame->second.getAsString().empty()) {
      return frame->second.getAsString();
    }
  }
  return "relative";
}

// The plan's "homePosition" as a coordinate (height 0 when only two values are given).
Coordinate homePositionOf(const qel::Property& home) {
  const std::vector<double> values = home.getAsDoubles();
  if (values.size() < 2) {
    throw std::invalid_argument(
        "Planner::replan: \"homePosition\" needs longitude and latitude, got " +
        std::to_string(values.size()) + " value(s)");
  }
  Coordinate position;
  position.x = values[0];
  position.y = values[1];
  position.z = values.size() > 2 ? values[2] : 0.0;
  return position;
}

// Compares exactly, without tolerance, and ignores height.
bool sameHorizontalPosition(const Coordinate& a, const Coordinate& b) {
  return a.x == b.x && a.y == b.y;
}

}  // namespace

Planner::Planner()
    : followRoutine(&Planner::doFollowTerrain), d_(std::make_shared<PlannerPrivate>()) {}

// Copies share the private part but each has its own followRoutine: setting the routine on one
// copy leaves the other's alone, while a plan made through one is seen through both.
Planner::Planner(const Planner& other) : followRoutine(other.followRoutine), d_(other.d_) {}

Planner& Planner::operator=(const Planner& other) {
  followRoutine = other.followRoutine;
  d_ = other.d_;
  return *this;
}

Planner::~Planner() = default;

Plan Planner::result() const { return d_->result; }
Plan& Planner::result() { return d_->result; }

qel::PropertyMap& Planner::properties() { return d_->properties; }
const qel::PropertyMap& Planner::properties() const { return d_->properties; }

// During a replan this refers to the caller's own target, so the reference must not be kept beyond
// it.
const Target& Planner::currentTarget() const {
  return d_->activeTarget != nullptr ? *d_->activeTarget : d_->idleTarget;
}

Planner& Planner::replan(Target& target, bool withFeeder, ProgressFunc progress) {
  const ActiveTargetScope activeTarget(*d_, target);
  // A progress function returning 0 cancels here, before anything is stored, so the previous route
  // stays in place.
  if (progress && progress(0.0, "Planning route", nullptr) == 0) return *this;

  // Planned into a local first: if planning throws, the stored fields still describe the last
  // route.
  std::vector<Waypoint> waypoints = planNormalRoute(target, progress);
  // The frame must be read before the next line moves the list away; an emptied list would give
  // "relative".
  d_->plannedAltitudeFrame = altitudeFrameOf(waypoints);
  d_->plannedWaypoints = std::move(waypoints);
  d_->plannedWithFeeder = withFeeder;
  d_->hasPlannedRoute = true;
  storePlannedRoute();

  // The return value is ignored, since the route is already stored and there is nothing left to
  // cancel.
  if (progress) progress(1.0, "Route planned", nullptr);
  return *this;
}

void Planner::switchEnterPointByIndex(int index) {
  if (index != 0 && index != 1) {
    throw std::out_of_range("Planner::switchEnterPointByIndex: entry point " +
                            std::to_string(index) + " is neither 0 (first) nor 1 (last)");
  }
  d_->enterPointIndex = index;
  // Before the first replan the index is only remembered; that replan then applies it.
  if (d_->hasPlannedRoute) storePlannedRoute();
}

// Starts from the planned list each time, not from the stored route, so switching to entry point 1
// and back to 0 restores the planned order without piling up feeders.
void Planner::storePlannedRoute() {
  const qel::PropertyMap& planSettings = result().properties();
  const auto home = planSettings.find("homePosition");
  const bool withFeeder =
      d_->plannedWithFeeder && home != planSettings.end() && !d_->plannedWaypoints.empty();
  // A route entered at its first point without a feeder shares the planned list as it is.
  const bool asPlanned = d_->enterPointIndex == 0 && !withFeeder;
  std::vector<Waypoint> reordered;
  if (!asPlanned) {
    // Works on a copy of the list, because reversing or extending the planned one would spoil the
    // next switch. A planned A, B, C entered at 1 becomes C, B, A.
    reordered = d_->plannedWaypoints;
    if (d_->enterPointIndex == 1) std::reverse(reordered.begin(), reordered.end());
  }
  if (withFeeder) {
    const Coordinate homePosition = homePositionOf(home->second);
    const Coordinate start = reordered.front().position();
    // A route of a single waypoint has no second point, so its start is given twice.
    const Coordinate afterStart = reordered.size() > 1 ? reordered[1].position() : start;
    std::vector<Waypoint> feeder = planFeederRoute(CoordinatePair(homePosition, homePosition),
                                                   CoordinatePair(start, afterStart));
    // The feeder ends at the route's own first point; that point is not repeated.
    while (!feeder.empty() && sameHorizontalPosition(feeder.back().position(), start)) {
      feeder.pop_back();
    }
    // Home H and route A, B give a feeder H, A; without its last point the result is H, A, B. If H
    // lies at A, the loop empties the feeder and nothing is inserted.
    reordered.insert(reordered.begin(), feeder.begin(), feeder.end());
  }

  Route route(asPlanned ? d_->plannedWaypoints : reordered);
  route.altitudeFrame() = d_->plannedAltitudeFrame;
  result().setRoute(route);
}

// Makes one waypoint for each vertex, in vertex order. The height comes from the target's
// "relativeHeight", or 0 when that is missing; a vertex's own z is not used, while its w is
// carried over.
std::vector<Waypoint> Planner::planNormalRoute(Target& target, ProgressFunc /*progress*/) {
  const qel::PropertyMap& settings = target.properties();
  const auto relativeHeight = settings.find("relativeHeight");
  const double height_m =
      relativeHeight == settings.end() ? 0.0 : relativeHeight->second.getAsDouble();
  std::vector<Waypoint> waypoints;
  for (const Coordinate& vertex : target.shape().vertices()) {
    waypoints.emplace_back(vertex.x, vertex.y, height_m, vertex.w);
  }
  return waypoints;
}

}  // namespace kv::wen::msn
