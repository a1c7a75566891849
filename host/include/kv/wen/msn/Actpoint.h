// Actpoint: a waypoint at which the payload acts. Entity type "ENT_Actpoint". It carries the
// property "actionType" from construction; a plain Waypoint does not.
#pragma once

#include "kv/wen/msn/Waypoint.h"

namespace kv::wen::msn {

class KV_MSN_API Actpoint : public Waypoint {
 public:
  // actionType: the host's action code (0 none); actionParam: its parameter; attitude: the
  // payload's attitude at the point; targetPointIndex: index of the aimed target vertex (-1
  // none); targetPoint: the aimed point (stored as the list of its x, y, z). Kept in the
  // property map as "actionType", "actionParam", "targetPointIndex" (integers), "attitude"
  // (list of reals: roll, pitch, yaw) and "targetPoint" (list of reals), beside the waypoint's
  // own properties. "actionType" is always stored; the other four only when they differ from
  // their default (a point's x, y and z compared as the waypoint's reals are), and an absent
  // key reads as that default.
  Actpoint(double x = std::numeric_limits<double>::quiet_NaN(),
           double y = std::numeric_limits<double>::quiet_NaN(),
           double z = std::numeric_limits<double>::quiet_NaN(), double w = qel::kDefaultW,
           int actionType = 0, int actionParam = 0, EulerAngles attitude = {},
           int targetPointIndex = -1, Coordinate targetPoint = {});

  // Shares the waypoint's private part. std::invalid_argument unless the waypoint's entity type
  // is "ENT_Actpoint".
  explicit Actpoint(const Waypoint& waypoint);

  // Insert-on-read: actionType() inserts an empty value when missing; the other three insert
  // their constructor default (0; NaN, NaN, NaN; -1), also on a waypoint made an action point
  // by its entity type.
  qel::Property& actionType();
  qel::Property& actionParam();
  qel::Property& targetPoint();       // list of three reals: x, y, z of the aimed point
  qel::Property& targetPointIndex();  // integer
};

}  // namespace kv::wen::msn
