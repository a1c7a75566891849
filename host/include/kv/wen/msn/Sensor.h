// Sensor: a payload. Named properties: model (text), fov (degrees), frameXRotation and
// frameYRotation (degrees; for a side-looking radar the X rotation is the look direction:
// zero or more looks to the right of the flight direction, negative to the left), maxRange
// (metres). What they mean for the ground the payload images: SensorFootprint.h.
#pragma once

#include "kv/wen/msn/Entity.h"

namespace kv::wen::msn {

class KV_MSN_API Sensor : public Entity {
 public:
  Sensor();

  qel::Property& model();
  qel::Property& fov();
  qel::Property& frameXRotation();
  qel::Property& frameYRotation();
  qel::Property& maxRange();

 protected:
  friend class Vehicle;
  explicit Sensor(std::shared_ptr<EntityPrivate> d);
};

}  // namespace kv::wen::msn
