#include "BenchTargets.h"

#include <kv/wen/qel/GeoSpheroid.h>

#include <cmath>
#include <random>

namespace bench {
namespace {

constexpr double kLaneLength_m = 100000.0;
constexpr double kLaneSpacing_m = 8000.0;
constexpr double kSharpBendShare = 1.0 / 40.0;

}  // namespace

std::vector<kv::wen::qel::Coordinate> windingRoad(int vertexCount, unsigned seed) {
  const kv::wen::qel::GeoSpheroid geodesy;
  std::mt19937 random(seed);
  std::uniform_real_distribution<double> legLength_m(150.0, 350.0);
  std::normal_distribution<double> wander_deg(0.0, 6.0);
  std::uniform_real_distribution<double> sharpTurn_deg(130.0, 155.0);
  std::bernoulli_distribution sharpBend(kSharpBendShare);
  std::bernoulli_distribution toTheLeft(0.5);

  std::vector<kv::wen::qel::Coordinate> line;
  line.reserve(static_cast<std::size_t>(vertexCount));
  kv::wen::qel::Coordinate position{8.0, 38.5, 0.0, 631065600.0};
  double laneHeading_deg = 90.0;
  double heading_deg = laneHeading_deg;
  double laneTravelled_m = 0.0;
  while (static_cast<int>(line.size()) < vertexCount) {
    line.push_back(position);
    if (laneTravelled_m >= kLaneLength_m) {
      // Into the next lane: north, then back the other way.
      position = geodesy.getDestination(position, kLaneSpacing_m / 2.0, 0.0, 0.0);
      line.push_back(position);
      position = geodesy.getDestination(position, kLaneSpacing_m / 2.0, 0.0, 0.0);
      laneHeading_deg = laneHeading_deg == 90.0 ? 270.0 : 90.0;
      heading_deg = laneHeading_deg;
      laneTravelled_m = 0.0;
      continue;
    }
    if (sharpBend(random)) {
      // A sharp bend out and, at the next vertex, back towards the lane's direction.
      const double turn_deg = toTheLeft(random) ? -sharpTurn_deg(random) : sharpTurn_deg(random);
      heading_deg += turn_deg;
    } else {
      // Wander, pulled back towards the lane's direction.
      double offLane_deg = std::remainder(heading_deg - laneHeading_deg, 360.0);
      heading_deg = laneHeading_deg + 0.6 * offLane_deg + wander_deg(random);
    }
    const double length_m = legLength_m(random);
    position = geodesy.getDestination(position, length_m, heading_deg, 0.0);
    laneTravelled_m += length_m * std::cos((heading_deg - laneHeading_deg) / 180.0 * M_PI);
  }
  line.resize(static_cast<std::size_t>(vertexCount));
  return line;
}

}  // namespace bench
