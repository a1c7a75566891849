/*
 * Turns a bare vertex list into a target, runs it through a fresh tracker and returns the result
 * as plain coordinate vectors, so tests can compare points without handling features or shapes.
 */
#include "StripeTestSupport.h"

#include <kv/wen/msn/Progress.h>

namespace stripe_test {

Target targetOf(const std::vector<Coordinate>& line) {
  Target target;
  target.shape().resetVertices(line);
  return target;
}

std::vector<std::vector<Coordinate>> stripesOf(const RibbonTracker& tracker) {
  std::vector<std::vector<Coordinate>> stripes;
  const kv::wen::msn::Feature stripeFeature = tracker.result().getFeatureAt(2);
  for (const auto& subset : stripeFeature.shape().subsets()) {
    stripes.push_back(subset.vertices());
  }
  return stripes;
}

std::vector<Coordinate> buildStripe(const std::vector<Coordinate>& line, double offset_m, int sweep,
                                    bool checked) {
  RibbonTracker tracker;
  tracker.needCheck() = checked ? 1 : 0;
  tracker.signOffset() = offset_m;
  tracker.sweepDirction() = sweep;
  Target target = targetOf(line);
  // rebuild gets the target that preProgress returned, so whatever the preparation changed reaches
  // the stripe.
  target = tracker.preProgress(target, kv::wen::msn::ProgressFunc());
  tracker.rebuild(target, kv::wen::msn::ProgressFunc());
  // at(0) throws if the result has no subset, instead of reading past the end.
  return stripesOf(tracker).at(0);
}

}  // namespace stripe_test
