/*
 * Plans one target line through the plug-in and reduces the result to the few figures a comparison
 * needs. The settings text and an optional simplify override are parsed together, the line becomes
 * the target, and the planned route is summarised into loops, length and vertex count. Planning
 * without a route ends in an exception, so a returned FlownRoute always describes a real route.
 */
#include "FlownRoute.h"

#include "input/Settings.h"
#include "plugin/ConsoleCapture.h"
#include "plugin/PluginLoader.h"
#include "route/RouteSummary.h"
#include "run/FeaturePlan.h"

#include <stdexcept>

namespace ribbon::reference {

std::string comparisonSettings() {
  return R"({
    "vehicle": {"model": "KvFixedWing", "orbitRadius": 200, "minTurnAngle": 60,
                "cruiseSpeed": 60},
    "payload": {"model": "KvSAR"},
    "target": {"stripeCount": 4, "routeSpacing": 500, "isTurningRight": true,
               "lateralEntryOffset": 0, "relativeHeight": 3000},
    "planner": {"needTarget": true}
  })";
}

FlownRoute flyLine(const std::filesystem::path& pluginPath, const std::string& settingsJson,
                   const std::vector<kv::wen::qel::Coordinate>& line, double simplify_m) {
  std::vector<std::string> overrides;
  // std::to_string writes six decimals, so 25.0 becomes "target.simplify=25.000000"; at 0 no
  // override is added and settingsJson alone decides.
  if (simplify_m > 0.0) overrides.push_back("target.simplify=" + std::to_string(simplify_m));
  const cli::Settings settings = cli::Settings::parse(settingsJson, "settings", ".", overrides);
  cli::TargetLine target;
  target.vertices = line;
  // Lives until the function returns, so it spans loading the driver, planning and summarising.
  const cli::ConsoleCapture console;
  const cli::FeatureResult result = cli::planFeature(cli::loadPlannerDriver(pluginPath, "Ribbon"),
                                                     settings, target, {}, false, 1);
  if (!result.route) throw std::runtime_error(result.message);
  const cli::RouteSummary summary = cli::summarize(*result.route);
  return {summary.preturnLoops, summary.length_m,
          static_cast<int>(result.route->targetLine.size())};
}

}  // namespace ribbon::reference
