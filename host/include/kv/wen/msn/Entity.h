// Entity: the base handle of every mission object. A handle is a table of virtual operations
// and a shared, reference-counted private part: copying or assigning an entity shares the
// private part, so a change made through one copy is seen through all of them.
//
// The private part holds the entity type text, the property map, the shape, the features and
// the entity's sub-entities (a player's vehicle, a vehicle's payload, a mission's performer, a
// route's waypoints). Named properties (Target::stripeCount(), Waypoint::motionType(), ...) are
// entries of the property map under the accessor's own name, reached with insert-on-read.
#pragma once

#include "kv/wen/HostExport.h"
#include "kv/wen/msn/Feature.h"
#include "kv/wen/msn/Geometry.h"
#include "kv/wen/qel/Property.h"

#include <cpl_string.h>

#include <memory>
#include <vector>

namespace kv::wen::msn {

struct EntityPrivate;
struct EntityAccess;

class KV_MSN_API Entity {
 public:
  Entity();  // a new private part with entity type "ENT_Entity"
  Entity(const Entity&) = default;
  Entity& operator=(const Entity&) = default;
  virtual ~Entity();

  CPLString entityType() const;
  void setEntityType(const CPLString& type);

  Geometry& shape();
  const Geometry& shape() const;

  qel::PropertyMap& properties();
  const qel::PropertyMap& properties() const;

  std::vector<Feature>& features();
  const std::vector<Feature>& features() const;
  // A copy of feature `index`; std::out_of_range when there is no such feature.
  Feature getFeatureAt(int index) const;

  // True when both handles share one private part.
  bool sharesStateWith(const Entity& other) const { return d_ == other.d_; }

 protected:
  Entity(std::shared_ptr<EntityPrivate> d, const char* entityType);
  explicit Entity(std::shared_ptr<EntityPrivate> d);
  const std::shared_ptr<EntityPrivate>& privatePart() const { return d_; }
  // The named property `key`, inserted empty when missing.
  qel::Property& named(const char* key);

 private:
  friend struct EntityAccess;  // the mission library's own access to private parts
  std::shared_ptr<EntityPrivate> d_;
};

}  // namespace kv::wen::msn
