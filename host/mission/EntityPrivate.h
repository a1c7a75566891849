// The private part shared by every handle to one entity (see Entity.h). Internal to the
// mission library: builders and follow operations reach entities' parts through it.
#pragma once

#include "kv/wen/msn/Entity.h"

#include <cmath>
#include <memory>
#include <utility>
#include <vector>

namespace kv::wen::msn {

struct EntityPrivate;

// The named sub-entities of one entity. An entity has a handful at most, so they are kept in a
// plain list in the order first named: a route's many waypoints then carry an empty list of one
// pointer's size instead of an empty ordered map.
class NamedParts {
 public:
  // The part named `key`, inserted null when missing; the reference holds until the next part
  // is named.
  std::shared_ptr<EntityPrivate>& operator[](const char* key);
  // The part named `key`, null when missing; nothing is inserted.
  std::shared_ptr<EntityPrivate> find(const char* key) const;

 private:
  std::vector<std::pair<CPLString, std::shared_ptr<EntityPrivate>>> parts_;
};

// What only some entities hold: features, named sub-entities and ordered members.
struct EntityLinks {
  std::vector<Feature> features;
  // Named sub-entities: "performer" of a mission, "mecha" of a player, "payload" of a vehicle,
  // "route" of a mission. Created empty on first read.
  NamedParts parts;
  // Ordered members: a route's waypoints.
  std::vector<std::shared_ptr<EntityPrivate>> members;
};

// The links are made on first change, so that a waypoint, of which a route has many and which
// links nothing, carries one null pointer for them.
struct EntityPrivate {
  explicit EntityPrivate(const char* type) : entityType(type) {}

  CPLString entityType;
  qel::PropertyMap properties;
  Geometry shape;

  std::vector<Feature>& features() { return links().features; }
  const std::vector<Feature>& features() const;
  NamedParts& parts() { return links().parts; }
  const NamedParts& parts() const { return linksOrNone().parts; }
  std::vector<std::shared_ptr<EntityPrivate>>& members() { return links().members; }
  const std::vector<std::shared_ptr<EntityPrivate>>& members() const;

 private:
  EntityLinks& links();
  const EntityLinks& linksOrNone() const;

  std::unique_ptr<EntityLinks> links_;
};

// Reaches the private part behind any handle, and points a handle at another one.
struct EntityAccess {
  static const std::shared_ptr<EntityPrivate>& privatePartOf(const Entity& entity) {
    return entity.d_;
  }
  // A new handle of type Handle sharing `d`, which must not be null.
  template <typename Handle>
  static Handle sharing(std::shared_ptr<EntityPrivate> d) {
    Handle handle;
    static_cast<Entity&>(handle).d_ = std::move(d);
    return handle;
  }
};

// True when `a` and `b` are the same real: both NaN, or equal with the same sign (a zero of the
// other sign is another value). Constructors store an argument only when it differs from its
// default in this sense.
inline bool isSameReal(double a, double b) {
  if (std::isnan(a) || std::isnan(b)) return std::isnan(a) && std::isnan(b);
  return a == b && std::signbit(a) == std::signbit(b);
}

// The property `key` of `map`, inserted holding `fallback` when missing: the accessor of a
// property that is stored only when it differs from its default. `hint` is where the key is
// expected to go, as for std::map::try_emplace: the entry just after it (or the end); a wrong
// hint costs a search, never a wrong place.
template <typename Key, typename Value>
qel::Property& propertyOr(qel::PropertyMap& map, qel::PropertyMap::const_iterator hint,
                          const Key& key, const Value& fallback) {
  const std::size_t countBefore = map.size();
  const auto entry = map.try_emplace(hint, key);
  if (map.size() != countBefore) entry->second = fallback;
  return entry->second;
}

// The named sub-entity `key` of `owner`, created with entity type `type` when missing.
std::shared_ptr<EntityPrivate> partOf(EntityPrivate& owner, const char* key, const char* type);

}  // namespace kv::wen::msn
