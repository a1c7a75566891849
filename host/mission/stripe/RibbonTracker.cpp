/*
 * Builds one stripe beside the target line per rebuild and appends it to a result that gathers the
 * stripes of successive calls. The settings give the signed offset, the flight direction and
 * whether the stripe's corners are measured before it is accepted. The solved line is kept in the
 * pass state, so calls with the same vertices share it, whether preProgress or an earlier rebuild
 * prepared it. The result has three features, for the line, the outline around the stripes so far,
 * and the stripes themselves with their lists of offsets and sweeps.
 */
#include "kv/wen/msn/RibbonTracker.h"

#include "StripeCheck.h"
#include "StripeLine.h"
#include "StripeLineIndex.h"
#include "StripeOffsetter.h"
#include "StripeOutline.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <string>

namespace kv::wen::msn {
namespace {

constexpr const char* kNeedCheckKey = "needCheck";
constexpr const char* kSignOffsetKey = "signOffset";
constexpr const char* kSweepDirectionKey = "sweepDirction";
constexpr const char* kStripeOffsetsKey = "stripeOffsets";
constexpr const char* kStripeSweepsKey = "stripeSweeps";

constexpr std::size_t kLineFeature = 0;
constexpr std::size_t kOutlineFeature = 1;
constexpr std::size_t kStripeFeature = 2;

// The target line last prepared, with its legs solved and (once a stripe needs them) its index
// and the frames its checks measure in.
struct PreparedLine : BuilderPassState {
  explicit PreparedLine(const std::vector<Coordinate>& vertices) : line(vertices) {}
  const stripe::StripeLineIndex& index() {
    if (!lineIndex) lineIndex.emplace(line);
    return *lineIndex;
  }
  // Built on the first call and then kept; rebuild asks for the frames only when needCheck is on,
  // so unchecked stripes don't pay for them.
  const stripe::LegFrames& frames() {
    if (!legFrames) legFrames.emplace(line);
    return *legFrames;
  }
  stripe::StripeLine line;
  std::optional<stripe::StripeLineIndex> lineIndex;
  std::optional<stripe::LegFrames> legFrames;
};

PreparedLine& preparedLine(std::shared_ptr<BuilderPassState>& state,
                           const std::vector<Coordinate>& vertices) {
  auto* prepared = dynamic_cast<PreparedLine*>(state.get());
  // The cast gives null for an empty state or one of another type; either that or different
  // vertices leads to a new preparation, which drops the old index and frames too.
  if (prepared == nullptr || !prepared->line.hasPositionsOf(vertices)) {
    auto fresh = std::make_shared<PreparedLine>(vertices);
    // Taken before the move below, which leaves `fresh` empty; the object itself lives on in
    // `state`.
    prepared = fresh.get();
    state = std::move(fresh);
  }
  return *prepared;
}

double readOffset_m(const qel::Property& setting) {
  const double offset_m = setting.getAsDouble();
  if (std::isfinite(offset_m)) return offset_m;
  std::ostringstream message;
  message << "signOffset must be a finite number of metres, got " << setting.getAsString();
  throw std::invalid_argument(message.str());
}

bool readReversed(const qel::Property& setting) {
  const int sweep = setting.getAsGInt32();
  // Other numbers, such as 2 or -1, are refused rather than read as true.
  if (sweep == 0 || sweep == 1) return sweep == 1;
  std::ostringstream message;
  message << "sweepDirction must be 0 (along the line) or 1 (reversed), got "
          << setting.getAsString();
  throw std::invalid_argument(message.str());
}

void askToGoOn(const ProgressFunc& progress) {
  // A return of 0 from the callback means stop; without a callback the work goes on.
  if (progress && progress(0.0, "building a ribbon stripe", nullptr) == 0) {
    throw std::runtime_error("ribbon stripe not built: stopped by the progress callback");
  }
}

// The settings that do not shape stripes, for the result's features.
qel::PropertyMap carriedSettings(const qel::PropertyMap& props) {
  qel::PropertyMap carried = props;
  carried.erase(kNeedCheckKey);
  carried.erase(kSignOffsetKey);
  carried.erase(kSweepDirectionKey);
  return carried;
}

// Adds the stripe (in flight order) to the result and redraws the line and the outline.
void addStripe(Target& result, const Target& target, std::vector<Coordinate> flown, double offset_m,
               bool isReversed, const qel::PropertyMap& props) {
  std::vector<Feature>& features = result.features();
  // Any other number of features is replaced by three empty ones; with three already there,
  // earlier stripes are kept and added to.
  if (features.size() != 3) features.assign(3, Feature());

  Feature& stripes = features[kStripeFeature];
  // Subset k, offsets_m[k] and sweeps[k] describe the same stripe, so all three must grow
  // together. A stripe at -10 flown forward and then one at 15 reversed give offsets {-10, 15} and
  // sweeps {0, 1}.
  std::vector<double> offsets_m = stripes.properties()[kStripeOffsetsKey].getAsDoubles();
  std::vector<int> sweeps = stripes.properties()[kStripeSweepsKey].getAsIntegers();
  stripes.shape().subsets().push_back(Geometry(std::move(flown)));
  offsets_m.push_back(offset_m);
  sweeps.push_back(isReversed ? 1 : 0);

  const std::vector<Coordinate>& line = target.shape().vertices();
  features[kLineFeature].shape() = Geometry(line);
  // Drawn from all stripes so far, so the new one must already be in the lists.
  features[kOutlineFeature].shape() =
      stripe::ribbonOutline(line, stripes.shape().subsets(), offsets_m, sweeps);

  const qel::PropertyMap carried = carriedSettings(props);
  for (Feature& feature : features) {
    for (const auto& [key, value] : carried) feature.properties()[key] = value;
  }
  // Written after the carried settings, so that a setting with the same key cannot replace the
  // lists.
  stripes.properties()[kStripeOffsetsKey] = offsets_m;
  stripes.properties()[kStripeSweepsKey] = sweeps;

  result.shape() = target.shape();
  result.properties() = target.properties();
}

}  // namespace

RibbonTracker::RibbonTracker() = default;

qel::Property& RibbonTracker::needCheck() { return props()[kNeedCheckKey]; }
qel::Property& RibbonTracker::signOffset() { return props()[kSignOffsetKey]; }
qel::Property& RibbonTracker::sweepDirction() { return props()[kSweepDirectionKey]; }

Target RibbonTracker::preProgress(Target& target, ProgressFunc /*progress*/) {
  preparedLine(passState(), target.shape().vertices());
  return target;
}

void RibbonTracker::rebuild(Target& target, ProgressFunc progress) {
  // Both settings are read before any work, so a bad value throws while the result is still
  // unchanged.
  const double offset_m = readOffset_m(signOffset());
  const bool isReversed = readReversed(sweepDirction());
  const bool isChecked = needCheck().getAsBoolean();
  askToGoOn(progress);

  const std::vector<Coordinate>& vertices = target.shape().vertices();
  PreparedLine& prepared = preparedLine(passState(), vertices);
  stripe::Stripe built =
      stripe::offsetStripe(prepared.line, prepared.index(), vertices, offset_m, isChecked);
  // Throws when a corner is out of tolerance, which at an offset of 1000 m is 0.01 + 0.001 = 0.011
  // m. Running before addStripe keeps a failed stripe out of the result.
  if (isChecked) stripe::checkStripe(prepared.line, prepared.frames(), built.corners, offset_m);

  // Only the order of the points turns round; the offset keeps its sign, positive being left of
  // the line's own direction.
  if (isReversed) std::reverse(built.points.begin(), built.points.end());
  addStripe(mutableResult(), target, std::move(built.points), offset_m, isReversed, props());
  leaveResultOn(target);
  // The return value is ignored, since the stripe is already in the result.
  if (progress) progress(1.0, "ribbon stripe built", nullptr);
}

}  // namespace kv::wen::msn
