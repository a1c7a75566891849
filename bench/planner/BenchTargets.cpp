#include "BenchTargets.h"

#include <kv/wen/qel/GeoSpheroid.h>

#include <random>

namespace bench {
namespace {

constexpr double kEastwardStretch_m = 20000.0;
constexpr double kFirstStretch_m = 8000.0;
constexpr double kZLeg_m = 8000.0;
constexpr double kSharpTurn_deg = 140.0;
constexpr double kEast_deg = 90.0;
// How much of a leg's turn away from the road's course the next leg keeps.
constexpr double kCourseKeeping = 0.5;

}  // namespace

std::vector<kv::wen::qel::Coordinate> windingRoad(int vertexCount, unsigned seed) {
  const kv::wen::qel::GeoSpheroid geodesy;
  std::mt19937 random(seed);
  std::uniform_real_distribution<double> legLength_m(50.0, 150.0);
  std::normal_distribution<double> wander_deg(0.0, 1.0);

  std::vector<kv::wen::qel::Coordinate> line;
  line.reserve(static_cast<std::size_t>(vertexCount));
  kv::wen::qel::Coordinate position{-20.0, 38.5, 0.0, kv::wen::qel::kDefaultW};
  double course_deg = kEast_deg;
  double heading_deg = course_deg;
  double stretchLeft_m = kFirstStretch_m;
  bool inZ = false;
  bool nextZSouth = true;
  while (static_cast<int>(line.size()) < vertexCount) {
    line.push_back(position);
    if (stretchLeft_m <= 0.0) {
      // A sharp bend: into the Z's back leg, or out of it onto the road's course again.
      const double turn_deg = (nextZSouth == inZ) ? -kSharpTurn_deg : kSharpTurn_deg;
      course_deg += turn_deg;
      heading_deg = course_deg;
      if (inZ) nextZSouth = !nextZSouth;
      inZ = !inZ;
      stretchLeft_m = inZ ? kZLeg_m : kEastwardStretch_m;
    } else if (!inZ) {
      heading_deg = course_deg + kCourseKeeping * (heading_deg - course_deg) + wander_deg(random);
    }
    const double length_m = legLength_m(random);
    position = geodesy.getDestination(position, length_m, heading_deg, 0.0);
    stretchLeft_m -= length_m;
  }
  return line;
}

}  // namespace bench
