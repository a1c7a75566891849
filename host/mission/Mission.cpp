/*
 * Gives out performer and route as handles on named parts, which the getters create when missing,
 * so edits through a handle reach the mission. The setters share the given entity's part and do
 * not copy it.
 */
#include "kv/wen/msn/Mission.h"

#include "EntityPrivate.h"

namespace kv::wen::msn {

Mission::Mission() : Entity(std::make_shared<EntityPrivate>("ENT_Mission")) {}

Player Mission::performer() const {
  return Player(partOf(*privatePart(), "performer", "ENT_Player"));
}

void Mission::setPerformer(const Player& performer) {
  privatePart()->parts()["performer"] = EntityAccess::privatePartOf(performer);
}

Route Mission::route() const {
  return EntityAccess::sharing<Route>(partOf(*privatePart(), "route", "ENT_Route"));
}

void Mission::setRoute(const Route& route) {
  privatePart()->parts()["route"] = EntityAccess::privatePartOf(route);
}

Plan::Plan() { setEntityType("ENT_Plan"); }

}  // namespace kv::wen::msn
