// The planner's route pieces: feeder, corner and follow routes, and the pre-turn tangent.
#include "kv/wen/msn/Planner.h"
#include "kv/wen/qel/GeoSpheroid.h"

#include <GeographicLib/Math.hpp>

#include <algorithm>
#include <cmath>
#include <limits>
#include <stdexcept>
#include <string>

namespace kv::wen::msn {
namespace {

using GeographicLib::Math;

// Heading of the geodesic from -> to on arrival at `to`, a bearing in [0, 360); 0 for a leg of
// no length.
double arrivalBearing(const qel::GeoSpheroid& spheroid, const Coordinate& from,
                      const Coordinate& to) {
  // Points that coincide have no direction between them, so they are handled before any bearing is
  // taken.
  if (spheroid.getDistance(from, to) == 0.0) return 0.0;
  // The bearing is taken at the far end, looking back, then turned round, since a geodesic's
  // heading changes along the way. Looking back at 270 gives 450, which wraps to 90.
  return std::fmod(spheroid.getBearing(to, from) + 180.0, 360.0);
}

// Keeps a NaN or infinite setting from spreading into computed coordinates.
double finiteOrZero(double value) { return std::isfinite(value) ? value : 0.0; }

Waypoint waypointAt(const Coordinate& position) {
  return Waypoint(position.x, position.y, position.z, position.w);
}

// Three points on the half circle over the chord overshoot -> leadIn that bulges towards
// `bulge_deg`, in flight order.
std::vector<Waypoint> turnArc(const qel::GeoSpheroid& spheroid, const Coordinate& overshoot,
                              const Coordinate& leadIn, double bulge_deg) {
  const double chord_m = spheroid.getDistance(overshoot, leadIn);
  if (chord_m == 0.0) return {};
  const double radius_m = chord_m / 2.0;
  // Half the chord from overshoot towards leadIn is the chord's middle, the centre of the half
  // circle.
  const Coordinate centre =
      spheroid.getDestination(overshoot, radius_m, spheroid.getBearing(overshoot, leadIn), 0.0);
  const double towardsOvershoot_deg = spheroid.getBearing(centre, overshoot);
  // Going clockwise from overshoot, the half circle's middle lies 90 degrees on. With overshoot
  // due west of the centre (270), that is 360, north: a bulge of 0 keeps the clockwise sweep,
  // while a bulge of 180 differs by 180 and reverses it.
  const double clockwiseMiddle_deg = towardsOvershoot_deg + 90.0;
  const double sweep =
      std::fabs(Math::AngDiff(clockwiseMiddle_deg, bulge_deg)) <= 90.0 ? 1.0 : -1.0;

  std::vector<Waypoint> arc;
  constexpr int kArcPoints = 3;
  for (int k = 1; k <= kArcPoints; ++k) {
    // The fractions are 1/4, 1/2 and 3/4, leaving out both ends, which the caller already has.
    // Clockwise from 270 the points lie at 315, 360 and 405 degrees; heights between 100 and 120
    // become 105, 110 and 115.
    const double fraction = static_cast<double>(k) / (kArcPoints + 1);
    Coordinate point = spheroid.getDestination(
        centre, radius_m, towardsOvershoot_deg + sweep * 180.0 * fraction, 0.0);
    point.z = overshoot.z + (leadIn.z - overshoot.z) * fraction;
    point.w = overshoot.w;
    arc.push_back(waypointAt(point));
  }
  return arc;
}

}  // namespace

// Joins the two legs directly, from the end of the first pair to the start of the second. The
// outer points of both pairs are not used here.
std::vector<Waypoint> Planner::planFeederRoute(const CoordinatePair& from,
                                               const CoordinatePair& to) {
  return {waypointAt(from.second), waypointAt(to.first)};
}

std::vector<Waypoint> Planner::planCornerRoute(const CoordinatePair& current,
                                               const CoordinatePair& next, bool withTurnPoints,
                                               double margin_m) {
  const qel::PropertyMap& vehicle = result().performer().mecha().properties();
  const auto orbitRadius = vehicle.find("orbitRadius");
  // The radius comes from the vehicle of the plan's performer; a missing or non-finite one counts
  // as 0.
  const double orbitRadius_m =
      orbitRadius == vehicle.end() ? 0.0 : finiteOrZero(orbitRadius->second.getAsDouble());
  // Only the radius is held at 0 or above. Radius 30 with margin 5 reaches 35, and a margin of -10
  // shortens it to 20.
  const double reach_m = std::max(orbitRadius_m, 0.0) + finiteOrZero(margin_m);

  const qel::GeoSpheroid spheroid;
  const double outBearing_deg = arrivalBearing(spheroid, current.first, current.second);
  const double inBearing_deg = spheroid.getBearing(next.first, next.second);
  // Carries on past the end of the current leg in the heading it arrives with.
  const Coordinate overshoot =
      spheroid.getDestination(current.second, reach_m, outBearing_deg, 0.0);
  // Steps back from the start of the next leg, against its direction, so that the leg is joined
  // already on its heading.
  const Coordinate leadIn =
      spheroid.getDestination(next.first, reach_m, inBearing_deg + 180.0, 0.0);

  std::vector<Waypoint> corner{waypointAt(overshoot), waypointAt(leadIn)};
  if (withTurnPoints) {
    const std::vector<Waypoint> arc = turnArc(spheroid, overshoot, leadIn, outBearing_deg);
    corner.insert(corner.end(), arc.begin(), arc.end());
  }
  return corner;
}

std::vector<Waypoint> Planner::planFollowRoute(const Geometry& line, double height_m,
                                               int startIndex, int count, bool reverse,
                                               bool closed) {
  const std::vector<Coordinate>& vertices = line.vertices();
  const long long size = static_cast<long long>(vertices.size());
  // The sum is made in long long, since two large ints could overflow. A count of 0 is accepted
  // even with startIndex equal to the size, and gives an empty route.
  if (startIndex < 0 || count < 0 || static_cast<long long>(startIndex) + count > size) {
    throw std::out_of_range("Planner::planFollowRoute: vertices [" + std::to_string(startIndex) +
                            ", " + std::to_string(static_cast<long long>(startIndex) + count) +
                            ") are not all in a line of " + std::to_string(size));
  }
  std::vector<Waypoint> waypoints;
  waypoints.reserve(static_cast<std::size_t>(count) + (closed ? 1 : 0));
  for (int k = 0; k < count; ++k) {
    // With startIndex 2 and count 3 this visits 2, 3, 4, or 4, 3, 2 in reverse.
    const int index = reverse ? startIndex + count - 1 - k : startIndex + k;
    const Coordinate& vertex = vertices[static_cast<std::size_t>(index)];
    waypoints.emplace_back(vertex.x, vertex.y, height_m, vertex.w);
  }
  if (closed && !waypoints.empty()) {
    const Coordinate first = waypoints.front().position();
    // Closes on the first waypoint flown, which in reverse is the range's last vertex. It is built
    // anew, since a copied handle would share the first waypoint's properties.
    waypoints.emplace_back(first.x, first.y, first.z, first.w);
  }
  return waypoints;
}

// Gives the tangent length of a turn, radius / tan(half the angle): 90 degrees and radius 50 give
// 50, as tan 45 is 1.
double Planner::AcutePreTurnTangent(double includedAngle_deg, double radius_m) {
  if (std::isnan(includedAngle_deg) || std::isnan(radius_m)) {
    return std::numeric_limits<double>::quiet_NaN();
  }
  // At 0 degrees the tangent is 0, so the answer is set directly; a radius of 0 would otherwise
  // divide 0 by 0.
  if (includedAngle_deg == 0.0) return std::numeric_limits<double>::infinity();
  if (includedAngle_deg == 180.0) return 0.0;
  return radius_m / Math::tand(includedAngle_deg / 2.0);
}

}  // namespace kv::wen::msn
