/*
 * Rejects a route whose flight time is too long to print, naming the speed, length and time that
 * led to it.
 */
#include "mission/PlanLimits.h"

#include "base/CliError.h"
#include "base/MessageNumber.h"

#include <string>

namespace ribbon::cli {
namespace {

constexpr double kLongestFlightTime_s = 1.0e15;

}  // namespace

void checkFlightTime(const Settings& settings, const RouteSummary& summary) {
  // Exactly 1e15 s passes. A time that is not a number fails the comparison and is rejected too.
  if (summary.flightTime_s <= kLongestFlightTime_s) return;
  throw InputError("vehicle.cruiseSpeed: at " + messageNumber(settings.cruiseSpeed_mps(), 6) +
                   " m/s the route of " + messageNumber(summary.length_m, 6) + " m would take " +
                   messageNumber(summary.flightTime_s, 6) + " s, more than the " +
                   messageNumber(kLongestFlightTime_s, 6) + " s a flight time can be told in");
}

}  // namespace ribbon::cli
