// Line following: the route keeps its relative height above the target line of the replan in
// progress (Planner::currentTarget()).
#include <limits>
#include <stdexcept>
#include <string>

#include "FollowLineHeights.h"
#include "FollowProfile.h"
#include "FollowRoute.h"
#include "kv/wen/msn/Planner.h"

namespace kv::wen::msn {
namespace {

struct LineProfile {
  std::vector<follow::ProfileSample> samples;
  const char* altitudeFrame = follow::kRelativeFrame;
};

// The stretch's waypoints, each with the target line's height at the line's nearest point as
// its reference and the frame "absolute"; reference 0 and the frame "relative" when no vertex
// of the line has a height.
LineProfile lineProfile(const char* operation, const Target& target, const Route& route,
                        int startIndex, int count) {
  LineProfile profile;
  profile.samples =
      follow::sampleStretch(route, startIndex, count, std::numeric_limits<double>::infinity());
  const std::vector<Coordinate>& line = target.shape().vertices();
  if (line.empty()) {
    throw std::invalid_argument(std::string(operation) +
                                ": the target line is empty, there is no line to follow (line "
                                "following needs the target of a replan in progress)");
  }
  if (!follow::FollowLineHeights::hasHeights(line)) return profile;

  follow::FollowLineHeights heights(line);
  for (follow::ProfileSample& sample : profile.samples) {
    sample.reference_m = heights.heightNear(sample.position);
  }
  profile.altitudeFrame = follow::kAbsoluteFrame;
  return profile;
}

// What the two line operations share: checks and the profile; `fit` makes the difference.
Route followLine(const char* operation, const Target& target, const Route& route,
                 double relativeHeight_m, int startIndex, int count, double tolerance_m,
                 follow::Fit fit) {
  follow::checkFollowArguments(operation, route, relativeHeight_m, startIndex, count, tolerance_m);
  const LineProfile profile = lineProfile(operation, target, route, startIndex, count);
  return follow::makeFollowedRoute(route, startIndex, count, profile.samples,
                                   fit(profile.samples, relativeHeight_m, tolerance_m),
                                   profile.altitudeFrame);
}

}  // namespace

Route Planner::doFollowLine(const Route& route, double relativeHeight_m, int startIndex, int count,
                            double tolerance_m) {
  return followLine("doFollowLine", currentTarget(), route, relativeHeight_m, startIndex, count,
                    tolerance_m, &follow::fitClimbs);
}

Route Planner::doRotorFollowLine(const Route& route, double relativeHeight_m, int startIndex,
                                 int count, double tolerance_m) {
  return followLine("doRotorFollowLine", currentTarget(), route, relativeHeight_m, startIndex,
                    count, tolerance_m, &follow::fitLevels);
}

}  // namespace kv::wen::msn
