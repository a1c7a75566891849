/*
 * Refuses plans that are too large to compute or whose flight time is too long to print. Both
 * checks return silently when the plan is within bounds and otherwise throw an InputError that
 * names the setting to change and the figures that led to it. They keep no state: one works from
 * the settings and the target line before planning, the other from the finished route's summary.
 */
#include "PlanLimits.h"

#include "CliError.h"
#include "MessageNumber.h"
#include "Platform.h"

#include <cmath>
#include <sstream>

namespace ribbon::cli {
namespace {

// What one stripe vertex costs while planning and writing, measured on the examples (about
// 1.6 KiB) with a margin.
constexpr double kBytesPerStripeVertex = 2048.0;
// Corner and turn points each stripe adds, counted as vertices.
constexpr double kPointsPerStripe = 4.0;
// Near this size doubles are 0.125 apart, so whole seconds are still exact.
constexpr double kLongestFlightTime_s = 1.0e15;

}  // namespace

// For example, 100 stripes over 1000 vertices count as 100 * (1000 + 4) * 2048 bytes, about 196
// MiB. The product is formed in doubles, so a huge stripe count cannot wrap round to a small need.
void checkPlanSize(const Settings& settings, const TargetLine& line) {
  const double stripes = settings.plannedStripeCount();
  const double vertices = static_cast<double>(line.vertices.size());
  const double needed_bytes = stripes * (vertices + kPointsPerStripe) * kBytesPerStripeVertex;
  const double available_bytes = platform::physicalMemory_bytes();
  // A memory size of 0 or less gives nothing to compare with, and the plan is let through.
  if (available_bytes <= 0.0 || needed_bytes <= available_bytes) return;
  constexpr double gibibyte = 1024.0 * 1024.0 * 1024.0;
  // Names the key the stripe count came from: the offset list when it is set, else the count.
  const char* keys = settings.find("planner.signOffsetList") != nullptr ? "planner.signOffsetList"
                                                                        : "target.stripeCount";
  throw InputError(std::string(keys) + ": " + messageNumber(stripes, 6) + " stripes over the " +
                   messageNumber(vertices, 6) + " vertices of feature " +
                   std::to_string(line.featureId) + " would need about " +
                   messageNumber(needed_bytes / gibibyte, 6) + " GiB of memory, more than this " +
                   "machine's " + messageNumber(available_bytes / gibibyte, 6) +
                   " GiB; plan fewer stripes or a simpler line");
}

void checkFlightTime(const Settings& settings, const RouteSummary& summary) {
  // Written so that a NaN time fails the comparison and is refused, like an infinite one.
  if (summary.flightTime_s <= kLongestFlightTime_s) return;
  throw InputError("vehicle.cruiseSpeed: at " + messageNumber(settings.cruiseSpeed_mps(), 6) +
                   " m/s the route of " + messageNumber(summary.length_m, 6) + " m would take " +
                   messageNumber(summary.flightTime_s, 6) + " s, more than the " +
                   messageNumber(kLongestFlightTime_s, 6) + " s a flight time can be told in");
}

}  // namespace ribbon::cli
