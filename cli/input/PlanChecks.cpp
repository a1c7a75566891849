#include "PlanChecks.h"

#include "SettingsSchema.h"

#include "ribbon/StripeOffsets.h"

#include "CliError.h"
#include "MessageNumber.h"

#include <cmath>
#include <cstdint>
#include <stdexcept>
#include <string>

namespace ribbon::cli {

void checkSettingsTogether(const Settings& settings, const SettingOrigins& origins) {
  if (settings.trigger() != PayloadTrigger::none &&
      settings.find("payload.triggerDistance") == nullptr) {
    throw InputError(origins.of("payload.trigger") +
                     ": payload.trigger: needs payload.triggerDistance, the metres between images");
  }
  const auto sourceOf = [&](const std::string& first, const std::string& second) {
    return origins.isOverride(first) ? origins.of(first) : origins.of(second);
  };
  if (settings.find("planner.signOffsetList") == nullptr) {
    // The schema holds the count to 1 to 10000, well within an int.
    const std::int64_t count = std::get<std::int64_t>(*settings.find("target.stripeCount"));
    const double spacing_m = std::get<double>(*settings.find("target.routeSpacing"));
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
    try {
      settings.footprint();
    } catch (const std::invalid_argument& error) {
      const std::string key =
          origins.isOverride("payload.frameYRotation") ? "payload.frameYRotation" : "payload.fov";
      throw InputError(origins.of(key) + ": payload: " + error.what());
    }
  }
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

}  // namespace ribbon::cli
