// Player: the performer of a mission; mecha() is its vehicle.
#pragma once

#include "kv/wen/msn/Vehicle.h"

namespace kv::wen::msn {

class KV_MSN_API Player : public Entity {
 public:
  Player();

  Vehicle mecha() const;  // shares the vehicle's private part; created empty on first read
  void setMecha(const Vehicle& vehicle);

 protected:
  friend class Mission;
  explicit Player(std::shared_ptr<EntityPrivate> d);
};

}  // namespace kv::wen::msn
