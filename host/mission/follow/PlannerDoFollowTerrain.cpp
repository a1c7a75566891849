// Terrain following: the route keeps its relative height above the ground of the plan's
// elevation model (the plan setting "elevationModel").
#include <cmath>
#include <limits>
#include <stdexcept>
#include <string>

#include "ElevationModel.h"
#include "FollowProfile.h"
#include "FollowRoute.h"
#include "kv/wen/msn/Planner.h"

namespace kv::wen::msn {
namespace {

constexpr const char* kElevationModelKey = "elevationModel";

CPLString elevationModelPath(const char* operation, const Plan& plan) {
  const qel::PropertyMap& settings = plan.properties();
  const auto setting = settings.find(kElevationModelKey);
  const CPLString path = setting == settings.end() ? CPLString() : setting->second.getAsString();
  if (path.empty()) {
    throw std::invalid_argument(std::string(operation) +
                                ": no elevation model: the plan setting \"" + kElevationModelKey +
                                "\" (the path of a raster of ground heights) is not set");
  }
  return path;
}

// The stretch sampled every half pixel of the model along its legs, with the ground height
// under every sample as reference.
std::vector<follow::ProfileSample> terrainProfile(const char* operation, ElevationModel& model,
                                                  const Route& route, int startIndex, int count) {
  // Both ends of a leg lie in the model (they are sampled too); a leg much longer than the
  // model is wide must leave it, and is refused before it is cut into samples.
  const double longestLeg_m = 2.0 * model.span_m() + 4.0 * model.pixelSize_m();
  const auto checkLeg = [&](int legStart, double length_m) {
    if (length_m <= longestLeg_m) return;
    const Coordinate from = route.at(legStart).position();
    const Coordinate to = route.at(legStart + 1).position();
    throw std::runtime_error(
        std::string(operation) + ": the leg from waypoint " + std::to_string(legStart) +
        CPLString().Printf(" (lon %.7f, lat %.7f) to (lon %.7f, lat %.7f) is %.0f m long", from.x,
                           from.y, to.x, to.y, length_m) +
        " and leaves the elevation model '" + model.path() + "'" +
        CPLString().Printf(" (%.0f m across)", model.span_m()));
  };
  std::vector<follow::ProfileSample> samples =
      follow::sampleStretch(route, startIndex, count, model.pixelSize_m() / 2.0, checkLeg);

  // The waypoints' own heights first, so that a waypoint off the model is the point named
  // rather than the first sample on the way to it.
  for (const bool waypoints : {true, false}) {
    std::vector<std::size_t> indices;
    std::vector<Coordinate> positions;
    for (std::size_t k = 0; k < samples.size(); ++k) {
      if ((samples[k].waypointIndex >= 0) != waypoints) continue;
      indices.push_back(k);
      positions.push_back(samples[k].position);
    }
    const std::vector<double> ground_m = model.heightsAt(positions);
    for (std::size_t j = 0; j < indices.size(); ++j) samples[indices[j]].reference_m = ground_m[j];
  }
  return samples;
}

// What the three terrain operations share: checks, the model, the profile; `fit` and the
// tolerance that it gets make the difference.
Route followTerrain(const char* operation, const Plan& plan, const Route& route,
                    double relativeHeight_m, int startIndex, int count, double tolerance_m,
                    follow::Fit fit, double fitTolerance_m) {
  follow::checkFollowArguments(operation, route, relativeHeight_m, startIndex, count, tolerance_m);
  ElevationModel model(elevationModelPath(operation, plan));
  const std::vector<follow::ProfileSample> samples =
      terrainProfile(operation, model, route, startIndex, count);
  return follow::makeFollowedRoute(route, startIndex, count, samples,
                                   fit(samples, relativeHeight_m, fitTolerance_m),
                                   follow::kTerrainFrame);
}

}  // namespace

Route Planner::doFollowTerrain(const Route& route, double relativeHeight_m, int startIndex,
                               int count, double tolerance_m) {
  return followTerrain("doFollowTerrain", result(), route, relativeHeight_m, startIndex, count,
                       tolerance_m, &follow::fitClimbs, tolerance_m);
}

Route Planner::doRotorFollowTerrain(const Route& route, double relativeHeight_m, int startIndex,
                                    int count, double tolerance_m) {
  return followTerrain("doRotorFollowTerrain", result(), route, relativeHeight_m, startIndex, count,
                       tolerance_m, &follow::fitLevels, tolerance_m);
}

Route Planner::doMonitoringFollowTerrain(const Route& route, double relativeHeight_m,
                                         int startIndex, int count, double tolerance_m) {
  return followTerrain("doMonitoringFollowTerrain", result(), route, relativeHeight_m, startIndex,
                       count, tolerance_m, &follow::fitLevels,
                       std::numeric_limits<double>::infinity());
}

}  // namespace kv::wen::msn
