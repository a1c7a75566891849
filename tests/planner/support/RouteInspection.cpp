/*
 * Turns planned waypoints and captured log lines into simple values that tests can compare:
 * letters, sizes, positions and local offsets. hasFlag underlies the classification in kindsOf,
 * and offsetFrom gives a point's place relative to a direction of flight.
 */
#include "ribbon_test/RouteInspection.h"

#include "ribbon/WaypointMarks.h"

#include <kv/wen/qel/GeoSpheroid.h>

#include <cmath>
#include <cstdlib>

namespace ribbon_test {

bool hasFlag(const kv::wen::msn::Waypoint& waypoint, const char* key) {
  const auto entry = waypoint.properties().find(key);
  // A missing key counts as false, and the end test must come before the entry is read.
  return entry != waypoint.properties().end() && entry->second.getAsBoolean();
}

std::string kindsOf(const std::vector<kv::wen::msn::Waypoint>& route) {
  std::string kinds;
  for (const kv::wen::msn::Waypoint& waypoint : route) {
    // The marks are tested before the entity type, so a marked action point shows as P or R, not
    // A.
    if (hasFlag(waypoint, ribbon::kPreturnMark)) {
      kinds += 'P';
    } else if (hasFlag(waypoint, ribbon::kRepetitiveMark)) {
      kinds += 'R';
    } else if (waypoint.entityType() == "ENT_Actpoint") {
      kinds += 'A';
    } else {
      kinds += 'W';
    }
  }
  return kinds;
}

std::vector<int> reportedStripeSizes(const std::vector<std::string>& lineBodies) {
  static const std::string kPrefix = " [Debug] -> wp1Size = ";
  std::vector<int> sizes;
  for (const std::string& body : lineBodies) {
    // rfind from position 0 matches only at the start of the body. " [Debug] -> wp1Size = 12"
    // yields 12; atoi gives 0 if no number follows.
    if (body.rfind(kPrefix, 0) == 0) sizes.push_back(std::atoi(body.c_str() + kPrefix.size()));
  }
  return sizes;
}

std::vector<kv::wen::msn::Coordinate> positionsOf(
    const std::vector<kv::wen::msn::Waypoint>& route) {
  std::vector<kv::wen::msn::Coordinate> positions;
  for (const kv::wen::msn::Waypoint& waypoint : route) positions.push_back(waypoint.position());
  return positions;
}

LocalOffset offsetFrom(const kv::wen::msn::Coordinate& from, double bearing_deg,
                       const kv::wen::msn::Coordinate& point) {
  const kv::wen::qel::GeoSpheroid geodesy;
  const double distance_m = geodesy.getDistance(from, point);
  const double relative_rad = (geodesy.getBearing(from, point) - bearing_deg) / 180.0 * M_PI;
  // Bearings grow clockwise, so the sine is negated to make left positive. For bearing 90 and a
  // point 100 m due north, the relative angle is -90 degrees, along is 0 and left is 100. Angles
  // need no wrapping, as sine and cosine repeat every turn.
  return {distance_m * std::cos(relative_rad), -distance_m * std::sin(relative_rad)};
}

}  // namespace ribbon_test
