// The two phases of RibbonPlanner::planNormalRoute for one call: the set-up, which lets the
// host's ribbon tracker lay out one stripe line per sign offset, and the traversal, which flies
// the stripes in turn and joins them into one route.
#pragma once

#include "ribbon/RibbonPlanner.h"

#include <kv/wen/msn/RibbonTracker.h>

#include <vector>

namespace ribbon::planner {

using kv::wen::msn::Coordinate;
using kv::wen::msn::Geometry;
using kv::wen::msn::RibbonPlanner;
using kv::wen::msn::RibbonTracker;
using kv::wen::msn::Target;
using kv::wen::msn::Waypoint;

// What the set-up hands to the traversal.
struct StripeSet {
  double orbitRadius_m = 0.0;
  bool needTarget = false;
  std::vector<Geometry> stripeLines;       // in flight order, points in flight order
  std::vector<Coordinate> targetVertices;  // the target line after the set-up changed it
};

class NormalRoutePlanning {
 public:
  NormalRoutePlanning(RibbonPlanner& planner, Target& target)
      : planner_(planner), target_(target) {}

  StripeSet setUp();
  std::vector<Waypoint> traverse(const StripeSet& stripes);

 private:
  void addSensorSettings(RibbonTracker& tracker);
  std::vector<double> obtainSignOffsets(bool& startsForward);
  void runTrackerPasses(RibbonTracker& tracker, const std::vector<double>& signOffsets_m,
                        bool startsForward);
  void reverseTargetLine();

  void flyStripe(std::vector<Waypoint>& route, const StripeSet& stripes, int stripeIndex,
                 int& tgtJ);
  void appendCornerRoute(std::vector<Waypoint>& route, const StripeSet& stripes, int stripeIndex);
  std::vector<Waypoint> followIfAdaptive(std::vector<Waypoint> route);
  double followTolerance_m();

  RibbonPlanner& planner_;
  Target& target_;
};

}  // namespace ribbon::planner
