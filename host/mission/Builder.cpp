#include "kv/wen/msn/Builder.h"

namespace kv::wen::msn {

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
}

Target Builder::result() const { return d_->result; }

Target& Builder::mutableResult() { return d_->result; }

std::shared_ptr<BuilderPassState>& Builder::passState() { return d_->passState; }

}  // namespace kv::wen::msn
