// A line planned through the plug-in as ribbon-plan plans it (FeaturePlan), for tests and
// benchmarks that compare generalisations by what the route flies.
#pragma once

#include <kv/wen/qel/Coordinate.h>

#include <filesystem>
#include <string>
#include <vector>

namespace ribbon::reference {

struct FlownRoute {
  int preturnLoops = 0;
  double length_m = 0.0;
  int targetVertices = 0;  // of the line as planned
};

// The radar settings these comparisons use: 4 stripes 500 m apart, orbit radius 200 m, minimum
// turn angle 60 degrees, aimed at the target line.
std::string comparisonSettings();

// Plans `line` with the plug-in at `pluginPath`, the settings `settingsJson` and, when
// `simplify_m` is above 0, target.simplify; throws std::runtime_error when planning fails.
FlownRoute flyLine(const std::filesystem::path& pluginPath, const std::string& settingsJson,
                   const std::vector<kv::wen::qel::Coordinate>& line, double simplify_m);

}  // namespace ribbon::reference
