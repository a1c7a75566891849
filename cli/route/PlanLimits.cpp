#include "PlanLimits.h"

#include "CliError.h"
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
constexpr double kLongestFlightTime_s = 1.0e15;

std::string formatNumber(double value) {
  std::ostringstream out;
  out.precision(6);
  out << value;
  return out.str();
}

}  // namespace

void checkPlanSize(const Settings& settings, const TargetLine& line) {
  const double stripes = settings.plannedStripeCount();
  const double vertices = static_cast<double>(line.vertices.size());
  const double needed_bytes = stripes * (vertices + kPointsPerStripe) * kBytesPerStripeVertex;
  const double available_bytes = platform::physicalMemory_bytes();
  if (available_bytes <= 0.0 || needed_bytes <= available_bytes) return;
  constexpr double gibibyte = 1024.0 * 1024.0 * 1024.0;
  const char* keys = settings.find("planner.signOffsetList") != nullptr ? "planner.signOffsetList"
                                                                        : "target.stripeCount";
  throw InputError(std::string(keys) + ": " + formatNumber(stripes) + " stripes over the " +
                   formatNumber(vertices) + " vertices of feature " +
                   std::to_string(line.featureId) + " would need about " +
                   formatNumber(needed_bytes / gibibyte) + " GiB of memory, more than this " +
                   "machine's " + formatNumber(available_bytes / gibibyte) +
                   " GiB; plan fewer stripes or a simpler line");
}

void checkFlightTime(const Settings& settings, const RouteSummary& summary) {
  if (summary.flightTime_s <= kLongestFlightTime_s) return;
  throw InputError("vehicle.cruiseSpeed: at " + formatNumber(settings.cruiseSpeed_mps()) +
                   " m/s the route of " + formatNumber(summary.length_m) + " m would take " +
                   formatNumber(summary.flightTime_s) + " s, more than the " +
                   formatNumber(kLongestFlightTime_s) + " s a flight time can be told in");
}

}  // namespace ribbon::cli
