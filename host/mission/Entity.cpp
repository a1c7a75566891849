/*
 * Implements the handle through which entities are read and changed, along with the lazily made
 * links behind it. A handle holds only a shared pointer, so its accessors work on state common to
 * all handles of that entity. Changing accessors create the links when needed, while reading ones
 * fall back to a common empty set.
 */
#include "kv/wen/msn/Entity.h"

#include "EntityPrivate.h"

#include <stdexcept>
#include <string>
#include <utility>

namespace kv::wen::msn {

std::shared_ptr<EntityPrivate>& NamedParts::operator[](const char* key) {
  for (auto& [name, part] : parts_) {
    if (name == key) return part;
  }
  // Appending may move the list, which is why a reference returned earlier ends its life here.
  return parts_.emplace_back(key, nullptr).second;
}

std::shared_ptr<EntityPrivate> NamedParts::find(const char* key) const {
  for (const auto& [name, part] : parts_) {
    if (name == key) return part;
  }
  return nullptr;
}

EntityLinks& EntityPrivate::links() {
  if (!links_) links_ = std::make_unique<EntityLinks>();
  return *links_;
}

const EntityLinks& EntityPrivate::linksOrNone() const {
  // One constant stands in for all entities without links, so reading them allocates nothing.
  static const EntityLinks none;
  return links_ ? *links_ : none;
}

const std::vector<Feature>& EntityPrivate::features() const { return linksOrNone().features; }

const std::vector<std::shared_ptr<EntityPrivate>>& EntityPrivate::members() const {
  return linksOrNone().members;
}

std::shared_ptr<EntityPrivate> partOf(EntityPrivate& owner, const char* key, const char* type) {
  std::shared_ptr<EntityPrivate>& part = owner.parts()[key];
  // Tests the pointer, not the key, so a part that was named but left null is created as well.
  if (!part) part = std::make_shared<EntityPrivate>(type);
  return part;
}

Entity::Entity() : d_(std::make_shared<EntityPrivate>("ENT_Entity")) {}

// Delegates first, so the null check has run before the type is written through the pointer.
Entity::Entity(std::shared_ptr<EntityPrivate> d, const char* entityType) : Entity(std::move(d)) {
  d_->entityType = entityType;
}

Entity::Entity(std::shared_ptr<EntityPrivate> d) : d_(std::move(d)) {
  if (!d_) throw std::invalid_argument("Entity: a handle needs a private part, got null");
}

Entity::~Entity() = default;

CPLString Entity::entityType() const { return d_->entityType; }
void Entity::setEntityType(const CPLString& type) { d_->entityType = type; }

Geometry& Entity::shape() { return d_->shape; }
const Geometry& Entity::shape() const { return d_->shape; }

qel::PropertyMap& Entity::properties() { return d_->properties; }
const qel::PropertyMap& Entity::properties() const { return d_->properties; }

std::vector<Feature>& Entity::features() { return d_->features(); }
// A const handle still points to a non-const part; as_const selects the overload that creates no
// links.
const std::vector<Feature>& Entity::features() const { return std::as_const(*d_).features(); }

Feature Entity::getFeatureAt(int index) const {
  const std::vector<Feature>& all = features();
  // The sign is tested before the cast, which would turn -1 into a huge index.
  if (index < 0 || static_cast<std::size_t>(index) >= all.size()) {
    throw std::out_of_range("Entity::getFeatureAt: no feature " + std::to_string(index) +
                            " in an entity of " + std::to_string(all.size()));
  }
  return all[static_cast<std::size_t>(index)];
}

qel::Property& Entity::named(const char* key) { return d_->properties[key]; }

}  // namespace kv::wen::msn
