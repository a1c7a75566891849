/*
 * Checks the arguments of a follow operation and assembles the route it returns. That route is put
 * together in order from copies of the waypoints before the stretch, one waypoint for each fitted
 * point, and copies of the waypoints after it. The check has to run first, because the assembly
 * uses startIndex and count to index the route and size its vector without testing them again.
 */
#include "FollowRoute.h"

#include <cmath>
#include <cstdint>
#include <stdexcept>
#include <string>

namespace kv::wen::msn::follow {
namespace {

// A new waypoint with the entity type, property map, shape and features of `source`; it
// shares nothing with it, so changing the copy leaves the source as it was.
Waypoint copyOf(const Waypoint& source) {
  Waypoint copy;
  copy.setEntityType(source.entityType());
  copy.properties() = source.properties();
  copy.shape() = source.shape();
  if (!source.features().empty()) copy.features() = source.features();
  return copy;
}

void copyRange(const Route& route, int first, int end, std::vector<Waypoint>& into) {
  for (int index = first; index < end; ++index) into.push_back(copyOf(route.at(index)));
}

}  // namespace

void checkFollowArguments(const char* operation, const Route& route, double relativeHeight_m,
                          int startIndex, int count, double tolerance_m) {
  const std::string name(operation);
  // Summed in 64 bits because startIndex + count can exceed an int: 2147483647 + 1 gives
  // 2147483648 here and is refused as past the route's end.
  const std::int64_t end = static_cast<std::int64_t>(startIndex) + count;
  if (startIndex < 0 || count < 0 || end > route.count()) {
    throw std::out_of_range(name + ": waypoints [" + std::to_string(startIndex) + ", " +
                            std::to_string(end) + ") are not inside the route's " +
                            std::to_string(route.count()) + " waypoints");
  }
  if (!std::isfinite(relativeHeight_m)) {
    throw std::invalid_argument(name +
                                ": the relative height must be a finite number of "
                                "metres, got " +
                                std::to_string(relativeHeight_m));
  }
  // The negated >= also refuses NaN, for which every comparison is false.
  if (!(tolerance_m >= 0.0)) {
    throw std::invalid_argument(name + ": the tolerance must be 0 metres or more, got " +
                                std::to_string(tolerance_m));
  }
  for (int index = startIndex; index < end; ++index) {
    const Coordinate position = route.at(index).position();
    if (!std::isfinite(position.x) || !std::isfinite(position.y) || std::fabs(position.y) > 90.0) {
      throw std::invalid_argument(name + ": waypoint " + std::to_string(index) +
                                  " has no valid position (lon " + std::to_string(position.x) +
                                  ", lat " + std::to_string(position.y) + ")");
    }
  }
}

Route makeFollowedRoute(const Route& route, int startIndex, int count,
                        const std::vector<ProfileSample>& samples,
                        const std::vector<ProfilePoint>& points, const char* altitudeFrame) {
  // The CPLString makes this a comparison of text; two const char* would be compared by address.
  const bool isTerrainFrame = CPLString(altitudeFrame) == kTerrainFrame;
  std::vector<Waypoint> waypoints;
  // With 10 waypoints, count 4 and 6 fitted points, this reserves 10 - 4 + 6 = 12.
  waypoints.reserve(static_cast<std::size_t>(route.count() - count) + points.size());
  copyRange(route, 0, startIndex, waypoints);

  for (const ProfilePoint& point : points) {
    const ProfileSample& sample = samples[static_cast<std::size_t>(point.sample)];
    Waypoint waypoint = point.isWaypoint ? copyOf(route.at(sample.waypointIndex))
                                         : Waypoint(sample.position.x, sample.position.y, point.z_m,
                                                    sample.position.w);
    Coordinate position = waypoint.position();
    // Replaces the height that a copied waypoint brought from its source; x, y and w stay as they
    // were.
    position.z = point.z_m;
    waypoint.setPosition(position);
    qel::PropertyMap& properties = waypoint.properties();
    properties["altitudeFrame"] = altitudeFrame;
    if (isTerrainFrame) {
      properties["terrainHeight"] = sample.reference_m;
    } else {
      // A copied waypoint may still carry a ground height from its source, which would not belong
      // to the new frame.
      properties.erase("terrainHeight");
    }
    waypoints.push_back(waypoint);
  }

  copyRange(route, startIndex + count, route.count(), waypoints);
  Route followed(waypoints);
  followed.properties() = route.properties();
  // With count 0 nothing was fitted, so no new frame is assigned.
  if (count > 0) followed.altitudeFrame() = altitudeFrame;
  return followed;
}

}  // namespace kv::wen::msn::follow
