/*
 * Keeps a builder's result in its private part and passes it on through the target it was built
 * over. A rebuild copies the target's shape and properties into the result, then files the result
 * as a named part of the target. Code holding only the target can then ask lastResultOver for it.
 */
#include "kv/wen/msn/Builder.h"

#include "EntityPrivate.h"

#include <utility>

namespace kv::wen::msn {

namespace {

// The named part of a target that holds the result of the builder that last rebuilt over it.
constexpr const char* kBuiltResultPart = "builtResult";

}  // namespace

struct BuilderPrivate {
  qel::PropertyMap props;
  Target result;
  std::shared_ptr<BuilderPassState> passState;
};

Builder::Builder() : d_(std::make_shared<BuilderPrivate>()) {}

Builder::~Builder() = default;

qel::PropertyMap& Builder::props() { return d_->props; }
const qel::PropertyMap& Builder::props() const { return d_->props; }

Target Builder::preProgress(Target& target, ProgressFunc /*progress*/) { return target; }

void Builder::rebuild(Target& target, ProgressFunc /*progress*/) {
  d_->result.shape() = target.shape();
  d_->result.properties() = target.properties();
  leaveResultOn(target);
}

Target Builder::result() const { return d_->result; }

Target Builder::lastResultOver(const Target& target) {
  const EntityPrivate& owner = *EntityAccess::privatePartOf(target);
  std::shared_ptr<EntityPrivate> part = owner.parts().find(kBuiltResultPart);
  // A target without a filed result gets a fresh Target, because a handle must not share a null
  // part.
  return part ? EntityAccess::sharing<Target>(std::move(part)) : Target();
}

Target& Builder::mutableResult() { return d_->result; }

void Builder::leaveResultOn(Target& target) {
  // Stores the result's own part, not a copy, so later changes to the result show through the
  // target.
  EntityAccess::privatePartOf(target)->parts()[kBuiltResultPart] =
      EntityAccess::privatePartOf(d_->result);
}

std::shared_ptr<BuilderPassState>& Builder::passState() { return d_->passState; }

}  // namespace kv::wen::msn
