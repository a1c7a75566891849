/*
 * Refuses settings that are each valid alone but cannot work together, and plans too big for this
 * machine, by throwing InputError before any planning starts. The first function runs at the end
 * of Settings::parse, on values already typed and range-checked; the second also needs the target
 * line and compares a memory estimate with the physical memory. Both only read their arguments,
 * and the first check that fails ends the call, so one problem is reported at a time.
 */
#include "input/PlanChecks.h"

#include "input/SettingsDocument.h"
#include "input/SettingsSchema.h"

#include "ribbon/StripeOffsets.h"

#include "base/CliError.h"
#include "base/MessageNumber.h"
#include "base/Platform.h"

#include <cmath>
#include <cstdint>
#include <stdexcept>
#include <string>

namespace ribbon::cli {
namespace {

// What one stripe vertex costs while planning and writing, measured on the examples (about
// 1.6 KiB) with a margin.
constexpr double kBytesPerStripeVertex = 2048.0;
// Corner and turn points each stripe adds, counted as vertices.
constexpr double kPointsPerStripe = 4.0;

}  // namespace

// Stripe count and route spacing are dereferenced below without a null test, so this must run
// after parse has refused missing required keys, and both keys must stay required in the schema.
void checkSettingsTogether(const Settings& settings, const SettingOrigins& origins) {
  if (settings.trigger() != PayloadTrigger::none &&
      settings.find("payload.triggerDistance") == nullptr) {
    throw InputError(origins.of("payload.trigger") +
                     ": payload.trigger: needs payload.triggerDistance, the metres between images");
  }
  // Picks the origin to blame when two keys share a fault: the first key's if --set gave it,
  // otherwise the second's. With only target.stripeCount overridden, the message names that
  // override rather than the file.
  const auto sourceOf = [&](const std::string& first, const std::string& second) {
    return origins.isOverride(first) ? origins.of(first) : origins.of(second);
  };
  if (settings.find("planner.signOffsetList") == nullptr) {
    // The schema holds the count to 1 to 10000, well within an int.
    const std::int64_t count = std::get<std::int64_t>(*settings.find("target.stripeCount"));
    const double spacing_m = std::get<double>(*settings.find("target.routeSpacing"));
    // The magnitude of the spacing is used, so a negative spacing is held to the same limit as a
    // positive one.
    const double outermost_m =
        static_cast<double>(ribbon::outermostStripeMultiplier(static_cast<int>(count))) *
        std::abs(spacing_m);
    if (outermost_m > kMaxStripeOffset_m) {
      throw InputError(sourceOf("target.routeSpacing", "target.stripeCount") +
                       ": target.stripeCount and target.routeSpacing: the outermost stripe would "
                       "lie " +
                       messageNumber(outermost_m) + " m from the target line, beyond the " +
                       messageNumber(kMaxStripeOffset_m) + " m a ribbon can be built for");
    }
  }
  // The payload's beam must meet the ground somewhere, and end somewhere, to have a swath.
  if (settings.find("payload.fov") != nullptr) {
    // The footprint is built only for the exception its constructor throws, and the result is
    // dropped. Turning that into an InputError here lets later calls of footprint() on loaded
    // settings go without a handler.
    try {
      settings.footprint();
    } catch (const std::invalid_argument& error) {
      const std::string key =
          origins.isOverride("payload.frameYRotation") ? "payload.frameYRotation" : "payload.fov";
      throw InputError(origins.of(key) + ": payload: " + error.what());
    }
  }
  // An absent key counts as off. Switch values are held as the integers 0 and 1, so a key declared
  // as a boolean in the schema would make this std::get throw.
  const auto switchedOn = [&](const char* key) {
    const Settings::Value* value = settings.find(key);
    return value != nullptr && std::get<std::int64_t>(*value) != 0;
  };
  // Line following replaces terrain following; terrain following alone needs ground heights.
  if (switchedOn("target.adaptiveAltitude") && !switchedOn("target.adaptiveLine") &&
      settings.find("plan.elevationModel") == nullptr) {
    throw InputError(origins.of("target.adaptiveAltitude") +
                     ": target.adaptiveAltitude: terrain following needs plan.elevationModel "
                     "(the path of a raster of ground heights), which is not set");
  }
}

void checkPlanSize(const Settings& settings, const TargetLine& line) {
  const double stripes = settings.plannedStripeCount();
  const double vertices = static_cast<double>(line.vertices.size());
  // Worked in double, so large counts cannot overflow an integer. For example, 100 stripes over
  // 1000 vertices give 100 * 1004 * 2048 = 205,619,200 bytes, about 0.19 GiB.
  const double needed_bytes = stripes * (vertices + kPointsPerStripe) * kBytesPerStripeVertex;
  const double available_bytes = platform::physicalMemory_bytes();
  if (available_bytes <= 0.0 || needed_bytes <= available_bytes) return;
  constexpr double gibibyte = 1024.0 * 1024.0 * 1024.0;
  const char* keys = settings.find("planner.signOffsetList") != nullptr ? "planner.signOffsetList"
                                                                        : "target.stripeCount";
  throw InputError(std::string(keys) + ": " + messageNumber(stripes, 6) + " stripes over the " +
                   messageNumber(vertices, 6) + " vertices of feature " +
                   std::to_string(line.featureId) + " would need about " +
                   messageNumber(needed_bytes / gibibyte, 6) + " GiB of memory, more than this " +
                   "machine's " + messageNumber(available_bytes / gibibyte, 6) +
                   " GiB; plan fewer stripes or a simpler line");
}

}  // namespace ribbon::cli
