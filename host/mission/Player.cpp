/*
 * Keeps the player's vehicle as the named part "mecha", created when first read if missing;
 * setting a vehicle shares its part, not a copy.
 */
#include "kv/wen/msn/Player.h"

#include "EntityPrivate.h"

namespace kv::wen::msn {

Player::Player() : Entity(std::make_shared<EntityPrivate>("ENT_Player")) {}
Player::Player(std::shared_ptr<EntityPrivate> d) : Entity(std::move(d)) {}

Vehicle Player::mecha() const { return Vehicle(partOf(*privatePart(), "mecha", "ENT_Vehicle")); }

void Player::setMecha(const Vehicle& vehicle) {
  privatePart()->parts()["mecha"] = EntityAccess::privatePartOf(vehicle);
}

}  // namespace kv::wen::msn
