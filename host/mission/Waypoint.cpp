#include "kv/wen/msn/Waypoint.h"

#include "EntityPrivate.h"

namespace kv::wen::msn {

Waypoint::Waypoint(double x, double y, double z, double w, int motionType, double speed_mps,
                   double holdTime_s, double heading_deg, int sequence)
    : Entity(std::make_shared<EntityPrivate>("ENT_Waypoint")) {
  setPosition(Coordinate{x, y, z, w});
  qel::PropertyMap& map = properties();
  map["motionType"] = motionType;
  map["speed"] = speed_mps;
  map["holdTime"] = holdTime_s;
  map["heading"] = heading_deg;
  map["sequence"] = sequence;
}

Waypoint::Waypoint(std::shared_ptr<EntityPrivate> d) : Entity(std::move(d)) {}

Coordinate Waypoint::position() const {
  const std::vector<Coordinate>& vertices = shape().vertices();
  return vertices.empty() ? Coordinate{} : vertices.front();
}

void Waypoint::setPosition(const Coordinate& position) { shape().resetVertices({position}); }

qel::Property& Waypoint::motionType() { return named("motionType"); }

}  // namespace kv::wen::msn
