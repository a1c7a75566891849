// RibbonTracker: the ribbon builder. Each rebuild adds one stripe: the prepared target line
// shifted sideways along the spheroid by signOffset() metres (positive to the left of the
// line's direction), flown in the line's direction (sweepDirction() 0) or reversed (1).
//
// result() features: 0 the target line, 1 the ribbon's outline (a polygon around all stripes),
// 2 the stripe lines as the subsets of its shape, in pass order, points in flight order.
#pragma once

#include "kv/wen/msn/Builder.h"

namespace kv::wen::msn {

class KV_MSN_API RibbonTracker : public Builder {
 public:
  RibbonTracker();

  qel::Property& needCheck();
  qel::Property& signOffset();
  qel::Property& sweepDirction();

  // std::invalid_argument naming the vertex for a line that cannot be flown.
  Target preProgress(Target& target, ProgressFunc progress) override;
  void rebuild(Target& target, ProgressFunc progress) override;
};

}  // namespace kv::wen::msn
