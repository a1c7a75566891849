/*
 * Turns a target's stripe count and route spacing into one signed offset in metres per stripe, in
 * index order, and sets the caller's startsForward from the spacing and the turning side.
 */
#include "ribbon/RibbonPlanner.h"

#include "OperationNames.h"

#include "ribbon/StripeOffsets.h"
#include "ribbon/diagnostics/FailureTrap.h"

#include <optional>
#include <stdexcept>

namespace kv::wen::msn {

std::vector<double> RibbonPlanner::computerSignOffsetList(Target& target, bool& startsForward) {
  return ribbon::diagnostics::trapFailures(ribbon::planner::kComputerSignOffsetListName, [&] {
    const int stripeCount = target.stripeCount().getAsGInt32();
    const double spacing_m = target.routeSpacing().getAsDouble();
    const bool turningRight = target.isTurningRight().getAsBoolean();
    // Tested before startsForward is written, so a bad count leaves the flag alone, and before the
    // cast to size_t, which would make a negative count huge.
    if (stripeCount <= 0) throw std::invalid_argument("stripeCount must greater than 0.");

    // A zero or NaN spacing has no side, and leaves the caller's flag as it is.
    if (const std::optional<bool> forward =
            ribbon::firstStripeStartsForward(spacing_m, turningRight)) {
      startsForward = *forward;
    }

    std::vector<double> signOffsets_m;
    signOffsets_m.reserve(static_cast<std::size_t>(stripeCount));
    for (int index = 0; index < stripeCount; ++index) {
      // A negative spacing flips the sign of each offset.
      signOffsets_m.push_back(
          static_cast<double>(ribbon::stripeOffsetMultiplier(stripeCount, index)) * spacing_m);
    }
    return signOffsets_m;
  });
}

}  // namespace kv::wen::msn
