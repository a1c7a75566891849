/*
 * Ties the ENT_Sensor entity type to its named properties; an accessor looks its property up by
 * key through named() and returns a reference, so one call serves reading and writing.
 */
#include "kv/wen/msn/Sensor.h"

#include "EntityPrivate.h"

namespace kv::wen::msn {

Sensor::Sensor() : Entity(std::make_shared<EntityPrivate>("ENT_Sensor")) {}
Sensor::Sensor(std::shared_ptr<EntityPrivate> d) : Entity(std::move(d)) {}

qel::Property& Sensor::model() { return named("model"); }
qel::Property& Sensor::fov() { return named("fov"); }
qel::Property& Sensor::frameXRotation() { return named("frameXRotation"); }
qel::Property& Sensor::frameYRotation() { return named("frameYRotation"); }
qel::Property& Sensor::maxRange() { return named("maxRange"); }

}  // namespace kv::wen::msn
