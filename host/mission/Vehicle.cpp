/*
 * Ties the ENT_Vehicle entity type to its property keys and holds a Sensor as a nested part rather
 * than as a property.
 */
#include "kv/wen/msn/Vehicle.h"

#include "EntityPrivate.h"

namespace kv::wen::msn {

Vehicle::Vehicle() : Entity(std::make_shared<EntityPrivate>("ENT_Vehicle")) {}
Vehicle::Vehicle(std::shared_ptr<EntityPrivate> d) : Entity(std::move(d)) {}

qel::Property& Vehicle::model() { return named("model"); }
qel::Property& Vehicle::orbitRadius() { return named("orbitRadius"); }
qel::Property& Vehicle::minTurnAngle() { return named("minTurnAngle"); }
qel::Property& Vehicle::cruiseSpeed() { return named("cruiseSpeed"); }

Sensor Vehicle::payload() const { return Sensor(partOf(*privatePart(), "payload", "ENT_Sensor")); }

// Replaces a payload set earlier. The key must stay the same as the one payload() looks up.
void Vehicle::setPayload(const Sensor& payload) {
  privatePart()->parts()["payload"] = EntityAccess::privatePartOf(payload);
}

}  // namespace kv::wen::msn
