#include "kv/wen/msn/Actpoint.h"

#include <stdexcept>

namespace kv::wen::msn {

Actpoint::Actpoint(double x, double y, double z, double w, int actionType, int actionParam,
                   EulerAngles attitude, int targetPointIndex, Coordinate targetPoint)
    : Waypoint(x, y, z, w) {
  setEntityType("ENT_Actpoint");
  qel::PropertyMap& map = properties();
  map["actionType"] = actionType;
  map["actionParam"] = actionParam;
  map["attitude"] = std::vector<double>{attitude.roll, attitude.pitch, attitude.yaw};
  map["targetPointIndex"] = targetPointIndex;
  map["targetPoint"] = std::vector<double>{targetPoint.x, targetPoint.y, targetPoint.z};
}

Actpoint::Actpoint(const Waypoint& waypoint) : Waypoint(waypoint) {
  if (entityType() != "ENT_Actpoint") {
    throw std::invalid_argument("Actpoint: the waypoint is not an action point (entity type \"" +
                                entityType() + "\", expected \"ENT_Actpoint\")");
  }
}

qel::Property& Actpoint::actionType() { return named("actionType"); }
qel::Property& Actpoint::actionParam() { return named("actionParam"); }
qel::Property& Actpoint::targetPoint() { return named("targetPoint"); }
qel::Property& Actpoint::targetPointIndex() { return named("targetPointIndex"); }

}  // namespace kv::wen::msn
