/*
 * Represents a waypoint as a one-vertex shape plus a property map. The constructor stores
 * motionType and, of the optional values, those that differ from their defaults, so a missing key
 * means the default.
 */
#include "kv/wen/msn/Waypoint.h"

#include "EntityPrivate.h"

#include <limits>

namespace kv::wen::msn {
namespace {

// The constructor's defaults, as declared in Waypoint.h.
constexpr double kDefaultSpeed_mps = 0.0;
constexpr double kDefaultHoldTime_s = 0.0;
// NaN stands for "no heading", since every finite number could be a real one.
constexpr double kDefaultHeading_deg = std::numeric_limits<double>::quiet_NaN();
constexpr int kDefaultSequence = -1;

}  // namespace

Waypoint::Waypoint(double x, double y, double z, double w, int motionType, double speed_mps,
                   double holdTime_s, double heading_deg, int sequence)
    : Entity(std::make_shared<EntityPrivate>("ENT_Waypoint")) {
  privatePart()->shape = Geometry({Coordinate{x, y, z, w}});
  qel::PropertyMap& map = properties();
  map.try_emplace(map.end(), "motionType")->second = motionType;  // the first key: no search
  // A plain != would find NaN unequal to itself and store a heading that was never given.
  if (!isSameReal(speed_mps, kDefaultSpeed_mps)) map["speed"] = speed_mps;
  if (!isSameReal(holdTime_s, kDefaultHoldTime_s)) map["holdTime"] = holdTime_s;
  if (!isSameReal(heading_deg, kDefaultHeading_deg)) map["heading"] = heading_deg;
  if (sequence != kDefaultSequence) map["sequence"] = sequence;
}

Waypoint::Waypoint(std::shared_ptr<EntityPrivate> d) : Entity(std::move(d)) {}

// A shape without vertices yields a default Coordinate instead of failing.
Coordinate Waypoint::position() const {
  const std::vector<Coordinate>& vertices = shape().vertices();
  return vertices.empty() ? Coordinate{} : vertices.front();
}

// Leaves exactly one vertex, whatever the shape held before.
void Waypoint::setPosition(const Coordinate& position) { shape().resetVertices({position}); }

qel::Property& Waypoint::motionType() { return named("motionType"); }

}  // namespace kv::wen::msn
