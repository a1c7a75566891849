#include "NormalRoutePlanning.h"

#include "PlannerSettings.h"

#include "ribbon/diagnostics/DebugLine.h"

#include <cmath>
#include <utility>

namespace ribbon::planner {
namespace {

using kv::wen::msn::Feature;
using kv::wen::msn::ProgressFunc;
namespace qel = kv::wen::qel;

// The payload models that are side-looking radars begin with these letters, in any case.
constexpr const char* kRadarModelPrefix = "KvSAR";
constexpr int kRadarModelPrefixLength = 5;

// The tracker's result holds the stripe lines as the subsets of this feature's shape.
constexpr int kStripeFeatureIndex = 2;

std::vector<Geometry> stripeLinesOf(const RibbonTracker& tracker) {
  const Target built = tracker.result();
  Feature stripes = built.getFeatureAt(kStripeFeatureIndex);
  return std::move(stripes.shape().subsets());
}

}  // namespace

StripeSet NormalRoutePlanning::setUp() {
  StripeSet stripes;
  stripes.orbitRadius_m = vehicleOf(planner_).orbitRadius().getAsDouble();
  stripes.needTarget = readNeedTarget(planner_);

  RibbonTracker tracker;
  if (stripes.needTarget) tracker.needCheck() = 1;
  addSensorSettings(tracker);

  bool startsForward = true;
  const std::vector<double> signOffsets_m = obtainSignOffsets(startsForward);
  runTrackerPasses(tracker, signOffsets_m, startsForward);
  if (!startsForward) reverseTargetLine();

  stripes.stripeLines = stripeLinesOf(tracker);
  diagnostics::reportDebug("lineCount = %d", static_cast<int>(stripes.stripeLines.size()));
  stripes.targetVertices = target_.shape().vertices();
  return stripes;
}

// The payload's and the target's settings that the tracker shapes the stripes with. Settings
// already in the tracker's map keep their values.
void NormalRoutePlanning::addSensorSettings(RibbonTracker& tracker) {
  qel::Property sensorModel;
  qel::Property viewBearing;
  qel::Property antennaAngle;
  qel::Property fieldOfView;
  qel::Property relativeHeight;
  sensorModel = payloadOf(planner_).model();
  viewBearing = payloadOf(planner_).frameXRotation();
  antennaAngle = payloadOf(planner_).frameYRotation();
  fieldOfView = payloadOf(planner_).fov();
  relativeHeight = target_.relativeHeight();
  // The target keeps a "distance" entry (a default one when it had none); its value plays no
  // part in the planning.
  static_cast<void>(target_.properties()["distance"].getAsDouble());

  qel::PropertyMap& settings = tracker.props();
  settings.try_emplace("sensorModel", sensorModel);
  settings.try_emplace("viewBearing", viewBearing);
  settings.try_emplace("antennaAngle", antennaAngle);
  settings.try_emplace("fov", fieldOfView);
  settings.try_emplace("relativeHeight", relativeHeight);
}

// The planner's "signOffsetList" when it has one; otherwise the offsets computed from the
// target, after a radar payload has set the target's turning side and spacing sign to the side
// it looks to (frame X rotation of 0 or more: right and positive; below 0: left and negative).
std::vector<double> NormalRoutePlanning::obtainSignOffsets(bool& startsForward) {
  const qel::PropertyMap& settings = std::as_const(planner_).properties();
  const auto given = settings.find(kSignOffsetListKey);
  if (given != settings.end()) return given->second.getAsDoubles();

  const CPLString sensorModel = payloadOf(planner_).model().getAsString();
  const bool isRadar = EQUALN(sensorModel.c_str(), kRadarModelPrefix, kRadarModelPrefixLength);
  const bool looksNegative = payloadOf(planner_).frameXRotation().getAsDouble() < 0.0;
  if (isRadar) {
    target_.isTurningRight() = looksNegative ? 0 : 1;
    const double spacing_m = std::fabs(target_.routeSpacing().getAsDouble());
    target_.routeSpacing() = looksNegative ? -spacing_m : spacing_m;
  }
  return planner_.computerSignOffsetList(target_, startsForward);
}

// One tracker pass per offset, the sweep direction alternating from the start flag's side
// (0 forward, 1 backward); each pass replaces the caller's target by the prepared one.
void NormalRoutePlanning::runTrackerPasses(RibbonTracker& tracker,
                                           const std::vector<double>& signOffsets_m,
                                           bool startsForward) {
  bool sweepsForward = startsForward;
  for (const double signOffset_m : signOffsets_m) {
    tracker.signOffset() = signOffset_m;
    tracker.sweepDirction() = sweepsForward ? 0 : 1;
    target_ = tracker.preProgress(target_, ProgressFunc());
    tracker.rebuild(target_, ProgressFunc());
    sweepsForward = !sweepsForward;
  }
}

void NormalRoutePlanning::reverseTargetLine() {
  const std::vector<Coordinate> vertices = target_.shape().vertices();
  target_.shape().resetVertices(std::vector<Coordinate>(vertices.rbegin(), vertices.rend()));
}

}  // namespace ribbon::planner
