#include "ribbon/RibbonPlanner.h"

#include "OperationNames.h"

#include "ribbon/diagnostics/FailureTrap.h"

#include <stdexcept>

namespace kv::wen::msn {
namespace {

// The whole multiple of the spacing for stripe `index` of `stripeCount`: half the count down to
// minus half, skipping 0 for an even count; a single stripe lies at +1.
int offsetMultiplier(int stripeCount, int index) {
  if (stripeCount == 1) return 1;
  const int half = stripeCount / 2;
  const int multiplier = half - index;
  if (stripeCount % 2 == 0 && multiplier <= 0) return multiplier - 1;
  return multiplier;
}

}  // namespace

std::vector<double> RibbonPlanner::computerSignOffsetList(Target& target, bool& startsForward) {
  return ribbon::diagnostics::trapFailures(ribbon::planner::kComputerSignOffsetListName, [&] {
    const int stripeCount = target.stripeCount().getAsGInt32();
    const double spacing_m = target.routeSpacing().getAsDouble();
    const bool turningRight = target.isTurningRight().getAsBoolean();
    if (stripeCount <= 0) throw std::invalid_argument("stripeCount must greater than 0.");

    // A zero or NaN spacing has no side, and leaves the caller's flag as it is.
    if (spacing_m > 0.0) {
      startsForward = turningRight;
    } else if (spacing_m < 0.0) {
      startsForward = !turningRight;
    }

    std::vector<double> signOffsets_m;
    signOffsets_m.reserve(static_cast<std::size_t>(stripeCount));
    for (int index = 0; index < stripeCount; ++index) {
      signOffsets_m.push_back(static_cast<double>(offsetMultiplier(stripeCount, index)) *
                              spacing_m);
    }
    return signOffsets_m;
  });
}

}  // namespace kv::wen::msn
