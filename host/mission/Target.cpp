/*
 * Ties the ENT_Target entity type to its property keys; a new Target gets its own private part,
 * and the accessors hand out references found by key, so callers read and assign through them.
 */
#include "kv/wen/msn/Target.h"

#include "EntityPrivate.h"

namespace kv::wen::msn {

Target::Target() : Entity(std::make_shared<EntityPrivate>("ENT_Target")) {}

qel::Property& Target::stripeCount() { return named("stripeCount"); }
qel::Property& Target::routeSpacing() { return named("routeSpacing"); }
qel::Property& Target::isTurningRight() { return named("isTurningRight"); }
qel::Property& Target::lateralEntryOffset() { return named("lateralEntryOffset"); }
qel::Property& Target::relativeHeight() { return named("relativeHeight"); }
qel::Property& Target::adaptiveLine() { return named("adaptiveLine"); }
qel::Property& Target::adaptiveAltitude() { return named("adaptiveAltitude"); }

}  // namespace kv::wen::msn
