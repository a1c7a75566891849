// Writing the planned route as GeoJSON.
#include "kv/wen/msn/Planner.h"

#include <nlohmann/json.hpp>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <system_error>

namespace kv::wen::msn {
namespace {

// [x, y] or [x, y, z]: the height only when it is a number.
nlohmann::json positionOf(const Coordinate& position) {
  // A position of 8.5, 47.4 with a NaN height becomes [8.5, 47.4]; the JSON library would write
  // the NaN as null, which is no valid coordinate.
  nlohmann::json coordinates = nlohmann::json::array({position.x, position.y});
  if (std::isfinite(position.z)) coordinates.push_back(position.z);
  return coordinates;
}

// A missing key and an empty property both give null, which tells the caller to leave the key out.
nlohmann::json integerOrNull(const qel::PropertyMap& properties, const char* key) {
  const auto found = properties.find(key);
  if (found == properties.end() || found->second.isEmpty()) return nullptr;
  return found->second.getAsGInt32();
}

// Emits a Point for each waypoint in route order, then one LineString through them all: three
// waypoints give seq 0, 1 and 2 and four features in total.
nlohmann::json routeFeatures(Route route) {
  nlohmann::json features = nlohmann::json::array();
  nlohmann::json line = nlohmann::json::array();
  for (int seq = 0; seq < route.count(); ++seq) {
    const Waypoint waypoint = route.at(seq);
    const nlohmann::json position = positionOf(waypoint.position());
    line.push_back(position);

    nlohmann::json properties = {{"seq", seq}};
    const qel::PropertyMap& settings = waypoint.properties();
    for (const char* key : {"motionType", "actionType"}) {
      nlohmann::json value = integerOrNull(settings, key);
      // Only null is skipped; a stored 0 is written.
      if (!value.is_null()) properties[key] = std::move(value);
    }
    features.push_back({{"type", "Feature"},
                        {"geometry", {{"type", "Point"}, {"coordinates", position}}},
                        {"properties", std::move(properties)}});
  }
  features.push_back({{"type", "Feature"},
                      {"geometry", {{"type", "LineString"}, {"coordinates", std::move(line)}}},
                      {"properties", {{"altitudeFrame", route.altitudeFrame().getAsString()}}}});
  return features;
}

[[noreturn]] void failToWrite(const CPLString& path, const std::string& reason) {
  throw std::runtime_error("Planner::saveRouteJSONFile: cannot write \"" + path + "\": " + reason);
}

}  // namespace

void Planner::saveRouteJSONFile(const CPLString& path) {
  // The whole document is built before any file is opened. If no route was ever set, route()
  // supplies an empty one, and the file then holds just a line without coordinates.
  const nlohmann::json collection = {{"type", "FeatureCollection"},
                                     {"features", routeFeatures(result().route())}};

  // Written beside the destination and renamed into place, so that a reader never sees a half
  // written file and a failure leaves any old file untouched.
  const std::filesystem::path destination(path.c_str());
  std::filesystem::path temporary = destination;
  // Appends to the full name, so "plan.json" is written as "plan.json.tmp" in the same directory,
  // where a rename needs no move between file systems.
  temporary += ".tmp";
  {
    std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
    if (!out) failToWrite(path, "the file cannot be created");
    out << collection.dump(2) << '\n';
    // Closed before the check, because buffered output may fail only when flushed, and the
    // stream's destructor would report nothing.
    out.close();
    if (!out) {
      std::error_code ignored;
      // The error_code form does not throw, so a failed clean-up cannot hide the write error
      // reported next.
      std::filesystem::remove(temporary, ignored);
      failToWrite(path, "writing failed");
    }
  }
  std::error_code error;
  // Replaces an existing destination. Taking the error as a code leaves room to remove the
  // temporary file before reporting it.
  std::filesystem::rename(temporary, destination, error);
  if (error) {
    std::error_code ignored;
    std::filesystem::remove(temporary, ignored);
    failToWrite(path, error.message());
  }
}

}  // namespace kv::wen::msn
