#include "kv/wen/msn/Actpoint.h"

#include "EntityPrivate.h"

#include <stdexcept>

namespace kv::wen::msn {
namespace {

// The constructor's defaults, as declared in Actpoint.h.
constexpr int kDefaultActionParam = 0;
constexpr int kDefaultTargetPointIndex = -1;

std::vector<double> listOf(const EulerAngles& attitude) {
  return {attitude.roll, attitude.pitch, attitude.yaw};
}
std::vector<double> listOf(const Coordinate& point) { return {point.x, point.y, point.z}; }

bool isDefaultAttitude(const EulerAngles& attitude) {
  const EulerAngles none;
  return isSameReal(attitude.roll, none.roll) && isSameReal(attitude.pitch, none.pitch) &&
         isSameReal(attitude.yaw, none.yaw);
}

// Only x, y and z are stored, so only they are compared.
bool isDefaultTargetPoint(const Coordinate& point) {
  const Coordinate none;
  return isSameReal(point.x, none.x) && isSameReal(point.y, none.y) && isSameReal(point.z, none.z);
}

}  // namespace

Actpoint::Actpoint(double x, double y, double z, double w, int actionType, int actionParam,
                   EulerAngles attitude, int targetPointIndex, Coordinate targetPoint)
    : Waypoint(x, y, z, w) {
  setEntityType("ENT_Actpoint");
  qel::PropertyMap& map = properties();
  // Before the waypoint's own "motionType", its only key so far (see Waypoint.cpp): no search.
  map.try_emplace(map.begin(), "actionType")->second = actionType;
  if (actionParam != kDefaultActionParam) map["actionParam"] = actionParam;
  if (!isDefaultAttitude(attitude)) map["attitude"] = listOf(attitude);
  if (targetPointIndex != kDefaultTargetPointIndex) map["targetPointIndex"] = targetPointIndex;
  if (!isDefaultTargetPoint(targetPoint)) map["targetPoint"] = listOf(targetPoint);
}

Actpoint::Actpoint(const Waypoint& waypoint) : Waypoint(waypoint) {
  if (privatePart()->entityType != "ENT_Actpoint") {
    throw std::invalid_argument("Actpoint: the waypoint is not an action point (entity type \"" +
                                entityType() + "\", expected \"ENT_Actpoint\")");
  }
}

qel::Property& Actpoint::actionType() { return named("actionType"); }
// Of the keys a waypoint or an action point stores, "actionParam" sorts first and the two
// target keys last: the hints of their accessors.
qel::Property& Actpoint::actionParam() {
  qel::PropertyMap& map = properties();
  return propertyOr(map, map.begin(), "actionParam", kDefaultActionParam);
}
qel::Property& Actpoint::targetPoint() {
  static const std::vector<double> none = listOf(Coordinate{});
  qel::PropertyMap& map = properties();
  return propertyOr(map, map.end(), "targetPoint", none);
}
qel::Property& Actpoint::targetPointIndex() {
  // The key is longer than a short string holds in place: made once, not on every call.
  static const CPLString key("targetPointIndex");
  qel::PropertyMap& map = properties();
  return propertyOr(map, map.end(), key, kDefaultTargetPointIndex);
}

}  // namespace kv::wen::msn
