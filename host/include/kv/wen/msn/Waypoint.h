// Waypoint: one point of a route. Its position is the single vertex of its shape; its named
// properties are entries of its property map. Entity type "ENT_Waypoint".
#pragma once

#include "kv/wen/msn/Entity.h"

#include <limits>

namespace kv::wen::msn {

class KV_MSN_API Waypoint : public Entity {
 public:
  // x longitude and y latitude in degrees, z height in metres, w the position's fourth value;
  // motionType is a host motion code (0 plain fly-through), speed_mps 0 means the cruise speed,
  // holdTime_s the time to hold at the point, heading_deg NaN means free heading, sequence -1
  // means not numbered. Each is kept in the property map under its own name: "motionType"
  // and "sequence" as integers, "speed", "holdTime" and "heading" as reals. "motionType" is
  // always stored; the other four only when they differ from their default (a real differs
  // when it is another number, a zero of the other sign, or NaN against a number), and an
  // absent key reads as that default.
  Waypoint(double x = std::numeric_limits<double>::quiet_NaN(),
           double y = std::numeric_limits<double>::quiet_NaN(),
           double z = std::numeric_limits<double>::quiet_NaN(), double w = qel::kDefaultW,
           int motionType = 0, double speed_mps = 0.0, double holdTime_s = 0.0,
           double heading_deg = std::numeric_limits<double>::quiet_NaN(), int sequence = -1);

  Coordinate position() const;  // a default Coordinate when the shape has no vertex
  void setPosition(const Coordinate& position);  // makes it the shape's single vertex

  qel::Property& motionType();

 protected:
  friend class Route;
  explicit Waypoint(std::shared_ptr<EntityPrivate> d);
};

}  // namespace kv::wen::msn
