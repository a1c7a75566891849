/*
 * Maps longitude and latitude to metres on a flat plane, as degrees from a centre times a fixed
 * scale for each axis.
 */
#include "LocalProjection.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace ribbon::cli {
namespace {

constexpr double meanEarthRadius_m = 6371008.8;  // WGS84 mean radius (2a + b) / 3
// About 111,195 m. East-west degrees shrink with the cosine of the centre's latitude, so at 60
// degrees one is about 55,598 m.
constexpr double metresPerDegree = meanEarthRadius_m * std::numbers::pi / 180.0;

}  // namespace

LocalProjection::LocalProjection(double centreLongitude_deg, double centreLatitude_deg)
    : centreLongitude_deg_(centreLongitude_deg),
      centreLatitude_deg_(centreLatitude_deg),
      metresPerDegreeEast_(metresPerDegree *
                           std::cos(centreLatitude_deg * std::numbers::pi / 180.0)),
      metresPerDegreeNorth_(metresPerDegree) {}

// The centre is the middle of the bounding box, not the mean, so closely spaced vertices do not
// pull it to their side. An empty list returns early because the iterators below would have
// nothing to point at.
LocalProjection LocalProjection::around(const std::vector<kv::wen::qel::Coordinate>& points) {
  if (points.empty()) return LocalProjection(0.0, 0.0);
  auto [minX, maxX] = std::minmax_element(points.begin(), points.end(),
                                          [](const auto& a, const auto& b) { return a.x < b.x; });
  auto [minY, maxY] = std::minmax_element(points.begin(), points.end(),
                                          [](const auto& a, const auto& b) { return a.y < b.y; });
  return LocalProjection((minX->x + maxX->x) / 2.0, (minY->y + maxY->y) / 2.0);
}

PlanePoint LocalProjection::project(double longitude_deg, double latitude_deg) const {
  return {(longitude_deg - centreLongitude_deg_) * metresPerDegreeEast_,
          (latitude_deg - centreLatitude_deg_) * metresPerDegreeNorth_};
}

}  // namespace ribbon::cli
