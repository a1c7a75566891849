// Vehicle: an aircraft. Named properties: model (text), orbitRadius (metres, the radius of its
// tightest turn), minTurnAngle (degrees: the smallest included angle it can fly through without
// a pre-turn loop), cruiseSpeed (metres per second). payload() is the carried sensor.
#pragma once

#include "kv/wen/msn/Sensor.h"

namespace kv::wen::msn {

class KV_MSN_API Vehicle : public Entity {
 public:
  Vehicle();

  qel::Property& model();
  qel::Property& orbitRadius();
  qel::Property& minTurnAngle();
  qel::Property& cruiseSpeed();

  Sensor payload() const;  // shares the payload's private part; created empty on first read
  void setPayload(const Sensor& payload);

 protected:
  friend class Player;
  explicit Vehicle(std::shared_ptr<EntityPrivate> d);
};

}  // namespace kv::wen::msn
