// Builder: a handle (copies share the private part) that shapes a target. preProgress prepares
// the target and returns the prepared copy; rebuild adds to the builder's result from it.
// props() holds the builder's settings.
//
// The base builder shapes nothing: preProgress returns the target itself (a handle sharing its
// state), and rebuild makes the result's shape and properties copies of the target's.
// result() has no features until a subclass's rebuild adds them.
//
// Every rebuild also leaves the builder's result on the target it built over, so that whoever
// holds the target can read what was built after the builder is gone (lastResultOver).
#pragma once

#include "kv/wen/HostExport.h"
#include "kv/wen/msn/Progress.h"
#include "kv/wen/msn/Target.h"
#include "kv/wen/qel/Property.h"

#include <memory>

namespace kv::wen::msn {

struct BuilderPrivate;

// What a builder keeps from one pass to the next (for example, solutions that later passes over
// the same target reuse). A subclass derives its own state from it.
struct BuilderPassState {
  virtual ~BuilderPassState() = default;
};

class KV_MSN_API Builder {
 public:
  Builder();
  Builder(const Builder&) = default;
  Builder& operator=(const Builder&) = default;
  virtual ~Builder();

  qel::PropertyMap& props();
  const qel::PropertyMap& props() const;

  virtual Target preProgress(Target& target, ProgressFunc progress);
  virtual void rebuild(Target& target, ProgressFunc progress);

  // The built target (shares the builder's result).
  Target result() const;

  // The result of the builder that last rebuilt over `target` (shared with that builder, and
  // kept alive by the target), or a target without features when no builder did.
  static Target lastResultOver(const Target& target);

 protected:
  Target& mutableResult();
  // Leaves this builder's result on `target` for lastResultOver; every rebuild calls it.
  void leaveResultOn(Target& target);
  // Shared by the builder's copies; empty until a subclass sets it.
  std::shared_ptr<BuilderPassState>& passState();

 private:
  std::shared_ptr<BuilderPrivate> d_;
};

}  // namespace kv::wen::msn
